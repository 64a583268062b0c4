/*
 * Registers the url subcommand: host and criteria are checked as search checks them, except that
 * gender may be any, and the page-1 search URL built from them is printed as one line.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include "cli/command.h"
#include "cli/criteria_check.h"
#include "cli/options.h"

namespace miyoutong::cli {

// Prints the search URL prefix that a search run with these item values requests.
CommandRun DefineUrl(CLI::App& command) {
    struct Options {
        CriteriaOptions criteria;
        // Starts at kSearchHost, so the URL can be printed without --host.
        std::string host{kSearchHost};
    };
    auto options = std::make_shared<Options>();
    AddHostOption(command, options->host, false);
    // The shared host option's description is replaced to name this default.
    command.get_option("--host")->description("the search service as HOST[:PORT] (default " +
                                              std::string(kSearchHost) +
                                              "); a leading http:// is dropped");
    AddCriteriaOptions(command, options->criteria, false);
    return [options] {
        if (const std::string error = NormalizeHost(options->host); !error.empty()) {
            return UsageError("url", error);
        }
        // false lets --gender stay at -1 (any).
        if (const int code = CheckCriteria("url", options->criteria, false); code != kSuccess) {
            return code;
        }
        const std::string line =
            BuildSearchUrl(options->criteria.ToCriteria(), 1, options->host) + "\n";
        return WriteOut(stdout, line) ? kSuccess : kFailure;
    };
}

}  // namespace miyoutong::cli
