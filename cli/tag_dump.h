#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A tag's memory as dump writes it and restore reads it back: its system information and every
// block with its security status. Block data is most significant byte first, as the "15693" page
// and the read command show it (the reverse of tag memory order).
struct TagDump {
    struct Block {
        QString data;     // most significant byte first, upper case
        int security = 0; // the security status byte; bit 0 set: locked
    };

    QString uid;   // most significant byte first
    QString dsfid; // two digits as the tag sent them; empty when it sent none
    QString afi;
    int blockSize = 0; // bytes
    QList<Block> blocks;
};

// The dump as JSON: on one line, or indented with one block a line for a file.
QByteArray DumpToJson(const TagDump& dump, bool indented);

// Reads a dump written by DumpToJson; nothing (with the reason) for anything else.
std::optional<TagDump> DumpFromJson(const QByteArray& json, QString* error);
