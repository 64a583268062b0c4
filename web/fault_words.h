#pragma once

// A failed fetch said in the window's language (GBK): the kinds a user meets most in Chinese
// words, libcurl's own words after them in parentheses. The command line keeps libcurl's words.

#include <string>

#include "web/fetch.h"

namespace miyoutong {

// `status` is the HTTP status of a whole answer (a fetch with FetchFault::None), `words` the
// English reason the fetch gave otherwise.
std::string FetchFailureGbk(FetchFault fault, long status, const std::string& words);

}  // namespace miyoutong
