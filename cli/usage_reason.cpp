/*
 * Turns a parse failure or an argument nobody took into a Refusal naming the command and a reason
 * in the program's own words. Left-over arguments are checked first: the top level's, then those
 * of the first chosen command. Only after that is the parser's error sorted by its type, in this
 * order: validation, required, a value missing, a value given to a switch. Anything else falls to
 * a general reason.
 */
#include "cli/usage_reason.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace miyoutong::cli {

namespace {

// An option nobody takes, else the first value nobody expects. After "--" nothing is an option.
std::optional<std::string> LeftOverReason(const std::vector<std::string>& remaining) {
    std::optional<std::string> value;
    bool optionsEnded = false;
    for (const std::string& arg : remaining) {
        // A second "--" after the first is kept as an ordinary value.
        if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            // The name is cut at '=', so "--colour=red" gives "unknown option '--colour'".
            return "unknown option '" + arg.substr(0, arg.find('=')) + "'";
        } else if (!value) {
            value = "unexpected argument '" + arg + "'";
        }
    }
    return value;
}

const CLI::App* ChosenCommand(const CLI::App& app) {
    const auto chosen = app.get_subcommands();
    // Only the first chosen command is used.
    return chosen.empty() ? nullptr : chosen.front();
}

std::string CommandName(const CLI::App* command) {
    return command == nullptr ? std::string() : command->get_name();
}

// The first option of the command a parser message names ("--host: 1 required ...", "Could not
// convert: --quiet = x").
const CLI::Option* NamedOption(const CLI::App* command, std::string_view message) {
    if (command == nullptr) {
        return nullptr;
    }
    // A '-' counts only at the start or after a space, so the hyphen in "non-empty" is skipped.
    for (size_t at = message.find('-'); at != std::string_view::npos;
         at = message.find('-', at + 1)) {
        if (at > 0 && message[at - 1] != ' ') {
            continue;
        }
        // The token runs to the next space, colon or '=': "--quiet = x" yields "--quiet".
        const size_t end = std::min(message.find_first_of(" :=", at), message.size());
        if (const CLI::Option* option =
                command->get_option_no_throw(std::string(message.substr(at, end - at)))) {
            return option;
        }
        // Resumes after the token, so hyphens inside it are not tried again.
        at = end;
    }
    return nullptr;
}

std::string MissingRequired(const CLI::App& app, const CLI::App* command) {
    if (command == nullptr) {
        std::string names;
        // The predicate lets every subcommand through, so with no command chosen all of them are
        // listed, not just the parsed ones.
        for (const CLI::App* each : app.get_subcommands([](const CLI::App*) { return true; })) {
            names += (names.empty() ? "" : ", ") + each->get_name();
        }
        return "a command is needed: " + names;
    }
    for (const CLI::Option* option : command->get_options()) {
        // The first required option given zero times is reported.
        if (option->get_required() && option->count() == 0) {
            return option->get_name() + " is required: " + option->get_description();
        }
    }
    return "a required argument is missing";
}

}  // namespace

std::optional<Refusal> LeftOverArgument(const CLI::App& app) {
    // Leftovers before the command come first and carry an empty command name.
    if (auto reason = LeftOverReason(app.remaining())) {
        return Refusal{"", *reason};
    }
    const CLI::App* command = ChosenCommand(app);
    if (command == nullptr) {
        return std::nullopt;
    }
    if (auto reason = LeftOverReason(command->remaining())) {
        return Refusal{command->get_name(), *reason};
    }
    return std::nullopt;
}

Refusal ParseErrorRefusal(const CLI::App& app, const CLI::ParseError& error) {
    // Leftovers win over the parser's own message, so an unknown option is reported before
    // anything it caused.
    if (auto leftOver = LeftOverArgument(app)) {
        return *leftOver;
    }
    const CLI::App* command = ChosenCommand(app);
    const std::string name = CommandName(command);
    const std::string_view message = error.what();
    // The options' own checks word their refusals themselves.
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
        return {name, std::string(message)};
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        return {name, MissingRequired(app, command)};
    }
    const CLI::Option* option = NamedOption(command, message);
    // An option named in a mismatch error is one that lacks its value.
    if (option != nullptr && dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        return {name, "option " + option->get_name() + " needs a value"};
    }
    // An expected maximum of zero marks an option that takes no value.
    if (option != nullptr && option->get_expected_max() == 0) {
        return {name, "option " + option->get_name() + " is a switch: it takes no value"};
    }
    return {name, "the arguments cannot be read"};
}

}  // namespace miyoutong::cli
