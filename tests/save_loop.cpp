// Saves the program file over and over, alternating two images, until killed.

#include "ProgramFile.h"
#include "ProgramMemory.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    for (long round = 0;; ++round) {
        EpromImage.fill(round % 2 ? 0x55 : 0xAA);
        WriteProgramFile(path);
        if (round == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
