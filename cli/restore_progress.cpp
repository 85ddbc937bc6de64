#include "restore_progress.h"

#include "iso15693/hex_text.h"

#include <QStringList>

RestoreProgress::RestoreProgress(int blocks) {
    for (int block = 0; block < blocks; ++block)
        m_entries.append({UpperHexByte(block), block, State::NotWritten});
}

void RestoreProgress::SetBlock(int block, State state) {
    if (block >= 0 && block < m_entries.size() && m_entries[block].block == block)
        m_entries[block].state = state;
}

void RestoreProgress::AddEntry(const QString& name) {
    m_entries.append({name, -1, State::NotWritten});
}

void RestoreProgress::SetEntry(const QString& name, State state) {
    for (Entry& entry : m_entries) {
        if (entry.block < 0 && entry.name == name)
            entry.state = state;
    }
}

// The entries in that state, runs of consecutive blocks as "00-03".
RestoreProgress::Names RestoreProgress::NamesIn(State state) const {
    Names names;
    QStringList parts;
    for (qsizetype at = 0; at < m_entries.size(); ++at) {
        const Entry& entry = m_entries.at(at);
        if (entry.state != state)
            continue;
        qsizetype last = at;
        while (entry.block >= 0 && last + 1 < m_entries.size() &&
               m_entries.at(last + 1).state == state &&
               m_entries.at(last + 1).block == m_entries.at(last).block + 1)
            ++last;
        parts << (last == at ? entry.name
                             : entry.name + QLatin1Char('-') + m_entries.at(last).name);
        names.count += int(last - at) + 1;
        names.blocksOnly = names.blocksOnly && entry.block >= 0;
        at = last;
    }
    names.text = parts.join(QStringLiteral(", "));
    return names;
}

QString RestoreProgress::Summary() const {
    struct Group {
        State state;
        const char* before;
        const char* after;
    };
    static constexpr Group kGroups[] = {
        {State::Written, "written and verified ", ""},
        {State::NotVerified, "written, not read back ", ""},
        {State::Unchanged, "unchanged ", ""},
        {State::NotRestored, "not restored ", ""},
        {State::Unknown, "", " unknown"},
        {State::NotWritten, "not written ", ""},
    };
    QStringList parts;
    for (const Group& group : kGroups) {
        const Names names = NamesIn(group.state);
        if (names.count == 0)
            continue;
        // A block standing alone at the start needs its kind; a field names itself.
        const bool named = *group.before == '\0' && names.blocksOnly;
        parts << QLatin1String(group.before) +
                     (named ? QLatin1String(names.count == 1 ? "block " : "blocks ")
                            : QLatin1String()) +
                     names.text + QLatin1String(group.after);
    }
    return parts.join(QStringLiteral("; "));
}
