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

// A key as the operator presses it: the press and the release enter the window system's input
// queue as OperatorClick's do (any thread) and reach whatever has the focus in the window when
// the window thread next takes input. Shortcuts see them as they see a display's keys. A display
// reports Shift+Tab as Qt::Key_Backtab with the Shift modifier.
void QueueKeyPress(QWindow* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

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
