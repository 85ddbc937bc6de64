#pragma once

#include "ui/dialog.h"

// Template 100: the program's icon, name and version, and OK.
class AboutBox : public Dialog {
    Q_OBJECT
public:
    AboutBox();

protected:
    bool OnInitDialog() override;
};
