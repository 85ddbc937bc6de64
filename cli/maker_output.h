#pragma once

#include "json_fields.h"

#include <QJsonObject>
#include <QString>

// The maker and chip family of an ISO 15693 UID, as the results show them: the text for a line,
// and "maker", "makerCode" and "chip" for JSON (null where unknown).
QString MakerText(const QString& uid);
JsonFields& AddMakerFields(JsonFields& fields, const QString& uid);
// {"id":..., "maker":..., "makerCode":..., "chip":...} for a list of tags.
QJsonObject TagWithMaker(const QString& uid);
