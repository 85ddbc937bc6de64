#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What a command payload asks of the board, read through the same command texts and ISO 15693
// request table that compose it.
struct RequestMeaning {
    QString text;            // e.g. "Read Single Block  E0040100 12AB34C1  block 03  flags 22: ..."
    QJsonObject json;        // the same as fields
    bool closesPort = false; // a protocol's first set-up command: its reply is never read
};
RequestMeaning DescribeRequest(const QString& payload);

// A tag or card a reply shows.
struct SeenTag {
    QString protocol; // "15693", "14443A", "14443B"
    QString id;
};

// What the reply to that payload says, through the decoders of the "15693" page and the tag
// finder's rules.
struct ReplyMeaning {
    QStringList lines; // one or more lines of meaning
    QJsonObject json;
    int tagError = -1; // the ISO 15693 error code of a tag's error reply
    QList<SeenTag> tags;
};
ReplyMeaning DescribeReply(const QString& payload, const QString& reply);
