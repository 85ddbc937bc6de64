#pragma once

#include <QIcon>
#include <QImage>

// The application's icon (resource 101): a tag card in front of a reader's radio waves.
QIcon AppIcon();

// The icon drawn at one size, for the window icon and for the installed theme icons.
QImage DrawAppIcon(int size);
