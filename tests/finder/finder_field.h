#pragma once

#include "sim/board_scenario.h"

#include <QString>
#include <QStringList>

// A reader field with tags of all three protocols, and what the tag finder must make of it.
BoardScenario MixedField();

// The IDs the search steps must list for MixedField(), in reply order.
QStringList MixedFieldIds15693();
QStringList MixedFieldIds14443A();
QStringList MixedFieldIds14443B();

// The payloads of one search step of each protocol, in the order sent (full power for ISO 15693).
QStringList StepPayloads15693();
QStringList StepPayloads14443A();
QStringList StepPayloads14443B();

// The host frame the link writes around payload, as its "--> " log line shows it.
QString HostFrame(const QString& payload);
QString FrameLine(const QString& payload);

// The payloads of the "--> " lines among log texts, in order.
QStringList SentPayloads(const QStringList& logTexts);
