#pragma once

#include "common/stop_flag.h"
#include "controls/control_surface.h"
#include "web/fetch.h"

namespace miyoutong {

// Saves the photo of every row of the result list into m/ or f/ beside the program, marks each
// row, tells the user how it went (saved, failed, the folder and the reason) and releases the
// option lock. Runs on the search worker. A photo is saved only when its fetch gave a 2xx status
// with a whole body (not cut short by a reset, a stall or a limit) that is a whole picture, and
// only under a safe member ID; other rows are marked "下载失败" and keep their path column empty,
// and an existing file of that name is left untouched. The download ends early, the rows after
// keeping their state, when the folder cannot be made or written or when several photos in a
// row get no answer (PhotoTally). When `stop` is set the download ends at once, silently.
void DownloadPhotos(ControlSurface& controls, const StopFlag& stop = NeverStop(),
                    const FetchLimits& limits = {});

}  // namespace miyoutong
