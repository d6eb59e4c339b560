// The yardstick: the least a Qt Widgets program does to show one empty window;
// with --label, the same window with one line of text; with --menu, with a menu bar of
// two menus, as the editor's.

#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(280, 363);
    if (QCoreApplication::arguments().contains(QStringLiteral("--label")))
        window.setCentralWidget(new QLabel(QStringLiteral("Speicherbank 0")));
    if (QCoreApplication::arguments().contains(QStringLiteral("--menu"))) {
        window.menuBar()->addMenu(QStringLiteral("&Datei"));
        window.menuBar()->addMenu(QStringLiteral("&Hilfe"));
    }
    ReportFirstPaint(&window);
    window.show();
    return application.exec();
}
