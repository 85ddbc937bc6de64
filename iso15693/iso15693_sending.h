#pragma once

#include <QString>

// Sending ISO 15693 requests through the link, from the settings in g_iso15693Request
// (iso15693_request.h).

// Sets the reader up for ISO 15693 with the given coding mode (0 "1 out of 4",
// 1 "1 out of 256"), reading halfPower, highDataRate and doubleSubCarrier of g_iso15693Request.
// Returns 0 when done, 1 when a frame was not sent.
int SetIso15693Protocol(int codingMode);

// Composes, checks and sends the request of the given command index from g_iso15693Request,
// and reads the reply. Returns 0 when sent and a reply read, 1 when refused or a send failed.
int SendIso15693Request(int command, QString& reply);

// Checks value; when every check passes, appends it to request. Each failed check is reported
// with its own message box (CheckAndAppendHexField gives the messages without reporting them).
// Returns the number of failed checks.
int AppendHexField(QString& request, int capacity, int expectedLength, const QString& value,
                   const QString& fieldName);
