/*
 * Runs one photo download. FetchAndSavePhoto lets the fetch fill a PhotoAttempt through the option
 * pointers, then classifies the result as a fetch failure, a non-photo or a save outcome. The two
 * text functions turn a failed attempt into English or GBK words.
 */
#include "photos/photo_attempt.h"

#include <optional>

#include "photos/photo_answer.h"
#include "text/gbk.h"
#include "web/fault_words.h"

namespace miyoutong {

using Result = PhotoAttempt::Result;

PhotoAttempt FetchAndSavePhoto(const std::string& url, const std::string& path,
                               const FetchLimits& limits, const std::function<bool()>& halted) {
    PhotoAttempt attempt;
    bool complete = false;
    FetchOptions options;
    options.statusCode = &attempt.status;
    options.complete = &complete;
    options.failure = &attempt.fetchFailure;
    options.fault = &attempt.fault;
    options.shouldAbort = halted;
    options.limits = limits;
    const Bytes photo = FetchBytes(url, options);
    // A halt found after the fetch returns a fresh attempt, NotRun, and drops whatever status and
    // fault the fetch recorded.
    if (halted && halted()) {
        return {};
    }
    // A photo cut short (reset, stall, time bound) is no photo: it must not replace a whole one.
    if (!complete) {
        attempt.result = Result::FetchFailed;
        return attempt;
    }
    // Reached only for a complete answer, whose status and body are checked before anything
    // touches the file at path.
    if (const std::optional<std::string> fault = PhotoAnswerFault(attempt.status, photo)) {
        attempt.result = Result::NotAPhoto;
        attempt.answerFault = *fault;
        return attempt;
    }
    attempt.save = SaveFileAtomically(path, photo);
    attempt.result = attempt.save ? Result::Saved : Result::SaveFailed;
    return attempt;
}

std::string AttemptFailureText(const PhotoAttempt& attempt) {
    switch (attempt.result) {
        case Result::UnsafeId:
            return "the member ID is not usable as a file name";
        case Result::FetchFailed:
            return attempt.fetchFailure;
        case Result::NotAPhoto:
            return attempt.answerFault;
        case Result::SaveFailed:
            return SaveFailureText(attempt.save);
        // Saved, Kept and NotRun carry no failure, so their text is empty.
        default:
            return {};
    }
}

std::string AttemptFailureTextGbk(const PhotoAttempt& attempt) {
    switch (attempt.result) {
        case Result::UnsafeId:
            return Gbk("会员ID不能用作文件名");
        case Result::FetchFailed:
            return FetchFailureGbk(attempt.fault, attempt.status, attempt.fetchFailure);
        case Result::NotAPhoto:
            // An error status is worded as a fetch failure with that status rather than as a
            // damaged picture.
            if (attempt.status < 200 || attempt.status >= 300) {
                return FetchFailureGbk(FetchFault::None, attempt.status, {});
            }
            return Gbk("服务器的应答不是一张完整的相片（") + Utf8ToGbk(attempt.answerFault) +
                   Gbk("）");
        case Result::SaveFailed:
            return SaveFailureTextGbk(attempt.save);
        default:
            return {};
    }
}

}  // namespace miyoutong
