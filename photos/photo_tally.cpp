#include "photos/photo_tally.h"

namespace miyoutong {

using Result = PhotoAttempt::Result;

// Photos that finish after the end was decided (the command line's other workers) still count:
// they were fetched, and their rows say how.
bool PhotoTally::Count(const PhotoAttempt& attempt) {
    if (attempt.result == Result::NotRun) {
        return stop_ == Stop::None;
    }
    ++attempted_;
    saved_ += attempt.result == Result::Saved;
    kept_ += attempt.result == Result::Kept;
    if (!attempt.Failed()) {
        unansweredInARow_ = 0;
        return stop_ == Stop::None;
    }
    ++failed_;
    unansweredInARow_ = attempt.Unanswered() ? unansweredInARow_ + 1 : 0;
    if (!reason_) {
        reason_ = attempt;
    }
    if (stop_ == Stop::None) {
        if (attempt.result == Result::SaveFailed && attempt.save.FolderFailed()) {
            stop_ = Stop::FolderFailed;
        } else if (unansweredInARow_ >= kUnansweredPhotosToStop) {
            stop_ = Stop::NothingAnswers;
        }
        if (stop_ != Stop::None) {
            reason_ = attempt;
        }
    }
    return stop_ == Stop::None;
}

}  // namespace miyoutong
