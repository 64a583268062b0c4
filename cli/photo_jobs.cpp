#include "cli/photo_jobs.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "images/whole_picture.h"
#include "photos/photo_file_name.h"
#include "photos/photo_store.h"
#include "platform/paths.h"
#include "text/gbk.h"
#include "web/fetch.h"

namespace miyoutong::cli {

namespace {

// A file left by an earlier run is kept only when it holds a whole picture.
bool IsWholePictureFile(const std::string& path) {
    return IsWholePicture(ReadWholeFile(path));
}

// The folder as the user gave it, so that a relative one stays relative to where the command
// runs. Its end is looked at in UTF-8: a GBK character's second byte can be a backslash.
std::string SavedPath(const std::string& directory, const std::string& relativeName) {
    const bool separated =
        directory.empty() || directory.ends_with('/') || directory.ends_with(kPathSeparator);
    const std::string folder = Utf8ToGbk(directory);
    return separated ? folder + relativeName : folder + kPathSeparator + relativeName;
}

PhotoResult FetchOne(const PhotoJob& job, const PhotoSettings& settings,
                     const std::function<bool()>& halted) {
    PhotoResult result;
    const auto relativeName = PhotoRelativeNameIn(settings.folder, job.memberId);
    if (!relativeName) {
        result.attempt.result = PhotoAttempt::Result::UnsafeId;
        return result;
    }
    const std::string path = PhotoPath(settings.directory, *relativeName);
    if (settings.skipExisting && IsWholePictureFile(path)) {
        result.attempt.result = PhotoAttempt::Result::Kept;
    } else {
        result.attempt = FetchAndSavePhoto(job.url, path, settings.limits, halted);
    }
    const PhotoAttempt::Result done = result.attempt.result;
    if (done == PhotoAttempt::Result::Saved || done == PhotoAttempt::Result::Kept) {
        result.relativeName = *relativeName;
        result.savedPath = SavedPath(settings.directory, *relativeName);
    }
    return result;
}

// The job whose fetch each job takes: its own, or for a member listed again, that of the
// member's first row. A member's rows share one file, and two fetches of it at once would write
// it through the same temporary file.
std::vector<std::size_t> FetchedBy(const std::vector<PhotoJob>& jobs) {
    std::vector<std::size_t> fetchedBy(jobs.size());
    std::unordered_map<std::string_view, std::size_t> firstOfMember;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        fetchedBy[i] = firstOfMember.try_emplace(jobs[i].memberId, i).first->second;
    }
    return fetchedBy;
}

}  // namespace

std::optional<std::string> DownloadPhotosInParallel(
    const std::vector<PhotoJob>& jobs, const PhotoSettings& settings, const StopFlag& stop,
    const std::function<bool(std::size_t, const PhotoResult&)>& done,
    const std::function<void()>& waiting) {
    const std::vector<std::size_t> fetchedBy = FetchedBy(jobs);
    std::vector<std::optional<PhotoResult>> results(jobs.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    StopFlag halt{false};  // set when `done` ends the download
    const std::function<bool()> halted = [&] { return stop.load() || halt.load(); };
    std::size_t reported = 0;  // jobs `done` has heard of; guarded by `mutex`
    const std::size_t threadCount =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(settings.jobs, 1)), jobs.size());
    // Workers keep within this many jobs of the last one reported: when `done` ends the download
    // (a folder that takes no photo, a service gone), failures that come at once must not have
    // run through the whole list first.
    const std::size_t ahead = 2 * threadCount;

    const auto work = [&] {
        for (std::size_t i = next++; i < jobs.size() && !halted(); i = next++) {
            if (fetchedBy[i] != i) {
                continue;
            }
            {
                std::unique_lock lock(mutex);
                // Sliced, so that an interrupt (which notifies no one) is seen.
                while (i >= reported + ahead && !halted()) {
                    ready.wait_for(lock, std::chrono::milliseconds(100));
                }
            }
            if (halted()) {
                break;
            }
            PhotoResult result = FetchOne(jobs[i], settings, halted);
            std::lock_guard lock(mutex);
            results[i] = std::move(result);
            ready.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threadCount; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& error) {
            // Out of threads or memory: the workers that did start do the work.
            if (workers.empty()) {
                return error.code().message();
            }
            break;
        }
    }

    // Every job reaches `done` once, in order: while the workers run, as each is there; after
    // the end (stop, or `done` said so), whatever had finished, the rest as NotRun. A member's
    // later rows come after its first, whose result is there by then.
    const auto resultOf = [&](std::size_t job) -> std::optional<PhotoResult>& {
        return results[fetchedBy[job]];
    };
    while (reported < jobs.size() && !halted()) {
        std::unique_lock lock(mutex);
        if (!ready.wait_for(lock, std::chrono::milliseconds(100),
                            [&] { return resultOf(reported).has_value() || halted(); })) {
            lock.unlock();
            if (waiting) {
                waiting();
            }
            continue;
        }
        if (!resultOf(reported)) {
            break;
        }
        const PhotoResult result = *resultOf(reported);
        const std::size_t job = reported;
        lock.unlock();
        const bool goOn = done(job, result);
        lock.lock();
        ++reported;
        halt = halt || !goOn;
        ready.notify_all();
    }
    {
        std::lock_guard lock(mutex);
        halt = true;
        ready.notify_all();
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (; reported < jobs.size(); ++reported) {
        done(reported, resultOf(reported).value_or(PhotoResult{}));
    }
    return std::nullopt;
}

}  // namespace miyoutong::cli
