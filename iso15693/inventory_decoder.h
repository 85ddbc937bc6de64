#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One line of the inventory list: a slot where a tag answered or tags collided.
struct InventoryRow {
    QString label; // slot number, with a letter for each further round of 16 slots
    QString uid;   // most significant byte first; empty for a collision
    QString m;     // signal level digits, 0 to 7
    QString a;
};

struct InventoryResult {
    QVector<InventoryRow> rows; // in slot order
    QStringList uids;           // as found, most significant byte first
};

// Replies carry at most this many groups and UIDs that the decode looks at.
inline constexpr int kMaxInventoryGroups = 128;
inline constexpr int kMaxInventoryUids = 32;

// The UIDs of the last inventory decode, most significant byte first; the page's UID list.
extern QStringList g_inventoryUids;

// Reads the slot groups of an inventory reply and replaces g_inventoryUids with the UIDs found.
// A UID token of odd length or longer than 16 characters is no UID: its group is passed over.
// A signal token longer than one byte gives its levels from its last byte.
InventoryResult DecodeInventory(const QString& reply);
