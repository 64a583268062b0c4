// The region lists built from real region databases, on the in-memory window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/program_directory.h"
#include "controls/memory_control_surface.h"
#include "regions/catalogue/region_catalogue.h"
#include "support/temp_directory.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

namespace fs = std::filesystem;

// kStart names the start-region box, which the catalogue fills once at start-up. kEnd names the
// end-region box, which is refilled on every pick of a start item.
constexpr Control kStart = Control::组合框_起始地区;
constexpr Control kEnd = Control::组合框_结束地区;

using Items = std::vector<std::pair<std::string, int>>;  // UTF-8 text, item value

// Joins the build-time fixtures folder with "/regions/" and the name. It does not check that the
// file exists, so the tests on missing files also use it.
std::string Fixture(const std::string& name) {
    return std::string(MIYOUTONG_FIXTURES_DIR) + "/regions/" + name;
}

// Reads every item of a box in order and turns each GBK text into UTF-8, so tests can compare with
// UTF-8 literals. A box with no items gives an empty vector.
Items ListItems(MemoryControlSurface& controls, Control list) {
    Items items;
    for (int i = 0; i < controls.ComboItemCount(list); ++i) {
        items.emplace_back(GbkToUtf8(controls.ComboItemText(list, i)),
                           controls.ComboItemValue(list, i));
    }
    return items;
}

// A catalogue on the given file with the start list filled, as after start-up.
class Catalogue {
public:
    // The constructor fills the start list even when Open fails and `opened` stays false. The test
    // on a file with the wrong password relies on this to see the list holding only "不限".
    explicit Catalogue(const std::string& path) {
        opened = catalogue.Database().Open(path, std::string(kRegionDatabasePassword));
        catalogue.FillStartRegions(controls);
    }

    // Picks the start item at `index`, as the user does, and returns the end list.
    Items Pick(int index) {
        // The selection comes first because FillEndRegions reads the current start selection. If
        // the fill ran first, it would build the end list of the previous pick.
        controls.ComboSelect(kStart, index);
        catalogue.FillEndRegions(controls);
        return ListItems(controls, kEnd);
    }

    // Adds a start item with the given value and picks it.
    Items PickValue(int value) {
        // The text "x" is never read. Only the value decides which end list is built. The item is
        // appended, so its index is the count minus one. Each call leaves the start list one item
        // longer.
        controls.ComboAddItem(kStart, "x", value);
        return Pick(controls.ComboItemCount(kStart) - 1);
    }

    // Scans the start list for a value and returns the first match. Duplicate values therefore
    // resolve to the lowest index: in edge-ids.db, three items carry 7, and 7 resolves to index 1.
    // An absent value gives -1.
    int IndexOfValue(int value) {
        for (int i = 0; i < controls.ComboItemCount(kStart); ++i) {
            if (controls.ComboItemValue(kStart, i) == value) {
                return i;
            }
        }
        return -1;
    }

    // Holds the result of Database().Open from the constructor. Tests assert it before trusting
    // any list.
    bool opened = false;
    RegionCatalogue catalogue;
    MemoryControlSurface controls;
};

// The shipped database gives 36 start items: "不限" (-1) first, 34 rows whose values equal their
// positions, and "海外" (-2) last. For example, start[22] is 重庆 with value 22.
TEST(RegionCatalogue, StartUpFillsTheStartListInIdOrder) {
    Catalogue c(MIYOUTONG_REGION_DATABASE);
    ASSERT_TRUE(c.opened);
    const Items start = ListItems(c.controls, kStart);
    ASSERT_EQ(start.size(), 36u);
    EXPECT_EQ(start[0], (std::pair<std::string, int>{"不限", -1}));
    EXPECT_EQ(start[1], (std::pair<std::string, int>{"北京", 1}));
    EXPECT_EQ(start[5], (std::pair<std::string, int>{"内蒙古", 5}));
    EXPECT_EQ(start[22], (std::pair<std::string, int>{"重庆", 22}));
    EXPECT_EQ(start[34], (std::pair<std::string, int>{"台湾", 34}));
    EXPECT_EQ(start[35], (std::pair<std::string, int>{"海外", -2}));
    // For items 1 to 34, the position equals the value, so item i is the row with id i.
    for (int i = 1; i < 35; ++i) {
        EXPECT_EQ(start[i].second, i);
    }
    // Before any pick, the end list holds only "不限". Both boxes select their first item.
    EXPECT_EQ(ListItems(c.controls, kEnd), (Items{{"不限", -1}}));
    EXPECT_EQ(c.controls.ComboSelection(kStart), 0);
    EXPECT_EQ(c.controls.ComboSelection(kEnd), 0);
    // Filling the start list handles no events.
    EXPECT_EQ(c.controls.PendingEventsCount(), 0);
}

