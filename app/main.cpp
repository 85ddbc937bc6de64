#include "control_app.h"

int main(int argc, char** argv) {
    ControlApp app(argc, argv);
    app.InitInstance();
    return 0;
}
