#pragma once

#include <QString>

// What the reply to an ISO 15693 request says of the tags, from its first bracketed group. The
// page leaves this to the operator reading the log; a program acts on it.
enum class TagAnswer {
    NoReply,    // the reply is empty: nothing came
    NotTagData, // no group, or one that does not start with a response flags byte
    NoTag,      // "[]": no tag answered
    Collision,  // "[z": several tags answered at once
    Error,      // the response's error flag is set
    Answered,   // a response without the error flag
};

struct TagAnswerStatus {
    TagAnswer answer = TagAnswer::NoReply;
    int errorCode = -1; // with TagAnswer::Error: the ISO 15693 error code, -1 when none came
};

TagAnswerStatus ReadTagAnswer(const QString& reply);

// The meaning of an ISO/IEC 15693-3 error code, e.g. "block locked" for 12.
QString Iso15693ErrorText(int code);
