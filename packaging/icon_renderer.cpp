// Renders the application icon to a PNG of the given size, for the installed icon theme.
#include "app/app_icon.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: talven-icon-renderer SIZE OUTPUT.png\n");
        return 2;
    }
    const int size = QByteArray(argv[1]).toInt();
    return DrawAppIcon(size).save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
