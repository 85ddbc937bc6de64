#include "bare_client.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIntervalMs = 100;
constexpr int kTotalMs = 20 * 2048 + 500;

// The host frame around a payload of even length.
std::string Frame(const char* payload) {
    const size_t bytes = std::strlen(payload) / 2 + 7;
    char head[16];
    std::snprintf(head, sizeof head, "01%02X0%01X0304", unsigned(bytes & 0xFF),
                  unsigned((bytes >> 8) & 0xF));
    return std::string(head) + payload + "0000";
}

timespec Until(Clock::time_point deadline) {
    const auto left = std::max(Clock::duration::zero(), deadline - Clock::now());
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

} // namespace

BareClient::~BareClient() {
    Close();
}

bool BareClient::Open() {
    if (m_fd >= 0)
        return true;
    m_fd = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios settings{};
    ::tcgetattr(m_fd, &settings);
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&settings, B115200);
    ::cfsetospeed(&settings, B115200);
    ::tcsetattr(m_fd, TCSANOW, &settings);
    ::tcflush(m_fd, TCIFLUSH);
    return true;
}

void BareClient::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool BareClient::Send(const char* payload) {
    if (!Open())
        return false;
    const std::string frame = Frame(payload);
    return ::write(m_fd, frame.data(), frame.size()) == ssize_t(frame.size());
}

long BareClient::Read() {
    const auto start = Clock::now();
    const auto total = start + std::chrono::milliseconds(kTotalMs);
    long received = 0;
    auto deadline = total;
    while (received < long(sizeof m_reply)) {
        pollfd waiting{m_fd, POLLIN, 0};
        const timespec wait = Until(deadline);
        const int ready = ::ppoll(&waiting, 1, &wait, nullptr);
        if (ready <= 0)
            break;
        const ssize_t count = ::read(m_fd, m_reply + received, sizeof m_reply - received);
        if (count <= 0)
            return -1;
        received += count;
        deadline = std::min(total, Clock::now() + std::chrono::milliseconds(kIntervalMs));
    }
    return received;
}

int BareClient::Exchange(const char* payload) {
    if (!Send(payload))
        return -1;
    return Read() > 0 ? 1 : 0;
}

bool BareClient::SetUp(const char* payload) {
    const bool sent = Send(payload);
    Close();
    return sent;
}

int BareClient::Tick() {
    int replies = 0;
    const struct {
        const char* setUp;
        const char* registers;
        const char* request;
    } steps[] = {
        {"0CFF", "1000210102", "14060100"},
        {"0AFF", "1000210109", "A001"},
        {"0BFF", "100021010C", "B004"},
    };
    for (const auto& step : steps) {
        if (!SetUp(step.setUp))
            return -1;
        for (const char* payload : {step.registers, step.request}) {
            const int got = Exchange(payload);
            if (got < 0)
                return -1;
            replies += got;
        }
    }
    return replies;
}
