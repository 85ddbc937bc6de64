#pragma once

#include "serial_line.h"

#include <QString>

// Why a port could not be opened, in a few words for the operator of a program: "port in use",
// "no such port", ... Empty for OpenError::None. number is the errno behind OpenError::Other.
QString DescribeOpenError(SerialLine::OpenError error, int number);
