#pragma once

#include <QString>

namespace sim {

// The board's end of its serial line: a pseudo-terminal whose slave is linked as COMn in a port
// directory. The board keeps a descriptor of the slave open itself, so the line never hangs up
// when the tool closes its side, and it sets the line raw from its side.
class PtyLine {
public:
    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Creates the pseudo-terminal and links its slave at linkPath, replacing a stale link.
    bool Open(const QString& linkPath, QString* error);

    // Closes both ends and removes the link if it still points at this line. The tool's
    // descriptors of the slave go stale.
    void Close();

    bool IsOpen() const { return master_ >= 0; }
    int MasterFd() const { return master_; }
    QString SlavePath() const { return slavePath_; }
    // Bytes sent to the slave that no client has read yet.
    int UnreadBytes() const;

    // A client that is killed leaves exclusive mode set, and the board's own descriptor keeps the
    // tty open, so nobody could open the line again. A live client holds a lock on the line;
    // exclusive mode without such a lock is cleared.
    void ClearAbandonedExclusive();

private:
    bool Fail(QString* error, const QString& what);

    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
};

} // namespace sim
