/*
 * Builds the exit-code paragraph for a help footer. An empty command name gives the wording for
 * the whole program, and a command name gives the wording for that command. Code 1 and code 2 come
 * first, then code 3 and the signal codes only where they apply, and a full stop ends it.
 */
#include <string>
#include <string_view>

#include "cli/command.h"

namespace miyoutong::cli {

std::string ExitCodeHelp(std::string_view command) {
    // An empty name is what main passes for the top-level footer; it takes the widest wording for
    // code 1 and every optional code.
    const bool all = command.empty();
    const bool search = command == "search";
    std::string text = "Exit codes: 0 success; 1 ";
    if (all) {
        text +=
            "a page, photo or fetch failed, or input or output could not be read or "
            "written (standard error says what)";
    } else if (search) {
        text +=
            "a page or photo failed, the region database could not be read, or the rows "
            "could not be written (standard error says what)";
    } else if (command == "parse") {
        text +=
            "the input is no result page or could not be read, or the output could not be "
            "written";
    } else if (command == "fetch") {
        text +=
            "no whole answer came (or, with --fail, a status of 400 or more), or the body "
            "could not be written";
    } else if (command == "url") {
        text += "the region database could not be read, or the URL could not be written";
    } else {
        text += "the region database could not be read, or the lists could not be written";
    }
    text += "; 2 bad arguments";
    if (all) {
        text += "; 3 parse found the no-result page";
    } else if (command == "parse") {
        text += "; 3 the input is the no-result page";
    }
    // The signal codes 130, 143 and 141 are listed only in the program's footer and in search's.
    if (all || search) {
        text +=
            "; 130 interrupted (Ctrl-C, SIGINT), 143 told to end (SIGTERM; on Windows "
            "Ctrl-Break or the console closing), 141 the reader of standard output went "
            "away: what was found is written first";
    }
    return text + ".";
}

}  // namespace miyoutong::cli
