// The yardstick: the least a Qt Widgets program does to show one empty window;
// with --label, the same window with one line of text.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(280, 363);
    if (QCoreApplication::arguments().contains(QStringLiteral("--label")))
        new QLabel(QStringLiteral("Speicherbank 0"), &window);
    ReportFirstPaint(&window);
    window.show();
    return application.exec();
}
