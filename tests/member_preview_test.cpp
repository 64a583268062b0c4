/*
 * Drives MemberPreview against an in-memory control surface, a temporary program directory and a
 * local HTTP server that answers /photo/<name>.jpg with "NET-<name>". Each test fills grid rows
 * through AddRow, may select one, calls ShowMember and then checks the label caption, the picture
 * bytes and the server's hit counts. The surface's pending-events hook runs whenever the preview
 * lets events be handled while it waits. Through that hook the tests see the placeholder and call
 * ShowMember or ListCleared again in the middle of a fetch. Saved photo paths are read relative to
 * the program directory set in SetUp.
 */
#include "photos/member_preview.h"

#include <gtest/gtest.h>

#include <fstream>

#include "controls/memory_control_surface.h"
#include "support/http_test_server.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::HttpTestServer;
using testing_support::TempDirectory;

// Handed to the preview; tests compare the picture with it while a fetch is pending.
const Bytes kPlaceholder = {'G', 'I', 'F', '8', '9', 'a'};

class MemberPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The captured word becomes the reply body, so "/photo/p42.jpg" answers "NET-p42", and the
        // "NET-" prefix tells a fetched photo from a "FILE-" one read from disk.
        server_.server().Get(R"(/photo/(\w+)\.jpg)", [](const httplib::Request& request,
                                                        httplib::Response& response) {
            response.set_content("NET-" + request.matches[1].str(), "image/jpeg");
        });
        // Started before any row asks for server_.Url, so every photo address points at a live
        // server.
        server_.Start();
        // Saved paths such as "m/7.jpg" are resolved under this directory.
        controls_.SetProgramDirectory(dir_.str());
    }

    // Appends a row at the end and returns its index; an empty saved path marks a photo that has
    // not been saved.
    int AddRow(const std::string& id, const std::string& photoPath, const std::string& saved = "") {
        const int row = controls_.RowCount();
        controls_.InsertRow(row, std::to_string(row));
        // The five cells are id, nickname, age, region and integrity; they are read as
        // cells[column - 1], so the loop stays in bounds only while kColumnMemberId is 1 and
        // kColumnIntegrity is 5.
        const std::string cells[] = {id, Gbk("小") + id, "25", Gbk("北京"), "80"};
        for (int column = kColumnMemberId; column <= kColumnIntegrity; ++column) {
            controls_.SetCellText(row, column, cells[column - 1]);
        }
        controls_.SetCellText(row, kColumnPhotoUrl, server_.Url(photoPath));
        controls_.SetCellText(row, kColumnSavedPath, saved);
        return row;
    }

    HttpTestServer server_;
    TempDirectory dir_;
    MemoryControlSurface controls_;
    // Declared after controls_ so the surface exists when the preview is built; the profile host
    // here is the one expected in the addresses opened by ProfilePageOfTheSelectedMember.
    MemberPreview preview_{controls_, "profile.invalid:81", kPlaceholder};
};

TEST_F(MemberPreviewTest, InfoTextWithEmptyValuesIsTheStartCaption) {
    EXPECT_EQ(MemberInfoText("", "", "", "", ""),
              Gbk("会员ID：\r\n\r\n昵  称：\r\n\r\n年  龄：\r\n\r\n地  区：\r\n\r\n诚信值："));
}

