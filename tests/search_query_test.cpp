/*
 * Tests how search criteria become the site's search URL, in four layers. RegionValue merges a
 * start and an end region into the single workcitycity value. BuildSearchUrl joins the criteria in
 * a fixed order and adds edm=1 only when the photo flag is 1. CollectSearchCriteria reads each
 * list's selected item value from an in-memory control surface. The CLI's url subcommand runs as a
 * separate process, checked on its exit code, stdout and one-line stderr.
 */
#include "search/search_query.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/memory_control_surface.h"
#include "support/run_program.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using testing_support::RunProgram;

// The endpoint stops right after "gender=", so each case appends only its query, starting with the
// gender value.
const std::string kEndpoint =
    "http://" MIYOUTONG_EXPECTED_SEARCH_HOST "/search/getfastmdata.jsps?gender=";

struct RegionCase {
    int start;
    int end;
    std::string value;
};

// Worked example: start 5 with end -1 gives "101" + "05" + "000" = "10105000". A start of -2, or
// any end other than -1, returns the end value unchanged.
TEST(RegionValue, FollowsTheRegionRule) {
    const RegionCase cases[] = {
        {5, -1, "10105000"},  // one digit gets a leading 0
        {3, -1, "10103000"},    {0, -1, "10100000"},
        {12, -1, "10112000"},    // two digits stay
        {123, -1, "101123000"},  // no cut to two digits
        {-1, -1, "101-1000"},    // "不限": "-1" is already two bytes
        {-2, -1, "-1"},          // start -2: the end region, whatever it is
        {-2, 0, "0"},           {-2, 3701, "3701"},
        {5, 501, "501"},  // an end region other than "不限" wins
        {-1, 12345, "12345"},   {123, -7, "-7"},
    };
    for (const RegionCase& c : cases) {
        EXPECT_EQ(RegionValue(c.start, c.end), c.value) << c.start << ", " << c.end;
    }
}

TEST(BuildSearchUrl, JoinsThePiecesInOrder) {
    // The photo flag (1) is the eighth argument, between education and h1, yet the URL places
    // photo and edm after h2. The URL ends at "currentpage=" so a page number can be appended.
    const std::string withEdm =
        BuildSearchUrl("1", "20", "30", "10105000", "-1", "3", "5", 1, "150", "180");
    EXPECT_EQ(withEdm, kEndpoint +
                           "1&agebegin=20&ageend=30&workcitycity=10105000&Marriage=-1&Salary=3"
                           "&Education=5&h1=150&h2=180&photo=1&edm=1&currentpage=");
    EXPECT_EQ(withEdm + "1", kEndpoint +
                                 "1&agebegin=20&ageend=30&workcitycity=10105000&Marriage=-1"
                                 "&Salary=3&Education=5&h1=150&h2=180&photo=1&edm=1&currentpage=1");

    // Every flag other than 1 keeps photo=1 but drops edm=1.
    for (const int flag : {0, 2, -1}) {
        EXPECT_EQ(BuildSearchUrl("0", "-1", "-1", "-1", "-1", "-1", "-1", flag, "-1", "-1"),
                  kEndpoint +
                      "0&agebegin=-1&ageend=-1&workcitycity=-1&Marriage=-1&Salary=-1"
                      "&Education=-1&h1=-1&h2=-1&photo=1&currentpage=")
            << flag;
    }
}

TEST(BuildSearchUrl, TakesTheCriteriaInOrder) {
    // The struct fields run gender, agebegin, ageend, workcitycity, marriage, salary, education,
    // h1, h2. Its last two land where the long form takes them after the flag.
    const SearchCriteria criteria{"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    EXPECT_EQ(BuildSearchUrl(criteria, 1),
              BuildSearchUrl("1", "2", "3", "4", "5", "6", "7", 1, "8", "9"));
    EXPECT_EQ(BuildSearchUrl(criteria, 1),
              kEndpoint +
                  "1&agebegin=2&ageend=3&workcitycity=4&Marriage=5&Salary=6"
                  "&Education=7&h1=8&h2=9&photo=1&edm=1&currentpage=");
}

