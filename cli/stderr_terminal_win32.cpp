#include "stderr_terminal.h"

#include <io.h>

#include <cstdio>

bool StderrIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}
