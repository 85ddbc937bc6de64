#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

// The sizes a Windows icon file of the application holds: from the title bar's to Explorer's
// largest view.
inline constexpr int kIconFileSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A Windows icon file (.ico) holding the square images, each stored as PNG.
QByteArray IconFileOf(const std::vector<QImage>& images);

// The images of an icon file written by IconFileOf; empty when the data is not one.
std::vector<QImage> ImagesOfIconFile(const QByteArray& data);
