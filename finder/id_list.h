#pragma once

#include <QString>
#include <QStringList>

// The IDs one search step found, in reply order. Duplicates stay: a tag that answers twice in
// one reply is listed twice.
class IdList {
public:
    static constexpr int kMaxIds = 32;
    static constexpr int kMaxIdLength = 99;

    // Appends id unless the list is full or id is longer than kMaxIdLength; a cut-down ID would
    // name a different tag, so an overlong one is refused whole. Returns whether it was appended.
    bool Append(const QString& id);

    bool IsFull() const { return m_ids.size() >= kMaxIds; }
    bool IsEmpty() const { return m_ids.isEmpty(); }
    int Count() const { return int(m_ids.size()); }
    const QString& At(int index) const { return m_ids.at(index); }
    const QStringList& Ids() const { return m_ids; }
    void Clear() { m_ids.clear(); }

private:
    QStringList m_ids;
};

// A search step of the tag finder. It takes an empty list and returns 0 when its exchanges were
// made (the list then holds the IDs found, possibly none), or 1 when it gave up because a frame
// was not sent (the list then holds none).
using SearchStep = int (*)(IdList& ids);
