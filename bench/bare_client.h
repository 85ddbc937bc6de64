#pragma once

#include <string>

// The smallest client that makes a search tick's exchanges: plain POSIX calls on the line, the
// same frames, the same port closes after the set-up commands, and reads that end as the tool's
// do (100 ms after the last byte, or 20 x 2048 + 500 ms when nothing comes). No logging, no
// window, no checks: what is left is the line's own time. It stands beside the tool in the tick
// benchmark, so the tool's overhead shows as the ratio of the two.
class BareClient {
public:
    explicit BareClient(std::string devicePath) : m_path(std::move(devicePath)) {}
    ~BareClient();
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    // One tick: the ISO 15693, 14443A and 14443B steps. Returns the number of reads that got a
    // reply, or -1 when the line failed.
    int Tick();

private:
    bool Open();
    void Close();
    bool Send(const char* payload);
    long Read();
    int Exchange(const char* payload);
    bool SetUp(const char* payload);

    std::string m_path;
    int m_fd = -1;
    char m_reply[2048];
};
