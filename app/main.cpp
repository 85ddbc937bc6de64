#include "command_line.h"
#include "control_app.h"

namespace {

QStringList ArgumentsAfterName(int argc, char** argv) {
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments << QString::fromLocal8Bit(argv[index]);
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = AnswerInformationRequest(ArgumentsAfterName(argc, argv)))
        return *status;
    ControlApp app(argc, argv);
    // The application object has taken Qt's options out of argc and argv.
    if (const std::optional<int> status = RefuseLeftoverArguments(ArgumentsAfterName(argc, argv)))
        return *status;
    app.InitInstance();
    return 0;
}
