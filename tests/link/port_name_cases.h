#pragma once

// Port names as an operator or discovery gives them, and the port number each names: -1 where it
// names nothing, so that a typed name can never open an arbitrary file. Where a number leads is
// each platform's own.
struct PortNameCase {
    const char* row;
    const char* name;
    int number;
};

inline constexpr PortNameCase kPortNameCases[] = {
    {"COM3", "COM3", 3},
    {"COM0", "COM0", 0},
    {"above 9", "COM12", 12},
    {"device form", R"(\\.\COM12)", 12},
    {"lower case", R"(\\.\com5)", 5},
    {"mixed case", "Com5", 5},
    {"leading zero", "COM05", -1},
    {"no number", "COM", -1},
    {"letters around", R"(\\.\xCOMy)", -1},
    {"path", "/dev/null", -1},
    {"relative path", "../COM3", -1},
    {"device form of a path", R"(\\.\COM3/../../etc/passwd)", -1},
    {"Windows file", R"(C:\Windows\win.ini)", -1},
    {"another Windows device", R"(\\.\PhysicalDrive0)", -1},
    {"a device beyond the port", R"(\\.\COM3\..\PhysicalDrive0)", -1},
    {"too high", "COM256", -1},
    {"empty", "", -1},
};
