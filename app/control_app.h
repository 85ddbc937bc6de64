#pragma once

#include <QApplication>

// The application: runs the main window modally and ends when it returns.
class ControlApp : public QApplication {
    Q_OBJECT
public:
    ControlApp(int& argc, char** argv);
    bool InitInstance();
};
