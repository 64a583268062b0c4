#include "photos/photo_download.h"

#include <optional>
#include <string>
#include <utility>

#include "common/gbk.h"
#include "common/option_lock.h"
#include "photos/photo_file_name.h"
#include "photos/photo_store.h"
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

void MarkRow(ControlSurface& window, int row, const std::string* savedName) {
    if (savedName != nullptr) {
        window.SetCellText(row, kColumnSavedPath, *savedName);
        window.SetCellText(row, kColumnDownloadState, Gbk("下载完成"));
    } else {
        window.SetCellText(row, kColumnDownloadState, Gbk("下载失败"));
    }
}

// Fetches and saves one row's photo; true when the file now holds it.
bool DownloadRowPhoto(ControlSurface& controls, const RowPhoto& photo, const StopFlag& stop) {
    long status = 0;
    bool complete = false;
    FetchOptions options = CancellableFetchOptions(controls, stop);
    options.statusCode = &status;
    options.complete = &complete;
    const Bytes bytes = FetchBytes(photo.url, options);
    // A photo cut short (reset, stall, time bound) is no photo: it must not replace a whole one.
    if (stop || !complete || !IsSuccess(status) || bytes.empty()) {
        return false;
    }
    return SaveFileAtomically(PhotoPath(controls.ProgramDirectory(), *photo.relativeName), bytes);
}

}  // namespace

void DownloadPhotos(ControlSurface& controls, const StopFlag& stop) {
    // One hand-off to the window a photo: a row's marks travel with the reading of the next row.
    int rowCount = 0;
    RowPhoto next;
    controls.RunBatch([&](ControlSurface& window) {
        rowCount = window.RowCount();
        if (rowCount > 0) {
            next = ReadRow(window, 0);
        }
    });
    for (int row = 0; row < rowCount; ++row) {
        if (stop) {
            return;
        }
        const RowPhoto photo = std::exchange(next, RowPhoto{});
        const bool saved = photo.relativeName && DownloadRowPhoto(controls, photo, stop);
        if (stop) {
            return;
        }
        controls.RunBatch([&](ControlSurface& window) {
            MarkRow(window, row, saved ? &*photo.relativeName : nullptr);
            if (row + 1 < rowCount) {
                next = ReadRow(window, row + 1);
            }
        });
        controls.HandlePendingEvents();
    }
    if (stop) {
        return;
    }
    controls.ShowMessage(Gbk("相片下载完成"), kMessageIconInformation, Gbk("提示"));
    SetOptionsLocked(controls, false);
}

}  // namespace miyoutong
