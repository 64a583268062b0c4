#pragma once

#include <array>
#include <string_view>

namespace miyoutong {

// One member entry of a result page: the photo tag, the paragraph with the member ID, age and
// region, and the integrity paragraph. Groups, counted from 0: photo URL, nickname, photo class,
// member ID, age, region, integrity class, integrity value.
inline constexpr std::string_view kMemberEntryPattern =
    R"re(img\ssrc="(.*?)"\salt="(.*?)"\sclass="(.*?)"\s\/\>\s+\<p>\s+\<span\sid="lastlogindesc_(.*?)"\>(.*?)，(.*?)\<\/span\>\<\/p\>\s+\<p\>\<span\sclass='integrity\sclearfix'\>\<span\sclass='fLefts'\>诚信值：\<\/span\>\<em\sclass='(.*?)'\>\<span\>(.*?)\<\/span\>\<\/em\>\<\/span\>\<\/p\>)re";

inline constexpr int kMemberEntryGroupCount = 8;

// Result list columns 1 to 6 (member ID, nickname, age, region, integrity value, photo URL) and
// the group each one takes.
inline constexpr std::array<int, 6> kColumnGroups = {3, 1, 4, 5, 7, 0};

}  // namespace miyoutong
