#pragma once

// The main window's "Special functions" boxes, as far as the "15693" page needs them: after a
// protocol set-up the boxes show the states its AGC and AM commands put the reader in.
class ProtocolDefaultsDisplay {
public:
    virtual void ShowProtocolDefaults() = 0;

protected:
    ~ProtocolDefaultsDisplay() = default;
};