// Fills a list with (text, value) items and selects one.
void SetList(MemoryControlSurface& controls, Control list,
             const std::vector<std::pair<std::string, int>>& items, int selection) {
    // Clearing first lets SetList refill a list that already holds items, as
    // NoSelectionReadsAsMinusOne does with the start region.
    controls.ComboClear(list);
    for (const auto& [text, value] : items) {
        controls.ComboAddItem(list, Gbk(text), value);
    }
    controls.ComboSelect(list, selection);
}

class CollectSearchCriteriaTest : public ::testing::Test {
protected:
    // Every list's items carry values that no other list has, so that a criterion read from
    // another list than its own shows.
    void SetUp() override {
        // The values are chosen so that no two lists share one. If CollectSearchCriteria read the
        // wrong list, a test would then see a value it did not expect.
        const std::pair<Control, std::vector<std::pair<std::string, int>>> lists[] = {
            {Control::组合框_性别, {{"请选择", -1}, {"男", 0}, {"女", 1}}},
            {Control::组合框_起始年龄, {{"请选择", -1}, {"a", 18}, {"b", 25}}},
            {Control::组合框_结束年龄, {{"请选择", -1}, {"a", 30}, {"b", 40}}},
            {Control::组合框_婚姻状况, {{"请选择", -1}, {"a", 2}, {"b", 3}}},
            {Control::组合框_月收入, {{"请选择", -1}, {"a", 4}, {"b", 6}}},
            {Control::组合框_教育程度, {{"请选择", -1}, {"a", 7}, {"b", 8}}},
            {Control::组合框_起始地区, {{"不限", -1}, {"a", 9}, {"b", 19}}},
            {Control::组合框_结束地区, {{"不限", -1}, {"a", 10109001}, {"b", 10119002}}},
            {Control::组合框_起始身高, {{"不限", -1}, {"a", 150}, {"b", 160}}},
            {Control::组合框_结束身高, {{"不限", -1}, {"a", 170}, {"b", 180}}},
        };
        for (const auto& [list, items] : lists) {
            // Gender selects index 2 ("女", value 1). Every other list selects its first item,
            // whose value is -1.
            SetList(controls_, list, items, list == Control::组合框_性别 ? 2 : 0);
        }
    }

    MemoryControlSurface controls_;
};

TEST_F(CollectSearchCriteriaTest, OpenCriteriaAreMinusOne) {
    const SearchCriteria c = CollectSearchCriteria(controls_);
    EXPECT_EQ(c.gender, "1");
    for (const std::string* value :
         {&c.agebegin, &c.ageend, &c.marriage, &c.salary, &c.education, &c.h1, &c.h2}) {
        EXPECT_EQ(*value, "-1");
    }
    // Start -1 and end -1 take the region rule's "101" + "-1" + "000" path, since "-1" already has
    // two characters and gets no padding.
    EXPECT_EQ(c.workcitycity, "101-1000");
}

TEST_F(CollectSearchCriteriaTest, ReadsEachListsItemValue) {
    controls_.ComboSelect(Control::组合框_起始年龄, 1);
    controls_.ComboSelect(Control::组合框_结束年龄, 2);
    controls_.ComboSelect(Control::组合框_婚姻状况, 1);
    controls_.ComboSelect(Control::组合框_月收入, 2);
    controls_.ComboSelect(Control::组合框_教育程度, 1);
    controls_.ComboSelect(Control::组合框_起始身高, 2);
    controls_.ComboSelect(Control::组合框_结束身高, 1);
    // Start value 9 becomes "10109000" while the end list stays on "不限". Selecting an end value
    // below then overrides it.
    controls_.ComboSelect(Control::组合框_起始地区, 1);
    const SearchCriteria c = CollectSearchCriteria(controls_);
    EXPECT_EQ(c.gender, "1");
    EXPECT_EQ(c.agebegin, "18");
    EXPECT_EQ(c.ageend, "40");
    EXPECT_EQ(c.marriage, "2");
    EXPECT_EQ(c.salary, "6");
    EXPECT_EQ(c.education, "7");
    EXPECT_EQ(c.h1, "160");
    EXPECT_EQ(c.h2, "170");
    EXPECT_EQ(c.workcitycity, "10109000");

    controls_.ComboSelect(Control::组合框_结束地区, 2);
    EXPECT_EQ(CollectSearchCriteria(controls_).workcitycity, "10119002");
}

