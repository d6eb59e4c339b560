#include "Startup.h"

#include "Application.h"
#include "CommandLine.h"
#include "GraphicalSession.h"
#include "Main.h"

#include <QApplication>
#include <QFileInfo>

#include <optional>

int RunProgram(int argc, char *argv[], const std::function<void(TBlinkomat &)> &beforeShow)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Help, version and wrong options need no window, and no display either.
    const TStartupRequest request = ReadCommandLine(arguments);
    if (request.exitCode)
        return *request.exitCode;
    const QString program = QFileInfo(arguments.first()).fileName();
    if (!GraphicalSessionReachable(program, request))
        return 1;

    UseUtf8Characters();
    std::optional<QApplication> application;
    {
        const TGraphicalSessionGuard guard(program, request);
        application.emplace(argc, argv);
    }
    PrepareApplication(*application);
    TBlinkomat window;
    if (beforeShow)
        beforeShow(window);
    window.show();
    // After the window is shown, so that an error box stands in front of it.
    if (!request.file.isEmpty())
        window.LoadFromCommandLine(request.file);
    return application->exec();
}