// Here the start values come from the code column, not from the ids. The database test reads the
// codes as "7", "07", "7.9", "12.9", "-3.7", "", "abc", "0", "-2" in id order. This list shows
// they become 7, 7, 7, 12, -3, 0, 0, 0, -2. So "7.9" gives 7, "-3.7" gives -3, and an empty code
// or "abc" gives 0.
TEST(RegionCatalogue, EdgeIdsGiveTheDocumentedLists) {
    Catalogue c(Fixture("edge-ids.db"));
    ASSERT_TRUE(c.opened);
    EXPECT_EQ(ListItems(c.controls, kStart), (Items{{"不限", -1},
                                                    {"甲", 7},
                                                    {"乙", 7},
                                                    {"丙", 7},
                                                    {"丁", 12},
                                                    {"戊", -3},
                                                    {"己", 0},
                                                    {"庚", 0},
                                                    {"辛", 0},
                                                    {"海外", -2}}));
    // These are the expected end lists by start value. Value -1 still lists the rows filed under
    // "-1". Value -3 has no rows, so its list is "不限" alone. The abroad list for -2 has no "不限"
    // item at all.
    const Items any = {{"不限", -1}, {"乙负一", 10199002}, {"丁负一", 10199001}};
    const Items seven = {{"不限", -1}, {"西七", 500}, {"东七", 10107001}, {"北七", 42}};
    const Items twelve = {{"不限", -1}, {"乙十二", 10112002}, {"丁十二", 10112001}, {"空十二", 0}};
    const Items minusThree = {{"不限", -1}};
    const Items zero = {{"不限", -1}, {"乙零", 0}, {"丁零", 0}};
    const Items abroad = {{"乙国外", 10200002}, {"丁国外", 10200001}};
    // Each pair is a start index and the list it must produce. Indices 1 to 3 share value 7, and
    // indices 6 to 8 share 0. Equal values give equal lists whatever the item's text.
    const std::pair<int, Items> picks[] = {
        {0, any},        {1, seven}, {2, seven}, {3, seven}, {4, twelve},
        {5, minusThree}, {6, zero},  {7, zero},  {8, zero},  {9, abroad},
    };
    for (const auto& [index, expected] : picks) {
        EXPECT_EQ(c.Pick(index), expected) << "start item " << index;
        // Every fill selects end item 0. For the abroad list, item 0 is a real region, not "不限".
        EXPECT_EQ(c.controls.ComboSelection(kEnd), 0) << "start item " << index;
    }
    // The texts reach the list as GBK.
    c.Pick(4);
    EXPECT_EQ(c.controls.ComboItemText(kEnd, 3), Gbk("空十二"));
}

