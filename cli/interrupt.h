#pragma once

// SIGINT and SIGTERM end a long command gently: the first one sets a stop flag that the page walk
// and every fetch poll, so the command can write what it found, leave no temporary file and exit
// with 128 + the signal's number. A second signal ends the process at once. SIGPIPE is ignored:
// the write to a reader that has gone fails instead, and the command ends the same way.

#include "common/stop_flag.h"

namespace miyoutong::cli {

// Installs the handlers; returns the flag they set.
const StopFlag& CatchInterrupts();

// Sets the flag without a signal: the command ends early for a reason of its own (its output
// cannot be written).
void StopCommand();

// 0 while no signal came; otherwise the exit code for it: 130 for SIGINT, 143 for SIGTERM.
int InterruptExitCode();

}  // namespace miyoutong::cli
