#include "photos/photo_tally.h"

namespace miyoutong {

using Result = PhotoAttempt::Result;

bool PhotoTally::Count(const PhotoAttempt& attempt) {
    if (attempt.result == Result::NotRun || stop_ != Stop::None) {
        return stop_ == Stop::None;
    }
    ++attempted_;
    saved_ += attempt.result == Result::Saved;
    kept_ += attempt.result == Result::Kept;
    if (!attempt.Failed()) {
        unansweredInARow_ = 0;
        return true;
    }
    ++failed_;
    unansweredInARow_ = attempt.Unanswered() ? unansweredInARow_ + 1 : 0;
    if (attempt.result == Result::SaveFailed && attempt.save.FolderFailed()) {
        stop_ = Stop::FolderFailed;
    } else if (unansweredInARow_ >= kUnansweredPhotosToStop) {
        stop_ = Stop::NothingAnswers;
    }
    if (!reason_ || stop_ != Stop::None) {
        reason_ = attempt;
    }
    return stop_ == Stop::None;
}

}  // namespace miyoutong
