// miyoutong-cli: the program's own logic without a window.
//
// Built twice. miyoutong-cli-tools (MIYOUTONG_CLI_TOOLS) runs every command. miyoutong-cli runs
// parse and url itself and hands search, fetch and regions to miyoutong-cli-tools beside it by
// exec (same process, arguments, signals and exit code): it does not load libcurl and
// the dozens of libraries behind it, so a parse starts in a fraction of the time.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/command.h"
#include "cli/help_format.h"
#include "cli/usage_reason.h"
#include "common/program_directory.h"

namespace miyoutong::cli {

namespace {

struct CommandEntry {
    const char* name;
    const char* summary;
    CommandDefine define;
};

#ifdef MIYOUTONG_CLI_TOOLS
#define MIYOUTONG_TOOL(define) define
#else
#define MIYOUTONG_TOOL(define) nullptr  // run by miyoutong-cli-tools
#endif

const CommandEntry kCommands[] = {
    {"search", "the whole search run: rows as each page is read, photos with --download",
     MIYOUTONG_TOOL(DefineSearch)},
    {"url", "the search URL prefix for item values", DefineUrl},
    {"parse", "the members of a saved result page, tab-separated", DefineParse},
    {"fetch", "one fetch, the body to standard output", MIYOUTONG_TOOL(DefineFetch)},
    {"regions", "the start and end region lists of a region database",
     MIYOUTONG_TOOL(DefineRegions)},
};

constexpr char kToolsProgram[] = "miyoutong-cli-tools";

// Replaces this process by miyoutong-cli-tools with the same arguments; returns only on failure.
int HandToTools(char** argv) {
    const std::string path = JoinPath(ExecutableDirectory(), kToolsProgram);
    ::execv(path.c_str(), argv);
    return Failure("cannot start " + path + ": " + std::strerror(errno));
}

}  // namespace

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
    for (const CommandEntry& entry : kCommands) {
        if (argc > 1 && entry.define == nullptr && std::string_view(argv[1]) == entry.name) {
            return HandToTools(argv);
        }
    }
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
        if (entry.define != nullptr) {
            commands.push_back({command, entry.define(*command)});
        }
    }
    // Caught before CLI11, which would take the next argument as the value of "--name=".
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
    if (argc > 1 && argv[1][0] != '-' && !isCommand(argv[1])) {
        return UsageError("", "unknown command '" + std::string(argv[1]) + "'");
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kSuccess : kFailure;
    } catch (const CLI::CallForVersion& version) {
        std::cout << version.what() << "\n";
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? kSuccess : kFailure;
    } catch (const CLI::ParseError& error) {
        const Refusal refusal = ParseErrorRefusal(app, error);
        return UsageError(refusal.command, refusal.reason);
    }
    if (const auto leftOver = LeftOverArgument(app)) {
        return UsageError(leftOver->command, leftOver->reason);
    }
    for (const Defined& defined : commands) {
        if (defined.command->parsed()) {
            return defined.run();
        }
    }
    return kUsageError;
}
