#include "photos/member_preview.h"

#include "photos/photo_file_name.h"
#include "photos/photo_store.h"
#include "text/gbk.h"
#include "web/fetch.h"

namespace miyoutong {

std::string MemberInfoText(const std::string& memberId, const std::string& nickname,
                           const std::string& age, const std::string& region,
                           const std::string& integrity) {
    const std::string gap = "\r\n\r\n";
    return Gbk("会员ID：") + memberId + gap + Gbk("昵  称：") + nickname + gap + Gbk("年  龄：") +
           age + gap + Gbk("地  区：") + region + gap + Gbk("诚信值：") + integrity;
}

std::string ProfileUrl(const std::string& profileHost, const std::string& memberId) {
    return "http://" + profileHost + "/profile/getmemberdata.jsps?memberid=" + memberId;
}

MemberPreview::MemberPreview(ControlSurface& controls, std::string profileHost, Bytes placeholder,
                             const StopFlag& stop)
    : controls_(controls),
      profileHost_(std::move(profileHost)),
      placeholder_(std::move(placeholder)),
      stop_(stop) {}

void MemberPreview::ShowMember() {
    const Moment start{++latest_.preview, latest_.clearing};
    // The selection is read afresh for every cell: other handlers may run while events are
    // handled below.
    auto selectedCell = [this](int column) {
        return controls_.CellText(controls_.RowSelection(), column);
    };
    const std::string memberId = selectedCell(kColumnMemberId);
    const std::string nickname = selectedCell(kColumnNickname);
    const std::string age = selectedCell(kColumnAge);
    const std::string region = selectedCell(kColumnRegion);
    const std::string integrity = selectedCell(kColumnIntegrity);
    controls_.SetCaption(Control::标签10,
                         MemberInfoText(memberId, nickname, age, region, integrity));

    if (selectedCell(kColumnSavedPath).empty()) {
        // Until the list is cleared its rows keep their places (a search only appends), so this
        // index names the member the label shows for as long as the photo is wanted.
        const int row = controls_.RowSelection();
        controls_.SetPicture(placeholder_);
        controls_.HandlePendingEvents();
        const Bytes photo = Superseded(start)
                                ? Bytes{}
                                : FetchPhoto(controls_.CellText(row, kColumnPhotoUrl), start);
        // A later preview owns the picture box now; after a clearing of the list nobody does,
        // and the placeholder must not stay.
        if (latest_.preview != start.preview || stop_) {
            return;
        }
        controls_.SetPicture(Superseded(start) ? Bytes{} : photo);
    } else {
        const std::string path =
            PhotoPath(controls_.ProgramDirectory(), selectedCell(kColumnSavedPath));
        controls_.SetPicture(ReadWholeFile(path));
    }
}

void MemberPreview::ListCleared() {
    ++latest_.clearing;
}

bool MemberPreview::Superseded(const Moment& start) const {
    return latest_.preview != start.preview || latest_.clearing != start.clearing;
}

void MemberPreview::OpenMemberProfile() {
    const std::string memberId = controls_.CellText(controls_.RowSelection(), kColumnMemberId);
    controls_.OpenAddress(ProfileUrl(profileHost_, memberId));
}

// The window's events are handled while the photo comes; a fetch whose photo would be dropped
// ends at once.
Bytes MemberPreview::FetchPhoto(const std::string& url, const Moment& start) {
    FetchOptions options;
    options.handlePendingEvents = [this] { controls_.HandlePendingEvents(); };
    options.shouldAbort = [this, start] { return stop_ || Superseded(start); };
    return FetchBytes(url, options);
}

}  // namespace miyoutong
