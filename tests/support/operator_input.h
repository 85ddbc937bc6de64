#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>

#include <functional>

class QRect;
class QWidget;
class QWindow;

// A click as the operator makes it: it enters the window system's input queue (from any thread,
// as the display connection's reader does) and reaches the control only when the window thread
// next takes input, not in the middle of whatever the window thread is doing.
class OperatorClick {
public:
    // Aims at a control, on its indicator for check boxes and radio buttons. Window thread only.
    explicit OperatorClick(QWidget* control);
    // Queues the press and the release. Any thread.
    void Queue() const;

private:
    QPointer<QWindow> m_window;
    QPointF m_local;
    QPointF m_global;
};

// A key pressed and released as the operator does it, into the window system's input queue for
// window (the window that has the keyboard). Any thread, once QInputDevice::primaryKeyboard()
// has been made on the window thread. A display reports Shift+Tab as Qt::Key_Backtab with the
// Shift modifier.
void QueueKeyPress(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The press and the release apart, for a key held down a moment as a person holds it.
void QueueKeyDown(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void QueueKeyUp(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The window manager asking a window to close: its close box, or Alt+F4. Any thread.
void QueueCloseRequest(QWindow* window);

// The display taking the keyboard from every window of the program, as X does when a box closes
// and no window manager is there to activate the window under it again. Any thread.
void QueueKeyboardFocusLost();

// The window system telling a window that part of it is uncovered (a window over it went away),
// so the window must draw that part again. Any thread.
void QueueExpose(QWindow* window, const QRect& region);

// Answers the tool's real message boxes as a person does: reads each one and, after a moment,
// presses its OK button.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(int readingMs = 200);
    ~BoxAnswerer() override;

    QStringList answered; // the boxes' texts, in the order they were answered

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_readingMs;
    int m_timer = 0;
    QPointer<QWidget> m_reading;
    qint64 m_readingSince = 0;
};

// Runs the window thread's own event loop, as the program runs it, until condition holds or
// timeoutMs has passed; returns whether it holds. QTest's waits serve events in an order of their
// own (timers always at normal priority), which hides how input and timers really interleave.
bool RunEventLoopUntil(const std::function<bool()>& condition, int timeoutMs);
