#pragma once

#include "iso15693/iso15693_request.h"

#include <QStringList>

// The outcome of composing one command: either the request texts to send, in order (one, or one
// per block for Write Multiple Blocks), or the messages that refuse it, the last being
// "Send aborted". Never both.
struct ComposedIso15693Request {
    QStringList requests;
    QStringList messages;
};

inline constexpr char kSendAborted[] = "Send aborted";

// A refusal with these messages, "Send aborted" added last.
ComposedIso15693Request RefusedIso15693Request(QStringList messages);

// Composes and checks the request of a command index from settings. The protocol state is not
// looked at here.
ComposedIso15693Request ComposeIso15693Request(int command, const Iso15693Request& settings);

// Write Multiple Blocks: one Write Single Block request per block.
ComposedIso15693Request ComposeWriteMultipleBlocks(const Iso15693Request& settings);

// Write Single Block with data of 1 to 32 bytes, for tags whose blocks are not the page's 4 bytes:
// the page's checks of every field but the Data length.
ComposedIso15693Request ComposeWriteSingleBlockAnySize(const Iso15693Request& settings);
