// The editor's own start-up as the program makes it, the command line and the display
// check included, ending at its first painted frame.

#include "FirstPaint.h"
#include "Main.h"
#include "Startup.h"

int main(int argc, char *argv[])
{
    return RunProgram(argc, argv, [](TBlinkomat &window) { ReportFirstPaint(&window); });
}
