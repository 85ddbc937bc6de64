#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

// Answers a window that runs its own event loop (a modal box, a popup menu): while it lives, it
// looks every few milliseconds, from whatever loop is running, for the widget `find` returns,
// and hands the first one found to `act`. If none shows up in time, whatever modal or popup
// window is open is closed, so a test fails instead of hanging.
class ModalWatch : public QObject {
public:
    ModalWatch(std::function<QWidget*()> find, std::function<void(QWidget*)> act,
               int timeoutMs = 5000);

    bool Acted() const { return m_acted; }

private:
    void Look();

    std::function<QWidget*()> m_find;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    int m_looksLeft;
    bool m_acted = false;
};
