#pragma once

#include "command_context.h"

// ndef read|write|erase UID: the NFC Forum Type 5 Tag NDEF message of a tag.
//   read: each record of the message (--raw: the message's bytes);
//   write: a URI, text, media-type record or a whole message, in the tag's container (a new one
//          with --format), in the update order that never shows a half-written message, then
//          read back;
//   erase: an empty NDEF message.
ExitStatus RunNdef(const CommandContext& context);
