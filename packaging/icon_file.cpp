#include "icon_file.h"

#include <QBuffer>
#include <QtEndian>

namespace {

constexpr int kHeaderBytes = 6;
constexpr int kEntryBytes = 16;

void Append16(QByteArray& data, quint16 value) {
    const quint16 little = qToLittleEndian(value);
    data.append(reinterpret_cast<const char*>(&little), sizeof little);
}

void Append32(QByteArray& data, quint32 value) {
    const quint32 little = qToLittleEndian(value);
    data.append(reinterpret_cast<const char*>(&little), sizeof little);
}

quint16 Read16(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint16>(data.constData() + at);
}

quint32 Read32(const QByteArray& data, qsizetype at) {
    return qFromLittleEndian<quint32>(data.constData() + at);
}

QByteArray PngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

QByteArray IconFileOf(const std::vector<QImage>& images) {
    std::vector<QByteArray> pngs;
    for (const QImage& image : images)
        pngs.push_back(PngOf(image));
    QByteArray data;
    Append16(data, 0); // reserved
    Append16(data, 1); // an icon, not a cursor
    Append16(data, quint16(images.size()));
    quint32 offset = quint32(kHeaderBytes + kEntryBytes * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A side of 256 is written as 0.
        data.append(char(images[i].width() & 0xff));
        data.append(char(images[i].height() & 0xff));
        data.append(char(0)); // no palette
        data.append(char(0));
        Append16(data, 1);  // planes
        Append16(data, 32); // bits per pixel
        Append32(data, quint32(pngs[i].size()));
        Append32(data, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        data.append(png);
    return data;
}

std::vector<QImage> ImagesOfIconFile(const QByteArray& data) {
    if (data.size() < kHeaderBytes || Read16(data, 0) != 0 || Read16(data, 2) != 1)
        return {};
    const int count = Read16(data, 4);
    if (data.size() < kHeaderBytes + kEntryBytes * count)
        return {};
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = kHeaderBytes + kEntryBytes * i;
        const quint32 size = Read32(data, entry + 8);
        const quint32 offset = Read32(data, entry + 12);
        if (offset > quint32(data.size()) || size > quint32(data.size()) - offset)
            return {};
        const QImage image = QImage::fromData(data.mid(offset, size), "PNG");
        if (image.isNull())
            return {};
        images.push_back(image);
    }
    return images;
}
