#pragma once

// The photo download of the CLI: the window's rules for each photo (a whole 2xx answer that is
// a whole picture, saved atomically under a safe member ID into m/ or f/), fetched by several
// workers at once. Results are handed back in row order, so rows can be written as soon as all
// before them are done, and each row ends the same whatever the order the fetches finished in.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/stop_flag.h"
#include "photos/photo_attempt.h"
#include "web/fetch.h"

namespace miyoutong::cli {

inline constexpr int kDefaultPhotoJobs = 4;
inline constexpr int kMaxPhotoJobs = 16;

struct PhotoJob {
    std::string memberId;  // GBK, as on the page
    std::string url;
};

struct PhotoResult {
    PhotoAttempt attempt;      // NotRun when the download ended before it
    std::string relativeName;  // "f/<id>.jpg" (GBK) when saved or kept
    std::string savedPath;     // the same below the download folder as given (GBK): it opens
                               // from where the command runs
};

struct PhotoSettings {
    std::string folder;  // "m" or "f": where the photos go below `directory`
    std::string directory;
    int jobs = kDefaultPhotoJobs;
    bool skipExisting = false;  // keep a photo file that is there and holds a whole picture
    FetchLimits limits;
};

// Downloads the photos on `settings.jobs` threads. `done` hears of every job in order, on the
// calling thread; it returns false to end the download (the rest are then NotRun). `waiting` is
// called about ten times a second while the next result is not there. When `stop` is set the
// workers end their fetches at once; the jobs left are NotRun. Fewer threads do the work when
// not all can start; when none can, `done` hears of no job and the reason is returned. A member
// listed on several rows is fetched once, for its first row; the later rows take that result.
std::optional<std::string> DownloadPhotosInParallel(
    const std::vector<PhotoJob>& jobs, const PhotoSettings& settings, const StopFlag& stop,
    const std::function<bool(std::size_t, const PhotoResult&)>& done,
    const std::function<void()>& waiting);

}  // namespace miyoutong::cli
