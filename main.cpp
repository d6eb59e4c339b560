#include "Main.h"
#include "Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    TBlinkomat window;
    window.show();
    return application.exec();
}
