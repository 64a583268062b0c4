#pragma once

// An interrupt (Ctrl-C, SIGINT, SIGTERM) ends a long command gently: the first one sets a stop flag
// that the page walk and every fetch poll, so the command can write what it found, leave no
// temporary file and exit with 130 or 143. A second one ends the process at once. A write to a
// reader that has gone fails instead of ending the process, and the command ends the same way.

#include "common/stop_flag.h"

namespace miyoutong::cli {

// Installs the handlers; returns the flag they set.
const StopFlag& CatchInterrupts();

// Sets the flag without a signal: the command ends early for a reason of its own (its output
// cannot be written).
void StopCommand();

// 0 while no interrupt came; otherwise the exit code for it: 130 for SIGINT or Ctrl-C, 143 for
// SIGTERM or the console closing.
int InterruptExitCode();

}  // namespace miyoutong::cli
