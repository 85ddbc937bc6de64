#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

QImage DrawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);

    // Rounded tile.
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QLinearGradient shade(0, 0, 0, 64);
    shade.setColorAt(0, QColor(0x1f, 0x7a, 0x8c));
    shade.setColorAt(1, QColor(0x12, 0x4e, 0x5c));
    painter.fillPath(tile, shade);

    // The tag: a card with its antenna coil.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    painter.drawRoundedRect(QRectF(9, 24, 28, 32), 4, 4);
    painter.setPen(QPen(QColor(0xd9, 0x8c, 0x1f), 2.2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(13, 28, 20, 24), 2.5, 2.5);
    painter.drawRoundedRect(QRectF(17, 32, 12, 16), 2, 2);

    // The reader's field.
    painter.setPen(QPen(QColor(0xf4, 0xf1, 0xe8), 3.2, Qt::SolidLine, Qt::RoundCap));
    for (int wave = 0; wave < 3; ++wave) {
        const double radius = 9 + wave * 8;
        const QRectF arc(38 - radius, 26 - radius, 2 * radius, 2 * radius);
        painter.drawArc(arc, 0 * 16, 90 * 16);
    }
    painter.setBrush(QColor(0xf4, 0xf1, 0xe8));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(38, 26), 3.2, 3.2);
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(DrawAppIcon(size)));
    return icon;
}
