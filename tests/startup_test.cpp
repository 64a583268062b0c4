/*
 * Tests OnMainWindowCreated against a recording MemoryControlSurface whose program folder is a
 * temporary one holding or lacking data.db, with the StartupSteps seams standing in for the skin,
 * the regex and the download page. A usable database gives ShowWindow with the six lists filled in
 * order and each list's first item selected. An unusable one gives exactly one message, the
 * download page opened only on OK, EndProgram and no list filled. A failing regex gives one
 * message and ShowWindow with the lists left empty, and an unusable skin gives FatalError.
 */
#include "app/startup/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "controls/memory_control_surface.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::TempDirectory;

const char kDatabaseFailure[] =
    "获取地区数据库失败，请重新下载本程序！\r\n是否重新下载本程序，点击确定进入下载网址！";

// Remembers which list each item went to, in order.
class RecordingSurface : public MemoryControlSurface {
public:
    // A list is appended only when it differs from the last one recorded, so each run of items is
    // kept once: filling A, then B, then A again records A, B, A.
    void ComboAddItem(Control list, const std::string& text, int value) override {
        if (order.empty() || order.back() != list) {
            order.push_back(list);
        }
        MemoryControlSurface::ComboAddItem(list, text, value);
    }
    std::vector<Control> order;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        controls_.SetProgramDirectory(dir_.str());
        // A host under .invalid never resolves; the tests only compare it with the addresses the
        // surface was asked to open.
        steps_.downloadPage = "http://download.invalid/";
        // By default the skin step reports Absent without touching the folder, so tests that are
        // not about the skin go on past it.
        steps_.applySkin = [](const std::string&) { return SkinResult::Absent; };
    }

    void ShipDatabase(const std::string& fixture) {
        // copy_file throws when data.db already exists, so a test ships a database at most once
        // into its own dir_.
        std::filesystem::copy_file(fixture, dir_.path() / "data.db");
    }

    StartupOutcome Start() { return OnMainWindowCreated(controls_, regions_, regex_, steps_); }

    TempDirectory dir_;
    RecordingSurface controls_;
    RegionCatalogue regions_;
    RegexHolder regex_;
    StartupSteps steps_;
};

TEST_F(StartupTest, NormalStartFillsTheListsInOrder) {
    ShipDatabase(MIYOUTONG_REGION_DATABASE);
    EXPECT_EQ(Start(), StartupOutcome::ShowWindow);
    EXPECT_TRUE(controls_.Messages().empty());
    EXPECT_FALSE(regex_.Empty());
    // Ages first, then the two region lists, then heights.
    const auto first = [&](Control list) {
        // The index of the list's first run in order; a list never filled gives order.size(),
        // which sorts after every filled list.
        return std::find(controls_.order.begin(), controls_.order.end(), list) -
               controls_.order.begin();
    };
    EXPECT_LT(first(Control::组合框_结束年龄), first(Control::组合框_起始地区));
    EXPECT_LT(first(Control::组合框_结束地区), first(Control::组合框_起始身高));
    EXPECT_EQ(controls_.ComboItemCount(Control::组合框_起始地区), 36);
    EXPECT_EQ(controls_.ComboItemText(Control::组合框_起始地区, 1), Gbk("北京"));
    EXPECT_EQ(controls_.ComboItemCount(Control::组合框_结束地区), 1);
    for (Control list :
         {Control::组合框_起始年龄, Control::组合框_结束年龄, Control::组合框_起始地区,
          Control::组合框_结束地区, Control::组合框_起始身高, Control::组合框_结束身高}) {
        EXPECT_EQ(controls_.ComboSelection(list), 0) << ControlName(list);
    }
}

