#pragma once

#include <QStringList>

#include <optional>

// The window program's own options, --help and --version. Qt's options (-platform, -style,
// -display, ...) are Qt's: the application object takes them out of the arguments as it starts.
// Both steps end the program before anything opens Talven.log.

// Prints the help or the version when the arguments (without the program's name) ask for one,
// and returns the exit status. Looked at before the application object exists, so neither needs
// a display.
std::optional<int> AnswerInformationRequest(const QStringList& arguments);

// What is left once Qt has taken its options is nobody's: says so on stderr and returns the exit
// status for a bad command line; nothing when nothing is left.
std::optional<int> RefuseLeftoverArguments(const QStringList& arguments);

// The arguments without the options the toolkit documents for every Qt program (qt6options(7):
// -platform NAME, -style NAME, -reverse, -display HOST:N, ...), each with its value. Looked at
// before the application object exists, so a bad command line is refused also where no display
// can be reached; what the toolkit then takes is checked again once it has.
QStringList ArgumentsWithoutToolkitOptions(const QStringList& arguments);
