#include "photos/photo_download.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/option_lock.h"
#include "photos/photo_answer.h"
#include "photos/photo_file_name.h"
#include "photos/photo_store.h"
#include "text/gbk.h"
#include "web/fetch.h"

namespace miyoutong {

namespace {

// What the download needs of a row.
struct RowPhoto {
    std::optional<std::string> relativeName;  // nothing for an unsafe member ID
    std::string url;
};

// The list and the options stay locked while the download runs, so what it needs of the window
// is read once, in one hand-off.
std::vector<RowPhoto> ReadRows(ControlSurface& controls) {
    std::vector<RowPhoto> photos;
    controls.ReadTogether([&photos](ControlSurface& window) {
        const int gender = window.ComboSelection(Control::组合框_性别);
        const int rows = window.RowCount();
        photos.reserve(static_cast<std::size_t>(std::max(rows, 0)));
        for (int row = 0; row < rows; ++row) {
            RowPhoto& photo = photos.emplace_back();
            photo.relativeName = PhotoRelativeName(gender, window.CellText(row, kColumnMemberId));
            if (photo.relativeName) {
                photo.url = window.CellText(row, kColumnPhotoUrl);
            }
        }
    });
    return photos;
}

// The marks of a row whose photo is done, under the name it was saved as (none when it was not).
WriteBatch RowMarks(int row, const std::optional<std::string>& savedName) {
    WriteBatch marks;
    if (savedName) {
        marks.SetCellText(row, kColumnSavedPath, *savedName);
        marks.SetCellText(row, kColumnDownloadState, Gbk("下载完成"));
    } else {
        marks.SetCellText(row, kColumnDownloadState, Gbk("下载失败"));
    }
    return marks;
}

// Fetches and saves one row's photo; true when the file now holds it.
bool DownloadRowPhoto(const RowPhoto& photo, const std::string& programDirectory,
                      const StopFlag& stop) {
    if (!photo.relativeName) {
        return false;
    }
    long status = 0;
    bool complete = false;
    FetchOptions options;
    options.statusCode = &status;
    options.complete = &complete;
    options.shouldAbort = [&stop] { return stop.load(); };
    const Bytes bytes = FetchBytes(photo.url, options);
    // A photo cut short (reset, stall, time bound) is no photo: it must not replace a whole one.
    if (stop || !complete || PhotoAnswerFault(status, bytes)) {
        return false;
    }
    return SaveFileAtomically(PhotoPath(programDirectory, *photo.relativeName), bytes);
}

}  // namespace

void DownloadPhotos(ControlSurface& controls, const StopFlag& stop) {
    const std::vector<RowPhoto> photos = ReadRows(controls);
    const std::string programDirectory = controls.ProgramDirectory();
    for (std::size_t row = 0; row < photos.size() && !stop; ++row) {
        const RowPhoto& photo = photos[row];
        const bool saved = DownloadRowPhoto(photo, programDirectory, stop);
        if (stop) {
            return;  // this photo's row stays as it was
        }
        // The marks go to the window and the next photo's request goes out at once.
        controls.Post(RowMarks(static_cast<int>(row), saved ? photo.relativeName : std::nullopt));
        controls.HandlePendingEvents();
    }
    if (stop) {
        return;
    }
    controls.ShowMessage(Gbk("相片下载完成"), kMessageIconInformation, Gbk("提示"));
    SetOptionsLocked(controls, false);
}

}  // namespace miyoutong
