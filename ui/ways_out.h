#pragma once

#include <functional>

class QWidget;

// The operator's ways out of a handler that waits for the reader: a click on a control that ends
// what is running (Stop, Exit), and whatever ends a window (its close box, Esc, and Enter where no
// focused push button takes it). Such input ends the wait under way at once, and with it the rest
// of the handler's exchanges; it then takes effect as usual once the handler is over. All other
// input waits its turn, as before.

// A click on control is a way out while active() holds and the control is visible and enabled;
// so are its keyboard equivalents: Space or Enter while it has the focus, and its mnemonic.
void AddWayOutControl(QWidget* control, std::function<bool()> active);
// Closing window, by its close box, Esc or Enter, is a way out.
void AddWayOutWindow(QWidget* window);

// endWait ends the wait under way and the handler's further exchanges; afterHandler undoes that
// once the handler is over, before any input held meanwhile is delivered.
void SetWayOutActions(std::function<void()> endWait, std::function<void()> afterHandler);

// Whether a click on control now would be a way out.
bool IsActiveWayOut(const QWidget* control);
// A way out came some other way than held input (a click the window system did not deliver
// itself, such as a mnemonic's animated press): ends the wait under way as held input would.
void TakeWayOut();
