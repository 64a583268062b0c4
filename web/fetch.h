#pragma once

// One HTTP exchange for a URL, handing back the response body. A fetch never reports an error:
// whatever goes wrong, the caller gets an empty result (or the bytes that arrived before a read
// failed) and carries on.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "text/bytes.h"

namespace miyoutong {

// How a fetch ended without a whole answer, for the words said to the user.
enum class FetchFault {
    None,         // the whole answer arrived (its status may still be an error)
    Refused,      // no connection could be made: refused, or no way to the host
    NotResolved,  // the host name has no address
    TimedOut,     // connecting, or waiting for the next data, took longer than its limit
    Reset,        // the connection broke, or closed before anything was answered
    CutShort,     // the answer ended before its announced end
    Other,        // too large, not HTTP, not set up, interrupted
};

struct FetchLimits {  // shipped values; tests may shorten them
    long connectTimeoutMs = 18000;
    long stallTimeoutMs =
        18000;  // a receive or send that makes no progress this long ends the fetch
    long overallTimeoutMs = 10 * 60 * 1000;
    std::size_t maxBodyBytes = 32u << 20;  // past this the fetch fails (empty result)
};

struct FetchOptions {
    std::string
        method;  // empty -> GET; only a method that reads "POST" in capitals stays as written
    std::optional<std::string> proxy;  // supplied (even empty) -> HTTP proxy "http=" + proxy
    std::string headers;               // extra request header lines, each ending in "\r\n"
    std::string postData;              // body of a POST
    // When supplied and the request went out: the response's status line and header lines, each
    // ending in "\r\n", when they fit into 1023 bytes; otherwise 1024 blanks.
    std::string* responseHeaders = nullptr;
    long* statusCode = nullptr;  // HTTP status of the response, 0 when none arrived
    // When supplied: whether the whole answer arrived, ended as HTTP ends it (the announced
    // length, the last chunk, or the close of a body without length) and not cut short by a
    // failed read, a stall, the time bound, the size cap or an abort.
    bool* complete = nullptr;
    // When supplied: empty when the whole answer arrived, otherwise a short English reason why
    // not ("Couldn't connect to server", "stalled", ...), for tools that report failures.
    std::string* failure = nullptr;
    // When supplied: the kind of that failure, FetchFault::None when the whole answer arrived.
    FetchFault* fault = nullptr;
    // Called before every read and between wait slices: a fetch on the window's thread lets the
    // window's pending events be handled there.
    std::function<void()> handlePendingEvents;
    // Polled between wait slices; true ends the fetch with the failure result at once (the
    // caller's stop flag, for example).
    std::function<bool()> shouldAbort;
    FetchLimits limits;
};

// The body up to, not including, its first zero byte.
std::string FetchText(const std::string& url, const FetchOptions& options = {});

// The whole body, byte for byte.
Bytes FetchBytes(const std::string& url, const FetchOptions& options = {});

}  // namespace miyoutong
