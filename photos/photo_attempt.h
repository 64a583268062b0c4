#pragma once

// One row's photo fetched and saved by the rules of the download, and what became of it. The
// window's download and the command line's both go through here.

#include <functional>
#include <string>

#include "photos/photo_store.h"
#include "web/fetch.h"

namespace miyoutong {

struct PhotoAttempt {
    enum class Result {
        Saved,
        Kept,         // a whole picture was there already and was kept (the command line's choice)
        UnsafeId,     // the member ID cannot be a file name: nothing fetched
        FetchFailed,  // no whole answer arrived
        NotAPhoto,    // a whole answer that is no photo: an error status, an error page, a cut
                      // picture
        SaveFailed,
        NotRun,  // the download ended first
    };
    Result result = Result::NotRun;
    long status = 0;  // the HTTP status, 0 when no answer arrived
    FetchFault fault = FetchFault::None;
    std::string fetchFailure;  // libcurl's words, when the fetch failed
    std::string answerFault;   // why the answer is no photo
    SaveOutcome save;          // why the save failed

    bool Failed() const {
        return result == Result::UnsafeId || result == Result::FetchFailed ||
               result == Result::NotAPhoto || result == Result::SaveFailed;
    }
    // Nothing answered the photo's request at all: refused, unresolved, silent, reset.
    bool Unanswered() const { return result == Result::FetchFailed && status == 0; }
};

// Fetches the photo and, when the answer is a whole 2xx picture, saves it at `path` (UTF-8) in
// one step. Ends at once, as NotRun, when `halted` says so.
PhotoAttempt FetchAndSavePhoto(const std::string& url, const std::string& path,
                               const FetchLimits& limits, const std::function<bool()>& halted);

// Why a failed attempt failed, in English for the command line.
std::string AttemptFailureText(const PhotoAttempt& attempt);

// The same in the window's words (GBK).
std::string AttemptFailureTextGbk(const PhotoAttempt& attempt);

}  // namespace miyoutong
