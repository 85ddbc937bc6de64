#include "control_app.h"

#include "app_icon.h"
#include "main_window.h"
#include "ui/application_name.h"

ControlApp::ControlApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QString::fromLatin1(kApplicationName));
    setWindowIcon(AppIcon());
}

bool ControlApp::InitInstance() {
    MainWindow mainWindow;
    mainWindow.DoModal();
    // The modal run was the whole application: nothing is left to run.
    return false;
}
