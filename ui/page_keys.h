#pragma once

#include <functional>

class QWidget;

// The keys that switch pages in a window, as in a property sheet: Ctrl+Tab and Ctrl+PgDn to the
// next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one. They act wherever the focus is
// in the owner's window, a multi-line box included, where Ctrl+Tab would otherwise put in a tab.
// step is +1 or -1. The keys live as long as the owner.
void InstallPageKeys(QWidget* owner, std::function<void(int step)> onStep);
