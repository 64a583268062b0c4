#pragma once

// The count of a photo download and its rule for ending early, shared by the window and the
// command line so that both stop at the same photo and report the same numbers.

#include <optional>

#include "photos/photo_attempt.h"

namespace miyoutong {

// Photos in a row whose requests got no answer at all before the service counts as gone.
inline constexpr int kUnansweredPhotosToStop = 3;

class PhotoTally {
public:
    enum class Stop {
        None,
        FolderFailed,    // the folder cannot be made or written: every later save would fail
        NothingAnswers,  // kUnansweredPhotosToStop requests in a row got no answer
    };

    // Counts one row's attempt, rows in list order; false when the download should end here.
    bool Count(const PhotoAttempt& attempt);

    int Attempted() const { return attempted_; }
    int Saved() const { return saved_; }
    int Kept() const { return kept_; }
    int Failed() const { return failed_; }
    Stop stop() const { return stop_; }
    // The attempt that ended the download, else the first that failed; nothing when none did.
    const std::optional<PhotoAttempt>& Reason() const { return reason_; }

private:
    int attempted_ = 0;
    int saved_ = 0;
    int kept_ = 0;
    int failed_ = 0;
    int unansweredInARow_ = 0;
    Stop stop_ = Stop::None;
    std::optional<PhotoAttempt> reason_;
};

}  // namespace miyoutong
