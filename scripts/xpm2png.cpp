// Turns one of the program's XPM pictures into a PNG for the desktop's icon theme.

#include <QGuiApplication>
#include <QImage>

#include <cstdio>

// cppcheck-suppress constParameter ; main is declared as the language has it
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpm2png PICTURE.xpm ICON.png\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]), "XPM");
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "xpm2png: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
