#pragma once

// Shows the wait cursor over the application for as long as it lives: the window thread is
// blocked while an exchange waits for the reader.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // How many BusyCursor objects are alive; readable from any thread.
    static int ActiveCount();
};
