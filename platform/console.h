#pragma once

// The command line's console: its arguments, terminals, interrupts and output bytes.

#include <string>
#include <vector>

namespace miyoutong {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The arguments as UTF-8 (Windows hands main() its ANSI code page's text, losing Chinese).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error carry the bytes as written: no line-end translation, and a Windows
// console shows them as UTF-8 until the process ends, when its own code page comes back.
void PrepareStandardStreams();

bool IsTerminal(int fd);
// Whether both descriptors are the same terminal, so that what one writes lands on the line the
// other is writing.
bool SameTerminal(int first, int second);
// The width of the terminal behind `fd`; 0 when it is none.
int TerminalColumns(int fd);
// Whether the terminal behind `fd` takes the escape that clears to the end of the line
// ("\033[K"); a classic Windows console shows it as text unless it could be switched to take it
// (and it is switched back when the program ends).
bool TerminalTakesLineClear(int fd);

// Called once, on the first interrupt (Ctrl-C, SIGINT, SIGTERM, Ctrl-Break, the console closing),
// with the exit code for it: 130 for an interrupt, 143 for a request to end. A second interrupt
// ends the process at once. Runs in a signal handler or on a thread of the system's: it may only
// store atomics. A write to a reader that has gone fails instead of ending the process.
using InterruptHandler = void (*)(int exitCode);
void CatchInterrupts(InterruptHandler handler);

// Whether a failed write to standard output (errno `error`) failed because its reader has gone.
bool OutputReaderGone(int error);

// The exit code for output whose reader has gone (| head), as a shell reports SIGPIPE.
inline constexpr int kReaderGoneExitCode = 141;

}  // namespace miyoutong
