#include "modal_watch.h"

#include <QApplication>
#include <QWidget>

namespace {
constexpr int kLookIntervalMs = 10;
} // namespace

ModalWatch::ModalWatch(std::function<QWidget*()> find, std::function<void(QWidget*)> act,
                       int timeoutMs)
    : m_find(std::move(find)), m_act(std::move(act)),
      m_looksLeft(qMax(1, timeoutMs / kLookIntervalMs)) {
    m_timer.setInterval(kLookIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start();
}

void ModalWatch::Look() {
    if (QWidget* widget = m_find()) {
        m_timer.stop();
        m_acted = true;
        m_act(widget);
        return;
    }
    if (--m_looksLeft > 0)
        return;
    m_timer.stop();
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}
