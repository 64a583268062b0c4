#include <curl/curl.h>

#include <CLI/CLI.hpp>
#include <memory>

#include "cli/command.h"
#include "text/text.h"
#include "web/fetch.h"

namespace miyoutong::cli {

// Writes the body to standard output as it came. Fails (exit 1, the reason on standard error)
// when no whole answer arrived; what did arrive is still written. With --fail a status of 400 or
// more fails too, and the body is not written.
CommandRun DefineFetch(CLI::App& command) {
    struct Options {
        std::string url;
        bool text = false;
        bool fail = false;
    };
    auto options = std::make_shared<Options>();
    command.add_option("URL", options->url, "the address to fetch (http only)")->required();
    command.add_flag("--text", options->text, "the body up to its first zero byte");
    command.add_flag("--fail", options->fail,
                     "fail on an HTTP status of 400 or more, without writing the body");
    return [options] {
        long status = 0;
        bool complete = false;
        std::string failure;
        FetchOptions fetch;
        fetch.statusCode = &status;
        fetch.complete = &complete;
        fetch.failure = &failure;
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const Bytes bytes = FetchBytes(options->url, fetch);
        curl_global_cleanup();
        std::string body(bytes.begin(), bytes.end());
        if (options->text) {
            body = BytesToText(body);
        }
        if (options->fail && status >= 400) {
            return Failure(options->url + ": HTTP status " + std::to_string(status));
        }
        if (!WriteOut(stdout, body)) {
            return kFailure;
        }
        if (!complete) {
            return Failure(options->url + ": " + failure);
        }
        return kSuccess;
    };
}

}  // namespace miyoutong::cli
