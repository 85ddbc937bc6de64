#pragma once

#include "finder/search_cycle.h"
#include "result_output.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The name find gives the protocol at this index of kSearchOrder: "15693", "14443A", "14443B".
QString SearchProtocolName(int index);

// What find prints: each good tick's IDs per protocol, or with --changes the tags that entered
// and left since the last good tick; and when the reader is lost and when it answers again.
class SearchOutput {
public:
    SearchOutput(const ResultOutput& out, bool changesOnly) : m_out(out), m_changes(changesOnly) {}

    // One step of a tick in which the reader answered every exchange.
    void Step(int tick, const QString& time, const SearchStepResult& step);
    // The reader stopped answering, or its port failed, in this tick (error says which).
    void ReaderLost(int tick, const QString& time, const QString& error);
    // It answered a whole tick again.
    void ReaderBack(int tick, const QString& time);

private:
    void Change(int tick, const QString& time, const QString& event, const QString& protocol,
                const QString& id);

    const ResultOutput& m_out;
    bool m_changes;
    QMap<QString, QStringList> m_present;
};
