#pragma once

#include "iso15693/iso15693_request.h"

#include <QString>

// What an operator chooses for one ISO 15693 command, as the "15693" page's entries hold it: the
// UID and the data most significant byte first, every other field as typed. The page fills it
// from its controls, a command-line program from its arguments.
struct Iso15693Choices {
    int command = kInventory;
    int addressed = 0; // Address flag; one slot for Inventory
    int select = 0;    // Select flag; AFI flag for Inventory
    int option = 0;
    int highDataRate = 0;
    int doubleSubCarrier = 0;
    QString uid;
    QString firstBlock;
    QString blockCount; // the ISO field: one less than the blocks
    QString data;
    QString dsfid;
    QString afi;
};

// Fills the request settings for Execute: the flags of the choices, the UID and the data
// byte-reversed into travel order, the other fields as typed. halfPower stays as the last
// Set Protocol left it.
void FillIso15693Request(const Iso15693Choices& choices, Iso15693Request& request);

// The choices of Set Protocol.
struct Iso15693ProtocolChoices {
    int codingMode = 0; // 0 "1 out of 4", 1 "1 out of 256"
    int highDataRate = 0;
    int doubleSubCarrier = 0;
    int halfPower = 0;
};

// Puts the set-up's choices into the request settings, where SetIso15693Protocol reads them.
void FillIso15693SetUp(const Iso15693ProtocolChoices& choices, Iso15693Request& request);
