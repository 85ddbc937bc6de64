#pragma once

#include <span>

// A dialog's layout as data: its controls in template order (which is also the tab order), with
// positions and sizes in dialog units.

enum class ControlKind {
    PushButton,
    CheckBox, // checks and unchecks itself when clicked
    RadioButton,
    GroupBox,
    Label,
    Edit,
    ComboBox, // drop-down list with an edit field
    ListView, // report style
    TabStrip, // supplied by the dialog that owns the template
    Icon,     // the application icon
};

enum ControlStyle : unsigned {
    kFirstOfGroup = 1u << 0, // starts a new group; a radio group ends before the next one
    kDisabled = 1u << 1,
    kHidden = 1u << 2,
    kNoTabStop = 1u << 3,
    kCentered = 1u << 4,
    kMultiLine = 1u << 5,
    kVScroll = 1u << 6,
    kHScroll = 1u << 7,
    kStaticEdge = 1u << 8,
    kBorder = 1u << 9,
    kDefaultButton = 1u << 10,
};

inline constexpr int kNoControlId = -1;

struct ControlSpec {
    int id;
    ControlKind kind;
    const char* text; // may be empty; '&' marks the mnemonic
    int x, y, cx, cy; // dialog units
    unsigned style = 0;
    // Name for screen readers and UI automation; the text without '&' when not given.
    const char* accessibleName = nullptr;
    // Initial items of a combo box, separated by '\n'.
    const char* items = nullptr;
};

struct DialogTemplate {
    int id;
    const char* caption; // empty for a child page
    int cx, cy;          // dialog units
    std::span<const ControlSpec> controls;
};
