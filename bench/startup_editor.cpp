// The editor's own start-up, ending at its first painted frame.

#include "Application.h"
#include "FirstPaint.h"
#include "Main.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PrepareApplication(application);
    TBlinkomat window;
    ReportFirstPaint(&window);
    window.show();
    return application.exec();
}
