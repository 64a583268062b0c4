#pragma once

// miyoutong-cli commands. Each command file has a Define function that adds the command's
// options to its CLI11 subcommand and returns what runs the command once they are parsed; main.cpp
// lists the commands in one table.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace miyoutong::cli {

// Exit codes of every command.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;     // something could not be fetched, read or written
inline constexpr int kUsageError = 2;  // bad arguments; one line on standard error says which
inline constexpr int kNoResult = 3;    // parse: the page holds the no-result text

// The exit codes a command can end with, as its help lists them; every one for "".
std::string ExitCodeHelp(std::string_view command);

// Runs the command after its options were parsed; returns the exit code. A usage error found
// then is reported through UsageError.
using CommandRun = std::function<int()>;
using CommandDefine = CommandRun (*)(CLI::App& command);

CommandRun DefineSearch(CLI::App& command);
CommandRun DefineUrl(CLI::App& command);
CommandRun DefineParse(CLI::App& command);
CommandRun DefineFetch(CLI::App& command);
CommandRun DefineRegions(CLI::App& command);

// Prints "miyoutong-cli COMMAND: reason (see miyoutong-cli COMMAND --help)" on standard error;
// returns kUsageError.
int UsageError(std::string_view command, std::string_view reason);

// Prints "miyoutong-cli: message" on standard error; returns kFailure.
int Failure(std::string_view message);

// Writes all bytes to the stream and flushes it; false (with a message on standard error, naming
// `what`) when that fails.
bool WriteOut(std::FILE* stream, std::string_view bytes, std::string_view what = "standard output");

}  // namespace miyoutong::cli
