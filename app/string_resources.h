#pragma once

#include <QString>

inline constexpr int IDS_ABOUTBOX = 101;

// A string of the program's string table; empty when there is none with that id.
QString LoadStringResource(int id);
