#pragma once

// Whether stderr is a terminal, where a person watches the program, rather than a file or a pipe.
bool StderrIsTerminal();
