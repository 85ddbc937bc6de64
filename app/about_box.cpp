#include "about_box.h"

#include <QPushButton>

namespace {

constexpr int IDOK = 1;

constexpr ControlSpec kAboutBoxControls[] = {
    {kNoControlId, ControlKind::Icon, "", 11, 17, 20, 20, 0, "Talven icon"},
    {kNoControlId, ControlKind::Label, "Talven Version 1.0", 40, 10, 119, 8},
    {IDOK, ControlKind::PushButton, "OK", 178, 7, 50, 14, kFirstOfGroup | kDefaultButton},
};

const DialogTemplate kAboutBoxTemplate{100, "About Talven", 235, 55, kAboutBoxControls};

} // namespace

AboutBox::AboutBox() : Dialog(kAboutBoxTemplate) {}

bool AboutBox::OnInitDialog() {
    Dialog::OnInitDialog();
    OnClicked(IDOK, [this] { OnOK(); });
    return true;
}