TEST_F(MemberPreviewTest, NoSelectionShowsEmptyValuesAndAnEmptyPicture) {
    // The row is added but never selected.
    AddRow("1", "/photo/a.jpg");
    preview_.ShowMember();
    EXPECT_EQ(controls_.Caption(Control::标签10), MemberInfoText("", "", "", "", ""));
    EXPECT_TRUE(controls_.Picture().empty());
    // With nothing selected no photo is requested at all.
    EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(MemberPreviewTest, UnsavedPhotoIsFetchedBehindThePlaceholder) {
    controls_.SelectRow(AddRow("42", "/photo/p42.jpg"));
    std::vector<Bytes> picturesWhileWaiting;
    std::vector<std::string> captionsWhileWaiting;
    controls_.SetPendingEventsHook([&] {
        picturesWhileWaiting.push_back(controls_.Picture());
        captionsWhileWaiting.push_back(controls_.Caption(Control::标签10));
    });
    preview_.ShowMember();
    // The hook must have run at least once, or the checks on the first call would read an empty
    // vector.
    ASSERT_FALSE(picturesWhileWaiting.empty());
    // On the first hook call the placeholder is already drawn and the caption already filled,
    // before the photo arrives.
    EXPECT_EQ(picturesWhileWaiting.front(), kPlaceholder);
    EXPECT_EQ(captionsWhileWaiting.front(),
              MemberInfoText("42", Gbk("小42"), "25", Gbk("北京"), "80"));
    // After waiting, the network reply replaces the placeholder.
    EXPECT_EQ(controls_.Picture(), ToBytes("NET-p42"));
    EXPECT_EQ(server_.Hits("/photo/p42.jpg"), 1);
}

TEST_F(MemberPreviewTest, SavedPhotoIsReadFromItsFileWithoutARequest) {
    std::filesystem::create_directories(dir_.path() / "m");
    // The file's content marks the picture as read from disk.
    std::ofstream(dir_.path() / "m" / "7.jpg") << "FILE-7";
    controls_.SelectRow(AddRow("7", "/photo/p7.jpg", "m/7.jpg"));
    preview_.ShowMember();
    EXPECT_EQ(controls_.Picture(), ToBytes("FILE-7"));
    EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(MemberPreviewTest, MissingSavedFileEmptiesThePictureAndFetchesNothing) {
    // A prior picture is set so that emptying it is visible; m/8.jpg is never created.
    controls_.SetPicture(ToBytes("previous"));
    controls_.SelectRow(AddRow("8", "/photo/p8.jpg", "m/8.jpg"));
    preview_.ShowMember();
    EXPECT_TRUE(controls_.Picture().empty());
    EXPECT_EQ(server_.TotalHits(), 0);
}

TEST_F(MemberPreviewTest, PhotoOfARowNoLongerSelectedIsDropped) {
    AddRow("1", "/photo/first.jpg");
    std::filesystem::create_directories(dir_.path() / "m");
    std::ofstream(dir_.path() / "m" / "2.jpg") << "FILE-2";
    // Row 0 has only a network photo, row 1 a saved file.
    AddRow("2", "/photo/second.jpg", "m/2.jpg");
    // The user picks row 1 while row 0's preview lets events be handled: right after the
    // placeholder is drawn (call 1), or while row 0's photo is on its way (call 2).
    for (int pickAtCall : {1, 2}) {
        SCOPED_TRACE(pickAtCall);
        controls_.SelectRow(0);
        int calls = 0;
        controls_.SetPendingEventsHook([&] {
            if (++calls == pickAtCall) {
                controls_.SelectRow(1);
                // The nested ShowMember shows row 1; the outer one for row 0 must then leave that
                // picture and caption alone.
                preview_.ShowMember();
            }
        });
        preview_.ShowMember();
        EXPECT_EQ(controls_.Picture(), ToBytes("FILE-2"));
        EXPECT_EQ(controls_.Caption(Control::标签10),
                  MemberInfoText("2", Gbk("小2"), "25", Gbk("北京"), "80"));
        // Zero hits show row 1's photo came from its saved file and the outer call did not fetch
        // it.
        EXPECT_EQ(server_.Hits("/photo/second.jpg"), 0);
    }
}

// A new search clears the list while a photo is on its way, right after the placeholder is
// drawn (call 1) or during the fetch (call 2): the label keeps the member it shows, the photo
// is dropped and the placeholder does not stay.
TEST_F(MemberPreviewTest, ListClearedDuringTheFetchDropsThePhotoAndThePlaceholder) {
    for (int clearAtCall : {1, 2}) {
        SCOPED_TRACE(clearAtCall);
        // Each round starts from an empty list, so row indexes restart at 0.
        controls_.DeleteAllRows();
        preview_.ListCleared();
        controls_.SelectRow(AddRow("1", "/photo/first.jpg"));
        int calls = 0;
        controls_.SetPendingEventsHook([&] {
            if (++calls == clearAtCall) {
                controls_.DeleteAllRows();
                preview_.ListCleared();
            }
        });
        preview_.ShowMember();
        // Drops the hook, whose lambda refers to this round's calls, before that variable goes out
        // of scope.
        controls_.SetPendingEventsHook({});
        // Neither the late photo nor the placeholder is left in the picture.
        EXPECT_EQ(controls_.Picture(), Bytes{});
        EXPECT_EQ(controls_.Caption(Control::标签10),
                  MemberInfoText("1", Gbk("小1"), "25", Gbk("北京"), "80"));
    }
}

// The list is cleared during row 0's fetch and the user picks row 0 of the new list: the new
// member's photo stays, whichever way it comes, and the old one never replaces it.
TEST_F(MemberPreviewTest, SameIndexInANewListKeepsTheNewMembersPhoto) {
    std::filesystem::create_directories(dir_.path() / "m");
    std::ofstream(dir_.path() / "m" / "9.jpg") << "FILE-9";
    // "" makes the new member's photo come from the server, "m/9.jpg" from its saved file.
    for (const std::string saved : {"", "m/9.jpg"}) {
        SCOPED_TRACE(saved);
        controls_.DeleteAllRows();
        preview_.ListCleared();
        controls_.SelectRow(AddRow("1", "/photo/old.jpg"));
        int calls = 0;
        controls_.SetPendingEventsHook([&] {
            // Call 2 falls while the old member's photo is being fetched.
            if (++calls == 2) {
                controls_.DeleteAllRows();
                preview_.ListCleared();
                controls_.SelectRow(AddRow("9", "/photo/new.jpg", saved));
                preview_.ShowMember();
            }
        });
        preview_.ShowMember();
        controls_.SetPendingEventsHook({});
        // The nested call's picture wins; "NET-old" would mean the stale fetch overwrote it.
        EXPECT_EQ(controls_.Picture(), ToBytes(saved.empty() ? "NET-new" : "FILE-9"));
        EXPECT_EQ(controls_.Caption(Control::标签10),
                  MemberInfoText("9", Gbk("小9"), "25", Gbk("北京"), "80"));
    }
}

TEST_F(MemberPreviewTest, ProfilePageOfTheSelectedMember) {
    AddRow("3301", "/photo/a.jpg");
    // Called before any row is selected, so the address ends in an empty memberid.
    preview_.OpenMemberProfile();
    controls_.SelectRow(0);
    preview_.OpenMemberProfile();
    EXPECT_EQ(controls_.OpenedAddresses(),
              (std::vector<std::string>{
                  "http://profile.invalid:81/profile/getmemberdata.jsps?memberid=",
                  "http://profile.invalid:81/profile/getmemberdata.jsps?memberid=3301"}));
}

}  // namespace
}  // namespace miyoutong