TEST_F(CollectSearchCriteriaTest, NoSelectionReadsAsMinusOne) {
    // Deselecting gender and clearing the salary list both read as -1. The start region's only
    // item is -2, so the end region is used, and its missing selection also reads as -1.
    controls_.ComboSelect(Control::组合框_性别, -1);
    controls_.ComboClear(Control::组合框_月收入);
    SetList(controls_, Control::组合框_起始地区, {{"x", -2}}, 0);
    controls_.ComboSelect(Control::组合框_结束地区, -1);
    const SearchCriteria c = CollectSearchCriteria(controls_);
    EXPECT_EQ(c.gender, "-1");
    EXPECT_EQ(c.salary, "-1");
    EXPECT_EQ(c.workcitycity, "-1");
}

// miyoutong-cli url
struct UrlCommandCase {
    std::vector<std::string> args;
    std::string query;  // after "gender="
};

TEST(UrlCommand, PrintsThePrefixWithEdm) {
    // The empty case shows the defaults: every criterion -1, region "101-1000". Later cases accept
    // "--gender=0" and let an end region win over a start region. When an option repeats, the last
    // value counts: 1 then 0 gives 0.
    const UrlCommandCase cases[] = {
        {{},
         "-1&agebegin=-1&ageend=-1&workcitycity=101-1000&Marriage=-1&Salary=-1&Education=-1"
         "&h1=-1&h2=-1"},
        {{"--gender", "1", "--agebegin", "20", "--ageend", "35", "--start-region", "5",
          "--marriage", "1", "--salary", "4", "--education", "5", "--h1", "155", "--h2", "170"},
         "1&agebegin=20&ageend=35&workcitycity=10105000&Marriage=1&Salary=4&Education=5"
         "&h1=155&h2=170"},
        {{"--start-region", "12", "--end-region", "10112003", "--gender=0"},
         "0&agebegin=-1&ageend=-1&workcitycity=10112003&Marriage=-1&Salary=-1&Education=-1"
         "&h1=-1&h2=-1"},
        {{"--start-region", "-2", "--end-region", "10200005", "--gender", "1", "--gender", "0"},
         "0&agebegin=-1&ageend=-1&workcitycity=10200005&Marriage=-1&Salary=-1&Education=-1"
         "&h1=-1&h2=-1"},
    };
    for (const UrlCommandCase& c : cases) {
        // The first program argument picks the url subcommand; the case's options follow it.
        std::vector<std::string> args{"url"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunProgram(MIYOUTONG_CLI, args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, kEndpoint + c.query + "&photo=1&edm=1&currentpage=\n");
        EXPECT_EQ(result.err, "");
    }
}

TEST(UrlCommand, RejectsBadArgumentsWithOneLine) {
    // Each case must exit with code 2 and print nothing to stdout. It covers a missing value, a
    // non-integer, an empty value, an explicit plus sign, an overflowing number, an unknown
    // option, a stray positional, and region pairs the window's lists cannot produce.
    const std::vector<std::vector<std::string>> cases = {
        {"--gender"},
        {"--gender", "x"},
        {"--gender", "1.5"},
        {"--gender", ""},
        {"--gender", "+1"},
        {"--h1", "99999999999"},
        {"--colour", "1"},
        {"1"},
        {"--gender=", "1"},
        {"--start-region=a"},
        // Values no list of the window holds: an end region of another start region, none for
        // a start region whose list has no 不限.
        {"--start-region", "12", "--end-region", "1201"},
        {"--start-region", "-2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"url"};
        args.insert(args.end(), c.begin(), c.end());
        const auto result = RunProgram(MIYOUTONG_CLI, args);
        EXPECT_EQ(result.exitCode, 2) << ::testing::PrintToString(c);
        EXPECT_EQ(result.out, "");
        ASSERT_FALSE(result.err.empty());
        // The error's only newline must be its last character. The ASSERT above stops the case
        // first when stderr is empty, so size() - 1 is never taken on an empty string.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

}  // namespace
}  // namespace miyoutong