TEST_F(StartupTest, UnusableDatabaseOffersTheDownloadPageAndEnds) {
    struct Case {
        const char* name;
        std::string fixture;  // empty: no data.db at all
        int answer;
        bool opensPage;
        const char* reason;  // the line below the system's text
    };
    const std::string fixtures = MIYOUTONG_FIXTURES_DIR "/regions/";
    const char* const kWrongPassword = "its database password is not the one this program uses";
    const Case cases[] = {
        {"missing, OK", "", kMessageResultOk, true, "there is no such file"},
        {"missing, Cancel", "", kMessageResultCancel, false, "there is no such file"},
        {"wrong password, OK", fixtures + "wrong-password.db", kMessageResultOk, true,
         kWrongPassword},
        {"no password, Cancel", fixtures + "no-password.db", kMessageResultCancel, false,
         kWrongPassword},
        {"not a database", fixtures + "not-a-database.db", kMessageResultOk, true,
         "it is not an Access database"},
        {"damaged", fixtures + "hostile-memory.db", kMessageResultCancel, false,
         "table 'workcitycity': table definition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        RecordingSurface controls;
        controls.SetProgramDirectory(dir.str());
        // An empty fixture leaves the folder without data.db, which makes the two "missing" cases.
        if (!c.fixture.empty()) {
            std::filesystem::copy_file(c.fixture, dir.path() / "data.db");
        }
        // The queued answer is what the surface returns for the one message box; with OK the page
        // is expected to open, with Cancel not.
        controls.QueueMessageResult(c.answer);
        RegionCatalogue regions;
        RegexHolder regex;
        // Each case has a fresh folder, surface, catalogue and holder and shares only steps_, so
        // nothing filled or created in one case carries into the next.
        EXPECT_EQ(OnMainWindowCreated(controls, regions, regex, steps_),
                  StartupOutcome::EndProgram);
        const auto messages = controls.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // The system's text whole, then the reason on a line of its own.
        const std::string text = Gbk(kDatabaseFailure) + "\r\n\r\ndata.db: " + c.reason;
        // The text is compared by its head only: the reason may go on after it, but with no
        // further line break.
        EXPECT_EQ(messages[0].text.substr(0, text.size()), text);
        EXPECT_EQ(messages[0].text.find('\n', text.size()), std::string::npos);
        EXPECT_EQ(messages[0].flags, 65);
        EXPECT_EQ(messages[0].caption, Gbk("提示"));
        EXPECT_EQ(controls.OpenedAddresses(),
                  c.opensPage ? std::vector<std::string>{"http://download.invalid/"}
                              : std::vector<std::string>{});
        EXPECT_TRUE(controls.order.empty()) << "no list is filled";
        EXPECT_TRUE(regex.Empty());
    }
}

TEST_F(StartupTest, RegexFailureLeavesTheFilledListsEmpty) {
    ShipDatabase(MIYOUTONG_REGION_DATABASE);
    // The seam makes the holder's own creation fail.
    steps_.createRegex = [](RegexHolder& regex) { return regex.Create("(unclosed"); };
    EXPECT_EQ(Start(), StartupOutcome::ShowWindow);
    EXPECT_TRUE(regex_.Empty());
    const auto messages = controls_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, Gbk("正则表达式创建失败！"));
    EXPECT_EQ(messages[0].flags, 0);
    EXPECT_EQ(messages[0].caption, Gbk("信息："));
    EXPECT_TRUE(controls_.order.empty());
    EXPECT_EQ(controls_.ComboItemValue(Control::组合框_起始年龄,
                                       controls_.ComboSelection(Control::组合框_起始年龄)),
              -1);
}

TEST_F(StartupTest, SkinSteps) {
    ShipDatabase(MIYOUTONG_REGION_DATABASE);
    std::vector<std::string> skinDirectories;
    steps_.applySkin = [&](const std::string& directory) {
        skinDirectories.push_back(directory);
        return SkinResult::Applied;
    };
    EXPECT_EQ(Start(), StartupOutcome::ShowWindow);
    // The skin step ran exactly once, with the program folder.
    EXPECT_EQ(skinDirectories, std::vector<std::string>{dir_.str()});

    // A second start in a fresh folder, with the skin step now reporting Unusable: startup must
    // end with FatalError, show one message naming the entry, and leave the regex holder empty.
    TempDirectory other;
    std::filesystem::copy_file(MIYOUTONG_REGION_DATABASE, other.path() / "data.db");
    RecordingSurface controls;
    controls.SetProgramDirectory(other.str());
    steps_.applySkin = [](const std::string&) { return SkinResult::Unusable; };
    RegionCatalogue regions;
    RegexHolder regex;
    EXPECT_EQ(OnMainWindowCreated(controls, regions, regex, steps_), StartupOutcome::FatalError);
    ASSERT_EQ(controls.Messages().size(), 1u);
    EXPECT_NE(controls.Messages()[0].text.find("SkinH_AttachRes"), std::string::npos);
    EXPECT_TRUE(regex.Empty());
}

}  // namespace
}  // namespace miyoutong
