// Grabs the X display it runs on and saves it as PNG, trimmed to what is drawn on the empty
// (black) root window: under a bare Xvfb that is exactly the tool's windows.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

QRect DrawnArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(line[x]) | qGreen(line[x]) | qBlue(line[x]))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: talven-screenshot OUTPUT.png\n");
        return 2;
    }
    const QImage screen =
        app.primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = DrawnArea(screen);
    const QImage shot = area.isEmpty() ? screen : screen.copy(area);
    if (!shot.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "talven-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
