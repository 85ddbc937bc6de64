#pragma once

#include "exit_status.h"

// How one step of a restore ended.
struct RestoreStep {
    ExitStatus status = ExitStatus::Ok; // the worst outcome so far
    bool stopped = false;               // the restore cannot go on; status says why
};
