#include <private/qguiapplication_p.h>
