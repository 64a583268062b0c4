#include "photos/photo_download.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "controls/option_lock.h"
#include "photos/photo_file_name.h"
#include "photos/photo_store.h"
#include "text/gbk.h"
#include "web/cancellable_fetch.h"

namespace miyoutong {

namespace {

bool IsSuccess(long status) {
    return status >= 200 && status < 300;
}

// What the download needs of a row.
struct RowPhoto {
    std::optional<std::string> relativeName;  // nothing for an unsafe member ID
    std::string url;
};

RowPhoto ReadRow(ControlSurface& window, int row) {
    RowPhoto photo;
    photo.relativeName = PhotoRelativeName(window.ComboSelection(Control::组合框_性别),
                                           window.CellText(row, kColumnMemberId));
    if (photo.relativeName) {
        photo.url = window.CellText(row, kColumnPhotoUrl);
    }
    return photo;
}

// A row whose photo is done, and the name it was saved under (nothing when it was not).
struct RowOutcome {
    int row = 0;
    std::optional<std::string> savedName;
};

void MarkRow(ControlSurface& window, const RowOutcome& outcome) {
    if (outcome.savedName) {
        window.SetCellText(outcome.row, kColumnSavedPath, *outcome.savedName);
        window.SetCellText(outcome.row, kColumnDownloadState, Gbk("下载完成"));
    } else {
        window.SetCellText(outcome.row, kColumnDownloadState, Gbk("下载失败"));
    }
}

// Fetches and saves one row's photo; true when the file now holds it. `whileUnderWay` runs once:
// while the fetch is under way, or at once when there is nothing to fetch.
bool DownloadRowPhoto(ControlSurface& controls, const RowPhoto& photo, const StopFlag& stop,
                      const std::function<void()>& whileUnderWay) {
    if (!photo.relativeName) {
        whileUnderWay();
        return false;
    }
    long status = 0;
    bool complete = false;
    FetchOptions options = CancellableFetchOptions(controls, stop);
    options.statusCode = &status;
    options.complete = &complete;
    options.whileUnderWay = whileUnderWay;
    const Bytes bytes = FetchBytes(photo.url, options);
    // A photo cut short (reset, stall, time bound) is no photo: it must not replace a whole one.
    if (stop || !complete || !IsSuccess(status) || bytes.empty()) {
        return false;
    }
    return SaveFileAtomically(PhotoPath(controls.ProgramDirectory(), *photo.relativeName), bytes);
}

}  // namespace

void DownloadPhotos(ControlSurface& controls, const StopFlag& stop) {
    // One hand-off to the window a photo, made while the photo's fetch is under way so that the
    // window's turn overlaps the network's: it marks the row before and reads the row after.
    int rowCount = 0;
    RowPhoto next;
    controls.RunBatch([&](ControlSurface& window) {
        rowCount = window.RowCount();
        if (rowCount > 0) {
            next = ReadRow(window, 0);
        }
    });
    std::optional<RowOutcome> unmarked;  // done before any stop, so it is marked whatever comes
    for (int row = 0; row < rowCount && !stop; ++row) {
        const RowPhoto photo = std::exchange(next, RowPhoto{});
        const auto handOff = [&] {
            controls.RunBatch([&](ControlSurface& window) {
                if (unmarked) {
                    MarkRow(window, *unmarked);
                }
                if (row + 1 < rowCount) {
                    next = ReadRow(window, row + 1);
                }
            });
            unmarked.reset();
        };
        const bool saved = DownloadRowPhoto(controls, photo, stop, handOff);
        if (stop) {
            return;  // this photo's row stays as it was
        }
        unmarked = RowOutcome{row, saved ? photo.relativeName : std::nullopt};
        controls.HandlePendingEvents();
    }
    if (unmarked) {
        controls.RunBatch([&](ControlSurface& window) { MarkRow(window, *unmarked); });
    }
    if (stop) {
        return;
    }
    controls.ShowMessage(Gbk("相片下载完成"), kMessageIconInformation, Gbk("提示"));
    SetOptionsLocked(controls, false);
}

}  // namespace miyoutong
