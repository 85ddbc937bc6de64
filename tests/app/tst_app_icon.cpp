// The Windows programs carry the icon as a file kept in the repository: it must still show the
// icon the program draws.
#include "app/app_icon.h"
#include "icon_file.h"

#include <QFile>
#include <QTest>

namespace {

// How far an image drawn now may stand from the one in the file: rendering details of another
// Qt version move edge pixels a little; a changed drawing moves many of them a lot.
constexpr int kFarChannel = 48;
constexpr double kMostFarPixels = 0.02;

double FarPixelShare(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int far = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y);
            const QRgb q = right.pixel(x, y);
            const int distance =
                std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            far += distance > kFarChannel;
        }
    }
    return double(far) / (left.width() * left.height());
}

} // namespace

class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void windowsIconFileShowsTheDrawnIcon();
    void drawingChangesAreSeen();
};

void AppIconTest::windowsIconFileShowsTheDrawnIcon() {
    QFile file(QStringLiteral(TALVEN_WINDOWS_ICON));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::vector<QImage> images = ImagesOfIconFile(file.readAll());
    QCOMPARE(images.size(), std::size(kIconFileSizes));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kIconFileSizes[i];
        QCOMPARE(images[i].size(), QSize(size, size));
        const double far = FarPixelShare(images[i], DrawAppIcon(size));
        if (far > kMostFarPixels)
            QFAIL(qPrintable(QStringLiteral("the %1 px image differs from the drawing in %2% of "
                                            "its pixels: talven-icon-renderer --ico "
                                            "packaging/windows/talven.ico")
                                 .arg(size)
                                 .arg(far * 100, 0, 'f', 1)));
    }
}

// The comparison itself: another picture at the same size is told apart.
void AppIconTest::drawingChangesAreSeen() {
    QImage other = DrawAppIcon(48);
    other.fill(Qt::white);
    QVERIFY(FarPixelShare(other, DrawAppIcon(48)) > kMostFarPixels);
    QCOMPARE(FarPixelShare(DrawAppIcon(48), DrawAppIcon(48)), 0.0);
}

QTEST_MAIN(AppIconTest)
#include "tst_app_icon.moc"
