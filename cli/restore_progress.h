#pragma once

#include <QList>
#include <QString>

// Where a restore stands, entry by entry, so that one cut short can say which blocks hold the
// dump's data, which write was under way when it stopped and which were never written.
class RestoreProgress {
public:
    enum class State {
        NotWritten,  // not reached
        Written,     // written and read back
        NotVerified, // written, the tag said so, but not read back yet
        Unchanged,   // locked, and holding the dump's data already
        NotRestored, // refused by the tag or locked, and said so
        Unknown,     // its write went out, but neither it nor its read back was answered
    };

    explicit RestoreProgress(int blocks);
    void SetBlock(int block, State state);
    State BlockState(int block) const { return m_entries.at(block).state; }
    // A further entry after the blocks, such as "AFI", not written yet.
    void AddEntry(const QString& name);
    void SetEntry(const QString& name, State state);

    // Each state that some entry is in, in the order above but the unknown one before those not
    // written: "written and verified 00-03; written, not read back 04; block 05 unknown; not
    // written 06-0F, AFI".
    QString Summary() const;

private:
    struct Entry {
        QString name; // a block's number, two hexadecimal digits, or a field's name
        int block;    // -1 for a field
        State state;
    };
    struct Names {
        QString text;
        int count = 0;
        bool blocksOnly = true;
    };
    Names NamesIn(State state) const;

    QList<Entry> m_entries;
};