TEST(RegionCatalogue, ParentKeysHaveTwoCharactersAtLeast) {
    Catalogue shipped(MIYOUTONG_REGION_DATABASE);
    ASSERT_TRUE(shipped.opened);
    // 5 looks up "05": 内蒙古's twelve regions, the first of them 10105001.
    const Items innerMongolia = shipped.PickValue(5);
    ASSERT_EQ(innerMongolia.size(), 13u);
    EXPECT_EQ(innerMongolia[1].second, 10105001);
    // 12 looks up "12" (安徽), 123 looks up "123": no rows, "不限" only.
    EXPECT_EQ(shipped.PickValue(12).size(), 17u);
    EXPECT_EQ(shipped.PickValue(123), (Items{{"不限", -1}}));
    // The -2 list has 18 items and no "不限", so its front is the first abroad row.
    EXPECT_EQ(shipped.PickValue(-2).size(), 18u);
    EXPECT_EQ(shipped.PickValue(-2).front(), (std::pair<std::string, int>{"美国", 10200001}));

    Catalogue edge(Fixture("edge-ids.db"));
    ASSERT_TRUE(edge.opened);
    // Value 13 is not on the start list, yet "13" still finds 错十三. End lists come from the lookup
    // alone, not from the start items.
    EXPECT_EQ(edge.PickValue(0), (Items{{"不限", -1}, {"乙零", 0}, {"丁零", 0}}));  // "00"
    EXPECT_EQ(edge.PickValue(-1).size(), 3u);                                       // "-1"
    EXPECT_EQ(edge.PickValue(13), (Items{{"不限", -1}, {"错十三", 10113001}}));     // "13"
    EXPECT_EQ(edge.PickValue(123), (Items{{"不限", -1}}));
    // Nothing selected reads as -1.
    edge.controls.ComboSelect(kStart, -1);
    edge.catalogue.FillEndRegions(edge.controls);
    // Three items: the same list as the start item "不限", since both read as -1.
    EXPECT_EQ(ListItems(edge.controls, kEnd).size(), 3u);
    EXPECT_EQ(edge.controls.ComboItemText(kEnd, 1), Gbk("乙负一"));
}

// 重庆 (22) gives 39 items and 38 handled events, one fewer than the items. A second pick gives 39
// items again, not 78, so the list is cleared first. The event count adds up to 76. The end
// selection moves from 5 back to 0.
TEST(RegionCatalogue, EveryFillStartsAfreshAndHandlesEventsPerItem) {
    Catalogue c(MIYOUTONG_REGION_DATABASE);
    ASSERT_TRUE(c.opened);
    const int chongqing = c.IndexOfValue(22);
    ASSERT_EQ(c.Pick(chongqing).size(), 39u);
    EXPECT_EQ(c.controls.PendingEventsCount(), 38);
    c.controls.ComboSelect(kEnd, 5);
    EXPECT_EQ(c.Pick(chongqing).size(), 39u);
    EXPECT_EQ(c.controls.ComboSelection(kEnd), 0);
    EXPECT_EQ(c.controls.PendingEventsCount(), 76);
}

TEST(RegionCatalogue, MissingOrEmptyTablesLeaveOnlyWhatWasAddedBefore) {
    Catalogue missing(Fixture("no-city-table.db"));
    ASSERT_TRUE(missing.opened);
    // Start items come from workcitycity, which this file still has, so all 36 appear. The lookups
    // fail, so each pick below that keeps "不限" shows just that item.
    EXPECT_EQ(ListItems(missing.controls, kStart).size(), 36u);
    for (int index : {0, 1, 22, 34}) {
        EXPECT_EQ(missing.Pick(index), (Items{{"不限", -1}})) << index;
        EXPECT_EQ(missing.controls.ComboSelection(kEnd), 0);
    }
    // Index 35 is -2, whose list has no "不限". With nothing added, the end box is empty and its
    // selection reads -1.
    EXPECT_TRUE(missing.Pick(35).empty());
    EXPECT_EQ(missing.controls.ComboSelection(kEnd), -1);
    // Reading the value at selection -1 gives -1.
    EXPECT_EQ(missing.controls.ComboItemValue(kEnd, missing.controls.ComboSelection(kEnd)), -1);

    Catalogue empty(Fixture("empty-tables.db"));
    ASSERT_TRUE(empty.opened);
    // With both tables empty, the start list holds only the "不限" item added before the rows.
    EXPECT_EQ(ListItems(empty.controls, kStart), (Items{{"不限", -1}}));
    EXPECT_EQ(empty.Pick(0), (Items{{"不限", -1}}));
    EXPECT_TRUE(empty.PickValue(-2).empty());

    // Without an open database the lists hold their "不限" items only.
    Catalogue closed(Fixture("wrong-password.db"));
    // The wrong-password fixture does not open with kPassword, so no rows are read.
    EXPECT_FALSE(closed.opened);
    EXPECT_EQ(ListItems(closed.controls, kStart), (Items{{"不限", -1}}));
    EXPECT_EQ(closed.Pick(0), (Items{{"不限", -1}}));
}

