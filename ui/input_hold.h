#pragma once

#include <QPointF>
#include <Qt>

#include <functional>

class QWindow;

// While a handler waits for the reader, the operator's input is held back in the order it came
// and handed on when the wait is over, so every click, key and close reaches the windows as if
// the window thread had been blocked the whole time. Meanwhile the windows still draw. Input held
// can be looked at as it comes, so that a way out can end the wait (ways_out.h).

// One piece of held input, as far as a way out needs to know it.
struct HeldInput {
    enum class Kind { Press, Release, KeyPress, KeyRelease, Close, Other };
    Kind kind = Kind::Other;
    QWindow* window = nullptr;
    QPointF position; // in the window, for Press and Release
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false; // for KeyPress and KeyRelease
};

// From now on, input is held. Window thread only.
void StartHoldingInput();
// Hands the input held on, in order, ahead of anything that came after it: it is delivered when
// the window thread next takes input.
void StopHoldingInput();
bool HoldingInput();

// Told of each piece of input as it is held.
void SetHeldInputWatcher(std::function<void(const HeldInput&)> watcher);
// Told, once, when input that had been held is first delivered: the handler that waited is over
// by then, or has opened a window of its own.
void SetHeldInputDeliveredWatcher(std::function<void()> watcher);
