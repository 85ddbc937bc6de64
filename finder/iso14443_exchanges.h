#pragma once

#include "finder/id_list.h"
#include "finder/protocol_rule.h"

#include <QString>

// What the ISO 14443A and 14443B steps have in common: a two-frame set-up, one request whose
// reply is read, and a scan of that reply with the protocol's rule.
struct Iso14443Exchanges {
    const char* setUp;     // sent with the port closed right after it; no reply is read
    const char* registers; // register write; its reply is read but not examined
    const char* request;   // the request whose reply lists the cards
    FieldVerdict (*rule)(const QString& field);
};

// The set-up of the protocol. Returns 0, or 1 when the first set-up frame was not sent.
int SetUpIso14443(const Iso14443Exchanges& protocol);

// Sends the request and reads its reply. Returns 0 when the request was sent, 1 when not.
int RequestIso14443(const Iso14443Exchanges& protocol, QString& reply);

// Set-up, request and scan, keeping the search-step contract.
int SearchIso14443(const Iso14443Exchanges& protocol, IdList& ids);