// A pick made while the end list is being filled: the running fill gives way and the list ends up
// as the last pick's.
TEST(RegionCatalogue, APickDuringAFillWins) {
    // Each case starts a fill, then picks other start values from inside the pending-events hook
    // while that fill runs.
    struct Case {
        const char* what;
        int first;               // start value picked first
        std::vector<int> picks;  // values picked, one at each of the first events
        int atEvent;             // the event (1-based) of the first nested pick
        int expectedValue;       // the start value whose list must remain
    };
    // Take "pick during the nested fill too". The outer fill for 1 reaches event 2 and picks 22.
    // Inside 22's fill, event 3 picks 5. The end list must end up as 5's.
    const Case cases[] = {
        {"pick at the first item", 1, {22}, 1, 22},
        {"pick at the last item", 1, {22}, 16, 22},
        {"pick of the region without 不限", 22, {-2}, 3, -2},
        {"pick during the nested fill too", 1, {22, 5}, 2, 5},
        {"same region again", 22, {22}, 10, 22},
    };
    for (const Case& test : cases) {
        Catalogue c(MIYOUTONG_REGION_DATABASE);
        ASSERT_TRUE(c.opened);
        // The expected list comes from a second catalogue that has no hook, so nested picks cannot
        // disturb it.
        Catalogue reference(MIYOUTONG_REGION_DATABASE);
        const Items expected = reference.Pick(reference.IndexOfValue(test.expectedValue));

        int events = 0;
        std::size_t next = 0;
        // The hook counts every pending-events call. From atEvent on, each call takes the next
        // value and runs a nested fill. Events raised inside that fill can take the value after
        // it.
        c.controls.SetPendingEventsHook([&] {
            ++events;
            if (events >= test.atEvent && next < test.picks.size()) {
                const int value = test.picks[next++];
                c.controls.ComboSelect(kStart, c.IndexOfValue(value));
                c.catalogue.FillEndRegions(c.controls);
            }
        });
        c.Pick(c.IndexOfValue(test.first));
        // Cleared so the fills below run without nested picks.
        c.controls.SetPendingEventsHook(nullptr);
        // Every listed pick was made, so the fills raised enough events to reach each of them.
        EXPECT_EQ(next, test.picks.size()) << test.what;
        EXPECT_EQ(ListItems(c.controls, kEnd), expected) << test.what;
        EXPECT_EQ(c.controls.ComboSelection(kEnd), 0) << test.what;
        // Later fills work as before.
        EXPECT_EQ(c.Pick(c.IndexOfValue(9)).size(), 17u) << test.what;
    }
}

TEST(RegionCatalogue, OpensDataDbInTheProgramDirectory) {
    RegionCatalogue beside;
    EXPECT_TRUE(beside.OpenRegionDatabase(ExecutableDirectory())) << "data.db beside the tests";

    const testing_support::TempDirectory dir;
    RegionCatalogue catalogue;
    // An empty folder fails, and so does a copy with the wrong password. The same catalogue then
    // opens edge-ids.db, so an earlier failure does not block a later open.
    EXPECT_FALSE(catalogue.OpenRegionDatabase(dir.str()));
    fs::copy_file(Fixture("wrong-password.db"), dir.path() / "data.db");
    EXPECT_FALSE(catalogue.OpenRegionDatabase(dir.str()));
    // std::filesystem::copy_file with default options fails when the target exists, so the earlier
    // copy is removed first.
    fs::remove(dir.path() / "data.db");
    fs::copy_file(Fixture("edge-ids.db"), dir.path() / "data.db");
    EXPECT_TRUE(catalogue.OpenRegionDatabase(dir.str()));
}

}  // namespace
}  // namespace miyoutong
