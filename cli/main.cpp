// miyoutong-cli: the program's own logic without a window.

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <vector>

#include "cli/command.h"

namespace miyoutong::cli {

namespace {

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

// An argument left over after parsing: an option nobody takes, or a value nobody expects.
std::string LeftOverReason(const std::vector<std::string>& remaining) {
    for (const std::string& arg : remaining) {
        if (arg.size() > 1 && arg.front() == '-') {
            return "unknown option '" + arg.substr(0, arg.find('=')) + "'";
        }
    }
    return "unexpected argument '" + remaining.front() + "'";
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
    CLI::App app(
        "miyoutong-cli: the search, the parser and the region lists of miyoutong, "
        "without a window.",
        "miyoutong-cli");
    app.set_version_flag("--version", "miyoutong-cli " MIYOUTONG_VERSION,
                         "print the name and version and exit");
    app.require_subcommand(1);
    app.footer(std::string(kExitCodeHelp));
    struct Defined {
        CLI::App* command;
        CommandRun run;
    };
    std::vector<Defined> commands;
    for (const CommandEntry& entry : kCommands) {
        CLI::App* command = app.add_subcommand(entry.name, entry.summary);
        command->allow_extras();
        command->footer(std::string(kExitCodeHelp));
        commands.push_back({command, entry.define(*command)});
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
        const auto chosen = app.get_subcommands();
        return UsageError(chosen.empty() ? "" : chosen.front()->get_name(), error.what());
    }
    for (const Defined& defined : commands) {
        CLI::App& command = *defined.command;
        if (!command.parsed()) {
            continue;
        }
        if (!command.remaining().empty()) {
            return UsageError(command.get_name(), LeftOverReason(command.remaining()));
        }
        return defined.run();
    }
    return kUsageError;
}
