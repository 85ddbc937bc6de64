// Renders the application icon: a PNG of one size for the installed icon theme, or the Windows
// icon file that the Windows programs carry as resource 101 (packaging/windows/talven.ico).
#include "app/app_icon.h"
#include "icon_file.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool WriteIconFile(const QString& path) {
    std::vector<QImage> images;
    for (int size : kIconFileSizes)
        images.push_back(DrawAppIcon(size));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(IconFileOf(images)) > 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: talven-icon-renderer SIZE OUTPUT.png\n"
                             "       talven-icon-renderer --ico OUTPUT.ico\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    if (QByteArray(argv[1]) == "--ico")
        return WriteIconFile(output) ? 0 : 1;
    const int size = QByteArray(argv[1]).toInt();
    return DrawAppIcon(size).save(output) ? 0 : 1;
}
