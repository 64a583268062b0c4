#pragma once

// Why the arguments were refused, in this program's words rather than the parser's. An unknown
// option is named first, before an option that lacks its value or a required one left out.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace miyoutong::cli {

struct Refusal {
    std::string command;  // empty: the arguments before any command
    std::string reason;
};

// An argument nobody takes: an unknown option, or a value where none is expected.
std::optional<Refusal> LeftOverArgument(const CLI::App& app);

// What the parser's error means, or the argument left over when there is one.
Refusal ParseErrorRefusal(const CLI::App& app, const CLI::ParseError& error);

}  // namespace miyoutong::cli
