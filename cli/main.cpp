// talven-cli: the reader board from a shell script, on the same link, requests, checks, decoders
// and search as the Talven Control window.

#include "cli_program.h"
#include "output_failure.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    TakeClosedStandardDescriptors();
    QCoreApplication app(argc, argv);
    return int(RunProgram(QCoreApplication::arguments().mid(1)));
}
