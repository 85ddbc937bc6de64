#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// The tool's side of the board's line in plain POSIX, opened the way the tool opens it: raw,
// input flushed, and exclusive (TIOCEXCL plus an open-file-description write lock).
class PtyClient {
public:
    struct Received {
        QByteArray bytes;
        qint64 firstByteNs = 0; // CLOCK_MONOTONIC
        qint64 lastByteNs = 0;
        qint64 longestPauseNs = 0; // between two consecutive reads
        // After each read: when it ended and how many bytes had come by then.
        struct Arrival {
            qint64 ns = 0;
            qsizetype bytes = 0;
        };
        std::vector<Arrival> arrivals;
    };

    explicit PtyClient(const QString& path, bool exclusive = true);
    ~PtyClient(); // clears exclusive mode and closes, as the tool does
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int OpenErrno() const { return openErrno_; }

    // One write of all the bytes; false when it failed or was short.
    bool Write(QByteArrayView bytes);
    // Waits up to firstByteMs for a reply, then reads until nothing came for idleMs or the
    // line failed.
    Received Read(int idleMs, int firstByteMs = 1000);
    // Reads until count bytes came (or totalMs passed).
    QByteArray ReadCount(int count, int totalMs = 3000);
    // Frames the payload, writes it and reads the reply; empty when none starts within
    // firstByteMs, which is long beside how late a busy machine may let the board answer.
    QByteArray Exchange(const QByteArray& payload, int idleMs = 30, int firstByteMs = 2000);
    // Closes without clearing exclusive mode, as a client that is killed does.
    void Abandon();

    static QByteArray Frame(const QByteArray& payload);
    static qint64 NowNs();
    // Whether the line is in exclusive mode: it refuses an open (EBUSY), or, for a user
    // allowed past it, TIOCGEXCL says so. Nothing when the line cannot be opened.
    static std::optional<bool> IsExclusive(const QString& path);

private:
    int fd_ = -1;
    int openErrno_ = 0;
};
