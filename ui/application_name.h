#pragma once

// The application's name: the caption of every message box that has none of its own.
inline constexpr char kApplicationName[] = "Talven";
