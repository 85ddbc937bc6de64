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
    const QStringList arguments = ArgumentsAfterName(argc, argv);
    if (const std::optional<int> status = AnswerInformationRequest(arguments))
        return *status;
    // Before the toolkit reaches for a display, which ends the program where there is none.
    if (const std::optional<int> status =
            RefuseLeftoverArguments(ArgumentsWithoutToolkitOptions(arguments)))
        return *status;
    ControlApp app(argc, argv);
    // The application object has taken Qt's options out of argc and argv.
    if (const std::optional<int> status = RefuseLeftoverArguments(ArgumentsAfterName(argc, argv)))
        return *status;
    app.InitInstance();
    return 0;
}
