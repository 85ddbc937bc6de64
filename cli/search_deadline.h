#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// find --seconds S: at S the search ends as on Ctrl-C, the wait under way on the line included,
// so a reader that has stopped answering cannot hold it past its limit.
class SearchDeadline {
public:
    // Nothing to end without a duration.
    explicit SearchDeadline(std::optional<std::chrono::steady_clock::duration> after);
    ~SearchDeadline();
    SearchDeadline(const SearchDeadline&) = delete;
    SearchDeadline& operator=(const SearchDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_searchEnded = false;
    std::thread m_thread;
};
