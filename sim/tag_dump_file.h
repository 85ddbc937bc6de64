#pragma once

#include "board_scenario.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// A tag of the simulated field from a talven-cli dump file, so a tag dumped at the bench joins
// the field as it was: UID, DSFID and AFI (a null one the tag does not send), block size and
// every block with its data (most significant byte first in the file) and lock.
std::optional<BoardScenario::Iso15693Tag> TagFromDump(const QByteArray& json, QString* error);
std::optional<BoardScenario::Iso15693Tag> TagFromDumpFile(const QString& path, QString* error);

// Adds the tags of the dump files to the field; false, with the file and the reason, at the
// first that cannot be read.
bool AddDumpedTags(BoardScenario& scenario, const QStringList& paths, QString* error);
