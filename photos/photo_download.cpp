#include "photos/photo_download.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/program_directory.h"
#include "controls/option_lock.h"
#include "photos/photo_attempt.h"
#include "photos/photo_file_name.h"
#include "photos/photo_report.h"
#include "photos/photo_tally.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

// What the download needs of a row.
struct RowPhoto {
    std::optional<std::string> relativeName;  // nothing for an unsafe member ID
    std::string url;
};

struct DownloadList {
    std::string folder;  // "m" or "f"
    std::vector<RowPhoto> photos;
};

// The list and the options stay locked while the download runs, so what it needs of the window
// is read once, in one hand-off.
DownloadList ReadRows(ControlSurface& controls) {
    DownloadList list;
    controls.ReadTogether([&list](ControlSurface& window) {
        const int gender = window.ComboSelection(Control::组合框_性别);
        list.folder = PhotoFolder(gender).value_or("");
        const int rows = window.RowCount();
        list.photos.reserve(static_cast<std::size_t>(std::max(rows, 0)));
        for (int row = 0; row < rows; ++row) {
            RowPhoto& photo = list.photos.emplace_back();
            photo.relativeName = PhotoRelativeName(gender, window.CellText(row, kColumnMemberId));
            if (photo.relativeName) {
                photo.url = window.CellText(row, kColumnPhotoUrl);
            }
        }
    });
    return list;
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

PhotoAttempt DownloadRowPhoto(const RowPhoto& photo, const std::string& programDirectory,
                              const StopFlag& stop, const FetchLimits& limits) {
    if (!photo.relativeName) {
        PhotoAttempt unsafe;
        unsafe.result = PhotoAttempt::Result::UnsafeId;
        return unsafe;
    }
    return FetchAndSavePhoto(photo.url, PhotoPath(programDirectory, *photo.relativeName), limits,
                             [&stop] { return stop.load(); });
}

}  // namespace

void DownloadPhotos(ControlSurface& controls, const StopFlag& stop, const FetchLimits& limits) {
    const DownloadList list = ReadRows(controls);
    const std::string programDirectory = controls.ProgramDirectory();
    PhotoTally tally;
    for (std::size_t row = 0; row < list.photos.size() && !stop; ++row) {
        const RowPhoto& photo = list.photos[row];
        const PhotoAttempt attempt = DownloadRowPhoto(photo, programDirectory, stop, limits);
        if (stop) {
            return;  // this photo's row stays as it was
        }
        const bool saved = attempt.result == PhotoAttempt::Result::Saved;
        // The marks go to the window and the next photo's request goes out at once.
        controls.Post(RowMarks(static_cast<int>(row), saved ? photo.relativeName : std::nullopt));
        controls.HandlePendingEvents();
        if (!tally.Count(attempt)) {
            break;  // the rows after it keep their state
        }
    }
    if (stop) {
        return;
    }
    const PhotoReport report = MakePhotoReport(tally, static_cast<int>(list.photos.size()),
                                               JoinPath(programDirectory, list.folder));
    controls.ShowMessage(report.text, report.icon, Gbk("提示"));
    SetOptionsLocked(controls, false);
}

}  // namespace miyoutong
