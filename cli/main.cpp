// miyoutong-cli: the program's own logic without a window.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/command.h"
#include "cli/help_format.h"
#include "cli/usage_reason.h"
#include "platform/console.h"

namespace miyoutong::cli {

namespace {

// A command's name and its summary for the top-level help, and the function that adds its options
// to its subcommand and returns what runs it.
struct CommandEntry {
    const char* name;
    const char* summary;
    CommandDefine define;
};

const CommandEntry kCommands[] = {
    {"search", "the whole search run: rows as each page is read, photos with --download",
     DefineSearch},
    {"url", "the search URL prefix for item values", DefineUrl},
    {"parse", "the members of a saved result page, tab-separated", DefineParse},
    {"fetch", "one fetch, the body to standard output", DefineFetch},
    {"regions", "the start and end region lists of a region database", DefineRegions},
};

}  // namespace

// The message names the command when one is known, so the hint points at that command's own
// --help.
int UsageError(std::string_view command, std::string_view reason) {
    const std::string who =
        command.empty() ? "miyoutong-cli" : "miyoutong-cli " + std::string(command);
    std::cerr << who << ": " << reason << " (see " << who << " --help)\n";
    return kUsageError;
}

int Failure(std::string_view message) {
    std::cerr << "miyoutong-cli: " << message << "\n";
    return kFailure;
}

// The flush brings out a write error the stream had buffered, such as a closed pipe. The reason
// shown is errno's text.
bool WriteOut(std::FILE* stream, std::string_view bytes, std::string_view what) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (std::fflush(stream) != 0 || !written || std::ferror(stream)) {
        Failure("cannot write " + std::string(what) + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace miyoutong::cli

int main(int argc, char** argv) {
    using namespace miyoutong::cli;
    miyoutong::PrepareStandardStreams();
    // CLI11 is given the arguments as UTF-8. utf8Argv points into `arguments`, which must outlive
    // the parse, and ends in a null pointer as argv does.
    std::vector<std::string> arguments = miyoutong::Utf8Arguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    argv = utf8Argv.data();
    CLI::App app(
        "miyoutong-cli: the search, the parser and the region lists of miyoutong, "
        "without a window.",
        "miyoutong-cli");
    app.set_version_flag("--version", "miyoutong-cli " MIYOUTONG_VERSION,
                         "print the name and version and exit");
    app.require_subcommand(1);
    app.allow_extras();  // named by LeftOverArgument, before a missing command
    app.formatter(std::make_shared<HelpFormatter>(HelpWidth()));
    app.footer(ExitCodeHelp(""));
    struct Defined {
        CLI::App* command;
        CommandRun run;
    };
    std::vector<Defined> commands;
    for (const CommandEntry& entry : kCommands) {
        CLI::App* command = app.add_subcommand(entry.name, entry.summary);
        command->allow_extras();
        command->footer(ExitCodeHelp(entry.name));
        // An option given twice counts as given last, as the criteria do.
        command->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        commands.push_back({command, entry.define(*command)});
    }
    // Caught before CLI11, which would take the next argument as the value of "--name=".
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Only a lone '=' at the end counts, as in "--host=". "--a=b=" has an earlier '=' and
        // "--=" is too short, so both are left to CLI11.
        if (arg.size() > 3 && arg.starts_with("--") && arg.ends_with('=') &&
            arg.find('=') == arg.size() - 1) {
            return UsageError(
                i > 1 ? argv[1] : "",
                "option '" + std::string(arg.substr(0, arg.size() - 1)) + "' needs a value");
        }
    }
    const auto isCommand = [](std::string_view name) {
        for (const CommandEntry& entry : kCommands) {
            if (name == entry.name) {
                return true;
            }
        }
        return false;
    };
    // An unknown first word is refused here with its name. Words starting with '-' go to CLI11,
    // which handles --help, --version and bad options.
    if (argc > 1 && argv[1][0] != '-' && !isCommand(argv[1])) {
        return UsageError("", "unknown command '" + std::string(argv[1]) + "'");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        // Help and version still end in failure when standard output could not take the text.
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kSuccess : kFailure;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kSuccess : kFailure;
    } catch (const CLI::ParseError& error) {
        // The parse error becomes a command name and a reason, so it reads like the other usage
        // errors.
        const Refusal refusal = ParseErrorRefusal(app, error);
        return UsageError(refusal.command, refusal.reason);
    }
    // Words let through by allow_extras are refused here with the reason LeftOverArgument gives.
    if (const auto leftOver = LeftOverArgument(app)) {
        return UsageError(leftOver->command, leftOver->reason);
    }
    // The first subcommand that reports itself parsed runs, and what its CommandRun returns
    // becomes the exit code.
    for (const Defined& defined : commands) {
        if (defined.command->parsed()) {
            return defined.run();
        }
    }
    return kUsageError;
}
