/*
 * Checks the photo file-name rules. The gender index chooses "m" for 1, "f" for 2, and no name for
 * any other index. An id gets a name only when IsSafeMemberId accepts it. The relative name, held
 * in GBK, becomes a UTF-8 path on disk.
 */
#include "photos/photo_file_name.h"

#include <gtest/gtest.h>

#include "support/shown_path.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::ShownPath;

TEST(PhotoFileName, FolderFollowsTheGenderIndex) {
    EXPECT_EQ(PhotoRelativeName(1, "123"), ShownPath("m/123.jpg"));
    EXPECT_EQ(PhotoRelativeName(2, "123"), ShownPath("f/123.jpg"));
    EXPECT_EQ(PhotoRelativeName(0, "123"), std::nullopt);
    EXPECT_EQ(PhotoRelativeName(3, "123"), std::nullopt);
}

TEST(PhotoFileName, OnlyPlainNamesAreSafe) {
    struct Case {
        std::string id;
        bool safe;
    };
    // Accepted ids are plain names of up to 200 bytes, including valid GBK. Rejected ids hold
    // "..", separators, control bytes, any of :*?"<>|, or GBK that is invalid or cut short.
    const Case cases[] = {
        {"123456", true},
        {"abc_DEF-9", true},
        {"CON", true},  // only reserved on another platform; harmless here
        {Gbk("会员一"), true},
        {"a.b", true},
        {"", false},
        {"..", false},
        {"../../x", false},
        {"..\\x", false},
        {"a/b", false},
        {"a\\b", false},
        {"x..y", false},
        {std::string("a\0b", 3), false},
        {"a\nb", false},
        {"a\tb", false},
        {"a\x7F", false},
        {"a:b", false},
        {"a*b", false},
        {"a?b", false},
        {"a\"b", false},
        {"a<b>", false},
        {"a|b", false},
        {std::string(200, '7'), true},
        {std::string(201, '7'), false},
        {std::string(300, '7'), false},
        {"\xFF", false},      // not GBK
        {"\xB0", false},      // lone lead byte
        {"\xB0\x7F", false},  // bad trail byte
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeMemberId(c.id), c.safe) << "id=" << c.id;
        // PhotoRelativeName must reject exactly the ids that IsSafeMemberId rejects.
        EXPECT_EQ(PhotoRelativeName(1, c.id).has_value(), c.safe) << "id=" << c.id;
    }
}

TEST(PhotoFileName, PathsAreUtf8OnDisk) {
    EXPECT_EQ(PhotoPath("/opt/p", ShownPath("m/1.jpg")), "/opt/p" + ShownPath("/m/1.jpg"));
    // The GBK name "会员" inside the relative path comes out in UTF-8 in the full path.
    EXPECT_EQ(PhotoPath("/opt/p", ShownPath("f/" + Gbk("会员") + ".jpg")),
              "/opt/p" + ShownPath("/f/会员.jpg"));
}

}  // namespace
}  // namespace miyoutong
