/*
 * Turns a gender selection and a member ID from the result list into the GBK name of its photo,
 * and that name into a UTF-8 file system path. PhotoRelativeName picks the folder, and
 * PhotoRelativeNameIn refuses any ID that IsSafeMemberId rejects. PhotoPath then converts the
 * name, so an unknown index or an unsafe ID yields no name at all.
 */
#include "photos/photo_file_name.h"

#include "common/program_directory.h"
#include "controls/controls.h"
#include "text/gbk.h"
#include "text/text.h"

namespace miyoutong {

namespace {

constexpr std::size_t kMaxMemberIdBytes = 200;
constexpr std::string_view kForbiddenAscii = "/\\:*?\"<>|";

// True when every byte is printable ASCII or part of a well-formed double-byte GBK character.
bool IsPrintableGbk(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (IsGbkLeadByte(byte)) {
            // A lead byte in the last place has no trail byte, so text that ends mid-character is
            // refused.
            if (i + 1 >= text.size()) {
                return false;
            }
            // A lead byte consumes the next byte too, so its trail is checked here and never as a
            // single byte.
            const auto trail = static_cast<unsigned char>(text[++i]);
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
                return false;
            }
        } else if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> PhotoFolder(int genderIndex) {
    switch (genderIndex) {
        case kGenderIndexMen:
            return "m";
        case kGenderIndexWomen:
            return "f";
        default:
            return std::nullopt;
    }
}

bool IsSafeMemberId(std::string_view memberId) {
    if (memberId.empty() || memberId.size() > kMaxMemberIdBytes || !IsPrintableGbk(memberId)) {
        return false;
    }
    if (FindText(memberId, "..") > 0) {
        return false;
    }
    for (char c : kForbiddenAscii) {
        if (FindText(memberId, std::string_view(&c, 1)) > 0) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> PhotoRelativeNameIn(std::string_view folder, std::string_view memberId) {
    if (!IsSafeMemberId(memberId)) {
        return std::nullopt;
    }
    // With folder "m" and ID "abc123" this gives "m", the separator, then "abc123.jpg"; the ID is
    // used unchanged.
    return std::string(folder) + kPathSeparator + std::string(memberId) + ".jpg";
}

std::optional<std::string> PhotoRelativeName(int genderIndex, std::string_view memberId) {
    const auto folder = PhotoFolder(genderIndex);
    if (!folder) {
        return std::nullopt;
    }
    return PhotoRelativeNameIn(*folder, memberId);
}

std::string PhotoPath(std::string_view programDirectory, std::string_view relativeName) {
    // Names in the list are GBK; the file system speaks UTF-8.
    return JoinPath(programDirectory, GbkToUtf8(relativeName));
}

}  // namespace miyoutong
