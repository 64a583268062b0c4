#pragma once

#include <cstdint>
#include <string>

#include "common/stop_flag.h"
#include "controls/control_surface.h"
#include "text/bytes.h"

namespace miyoutong {

// The member info text for the five values: "会员ID：<id>\r\n\r\n昵  称：..." with nothing after
// the last value.
std::string MemberInfoText(const std::string& memberId, const std::string& nickname,
                           const std::string& age, const std::string& region,
                           const std::string& integrity);

// "http://<profile host>/profile/getmemberdata.jsps?memberid=<id>".
std::string ProfileUrl(const std::string& profileHost, const std::string& memberId);

// The preview of the selected member and the profile page, on the UI thread.
class MemberPreview {
public:
    MemberPreview(ControlSurface& controls, std::string profileHost, Bytes placeholder,
                  const StopFlag& stop = NeverStop());

    // Shows the selected row's details, and its photo from the saved file or from the network
    // behind the placeholder. A photo that arrives after a later preview has started is
    // dropped, so the picture always belongs to the member the label shows; one that arrives
    // after the list was cleared is dropped too, and the placeholder goes with it.
    void ShowMember();

    // The result list has been emptied (a new search): a photo still on its way belongs to a row
    // that is gone, and a row now at its index is another member.
    void ListCleared();

    // Opens the selected member's profile page in the browser.
    void OpenMemberProfile();

private:
    // Which preview started last, and how often the list has been cleared: a preview that
    // handles events compares them with the values it began with.
    struct Moment {
        std::uint64_t preview = 0;
        std::uint64_t clearing = 0;
    };

    bool Superseded(const Moment& start) const;
    Bytes FetchPhoto(const std::string& url, const Moment& start);

    ControlSurface& controls_;
    std::string profileHost_;
    Bytes placeholder_;
    const StopFlag& stop_;
    Moment latest_;
};

}  // namespace miyoutong
