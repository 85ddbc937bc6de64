#include "search_deadline.h"

#include "link/wait_abort.h"

SearchDeadline::SearchDeadline(std::optional<std::chrono::steady_clock::duration> after) {
    if (!after)
        return;
    const auto deadline = std::chrono::steady_clock::now() + *after;
    m_thread = std::thread([this, deadline] {
        std::unique_lock lock(m_mutex);
        if (!m_ended.wait_until(lock, deadline, [this] { return m_searchEnded; }))
            RequestWaitAbort();
    });
}

SearchDeadline::~SearchDeadline() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_searchEnded = true;
    }
    m_ended.notify_one();
    m_thread.join();
}
