#pragma once

#include "command_context.h"
#include "iso15693/request_choices.h"

#include <QString>

#include <optional>
#include <vector>

// What every ISO 15693 command of the program shares: the Set Protocol choices from its options,
// the set-up run once before the command, the page's request checks and sending, and what the
// tag's answer means for the exit status.

// --coding 4|256, --high-rate, --double-subcarrier, --half-power.
const std::vector<OptionSpec>& ProtocolOptions();

// The Set Protocol choices of the options; nothing (with the reason) for a bad --coding.
std::optional<Iso15693ProtocolChoices> ProtocolChoicesOf(const Invocation& invocation,
                                                         QString* error);

// An addressed command of the page with the options' flags; the caller adds its fields. The UID
// goes in upper case, as the tags send it back: the page compares the two character by character.
Iso15693Choices AddressedChoices(int command, const QString& uid,
                                 const Iso15693ProtocolChoices& protocol);

// A UID the checks would let through but no tag can have: hexadecimal, even, but not 8 bytes.
// Says so and returns ExitStatus::Usage; ExitStatus::Ok for any other entry, which the request
// checks judge.
ExitStatus CheckUidLength(const QString& uid);

// Runs the request builder's checks on the choices before anything is sent: a refusal reports
// the checks' own messages, as the page does, and gives ExitStatus::Usage.
ExitStatus CheckRequest(const Iso15693Choices& choices);

// Set Protocol with the choices, as the page's button runs it.
ExitStatus SetUpIso15693(const CommandContext& context, const Iso15693ProtocolChoices& protocol);

// Execute: fills the request settings from the choices, sends the request and reads the reply.
ExitStatus SendIso15693(const CommandContext& context, const Iso15693Choices& choices,
                        QString& reply);

// ExitStatus::Ok when a tag answered without an error; otherwise says what came instead (no
// reply, no tag, several tags, the tag's error), after what was asked when given, and gives
// ExitStatus::Failed.
ExitStatus CheckTagAnswer(const QString& reply, const QString& what = QString());

// After "no tag answered": the likely causes, in one short line.
void PrintNoTagHint();

// The whole way of one page command from the command line to its reply: the UID's length and
// the request checks, then the reader found, Set Protocol, the request sent and its reply read.
// ExitStatus::Ok with the reply.
ExitStatus RunIso15693Command(const CommandContext& context, const Iso15693Choices& choices,
                              const Iso15693ProtocolChoices& protocol, QString& reply);
// The same way up to the request: checked, the reader found and set up, nothing sent yet.
ExitStatus PrepareIso15693Command(const CommandContext& context, const Iso15693Choices& choices,
                                  const Iso15693ProtocolChoices& protocol);
