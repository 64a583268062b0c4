// miyoutong-cli as a tool: the built binary against the demo service and against servers that
// misbehave on purpose; exit codes and what standard output and standard error hold, interrupts,
// and the parallel photo download.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/console.h"
#include "support/demo_service_suite.h"
#include "support/jpeg_photo.h"
#include "support/made_up_site.h"
#include "support/raw_http_server.h"
#include "support/result_page.h"
#include "support/run_program.h"
#include "support/sanitizer_slowdown.h"
#include "support/scripted_http_server.h"
#include "support/shown_path.h"
#include "support/temp_directory.h"
#include "support/wait_for.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::ChildStreams;
using testing_support::GoodPhoto;
using testing_support::kBound;
using testing_support::kHeader;
using testing_support::kNullDevice;
using testing_support::kSearchPath;
using testing_support::Lines;
using testing_support::NoResultPage;
using testing_support::PageMembers;
using testing_support::Pages;
using testing_support::PageScript;
using testing_support::PhotoBytes;
using testing_support::PhotoScript;
using testing_support::ReadWholeFile;
using testing_support::ScriptedConnection;
using testing_support::ScriptedResponse;
using testing_support::ShownPath;
using testing_support::Site;
using testing_support::Start;
using testing_support::Started;
using testing_support::TempDirectory;
using testing_support::Wait;
using testing_support::WaitFor;

// Pages 1 to 4 full, page `bad` answered by `broken`, then the no-result page.
PageScript BrokenPage(int bad, std::function<void(ScriptedConnection&)> broken) {
    // The script captures copies of bad and broken, so it stays valid after BrokenPage returns.
    // Every other page is answered as Pages(4) answers it: full for 1 to 4, the no-result page
    // after.
    return [bad, broken](ScriptedConnection& c, int page, const std::string& base) {
        if (page == bad) {
            broken(c);
        } else {
            Pages(4)(c, page, base);
        }
    };
}

// A text as a TSV field or a JSON string holds it: its backslashes doubled.
std::string Escaped(const std::string& text) {
    // Each backslash becomes two and every other byte is kept, so a path a\b reads a\\b in the
    // rows.
    std::string escaped;
    for (const char c : text) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    return escaped;
}

// A path read back from a TSV field (it holds no other escapes).
std::string Unescaped(const std::string& field) {
    // Each doubled backslash loses its first half, and the next search starts one past the
    // backslash kept. Four backslashes therefore become two, not one: the erase at 0 leaves three,
    // the search from 1 finds the pair at 1, and that erase leaves two.
    std::string text = field;
    for (size_t at = text.find("\\\\"); at != std::string::npos; at = text.find("\\\\", at + 1)) {
        text.erase(at, 1);
    }
    return text;
}

// Collects the files whose names hold ".part" anywhere; the tests here expect the list to be empty
// once the program has ended.
std::vector<std::string> PartFiles(const TempDirectory& dir) {
    std::vector<std::string> parts;
    for (const std::string& file : dir.Files()) {
        if (file.find(".part") != std::string::npos) {
            parts.push_back(file);
        }
    }
    return parts;
}

// ---- the table ----

struct Expect {
    // Cases fill these fields in declaration order. So {0, {...}, {}, {}, 1} reads as: exit code,
    // what standard output must hold, what standard error must hold, what it must lack, then the
    // line count of standard output.
    int exitCode;
    // Placeholders in these texts are filled with the values as the rows escape them; errHas is
    // filled with the plain values.
    std::vector<std::string> outHas;
    std::vector<std::string> errHas;
    std::vector<std::string> errLacks = {};
    int outLines = -1;  // -1: any number
    std::vector<std::string> outLacks = {};
};

// The parser's own wording, which a refusal must not show.
const std::vector<std::string> kParserWording = {
    "required but received", " required ",   "Could not convert",      "not in {",
    "not in range",          "A subcommand", "The following argument", "is required ("};

struct Case {
    std::string name;
    std::vector<std::string> args;  // "{demo}", "{site}", "{dir}" are filled in
    // An empty script means Pages(1): one full page, then the no-result page.
    PageScript pages;               // the site's pages, when the case uses one
    Expect expect;
    PhotoScript photos = GoodPhoto;
    // Runs on the case's folder before the program starts, to leave earlier photos or a blocking
    // file there.
    std::function<void(const TempDirectory&)> prepare = {};
};

class CliToolTest : public testing_support::DemoServiceSuite {};

// Replaces every occurrence of each key by its value, taking the keys in the map's sorted order;
// each search starts again from the front of the string.
std::string Filled(std::string arg, const std::map<std::string, std::string>& values) {
    for (const auto& [key, value] : values) {
        for (size_t at = arg.find(key); at != std::string::npos; at = arg.find(key)) {
            arg.replace(at, key.size(), value);
        }
    }
    return arg;
}

TEST_F(CliToolTest, CasesOfArgumentsExitCodesAndMessages) {
    // The GBK bytes of the header's nickname, which the --encoding gbk case looks for in the
    // output.
    const std::string gbkNickname = Gbk("昵称");
    // Begins with "=" and holds quotes and a comma. CSV must quote it, double its quotes and put
    // the guard inside the quotes.
    const std::string formulaNickname = "=HYPERLINK(\"http://x\",\"y\"),z";
    // A port that refuses connections and a port that gives no answer each provide a host, one for
    // the connection-refused case and one for the time-out case.
    testing_support::RefusingPort refusing;
    testing_support::UnansweredPort unanswered;
    const std::string refusingHost = "127.0.0.1:" + std::to_string(refusing.Port());
    const std::string unansweredHost = "127.0.0.1:" + std::to_string(unanswered.Port());
    // Page 1 lists two members whose nicknames need guarding, and every later page is the
    // no-result page. These runs print the header and two rows: three lines.
    const auto formulaPage = [formulaNickname](ScriptedConnection& c, int page,
                                               const std::string& base) {
        if (page > 1) {
            return NoResultPage(c);
        }
        auto members = PageMembers(1, base, 2);
        members[0].nickname = formulaNickname;
        // Starts with "-" and ends with a carriage return. CSV guards and quotes it, and TSV
        // escapes the return as \r.
        members[1].nickname = "-5+@x\r";
        c.Send(ScriptedResponse(200, testing_support::ResultPageHtml(members)));
    };
    const std::vector<std::string> search = {"search", "--host", "{site}", "--gender", "1"};
    // Appends a case's own arguments to a search on the made-up site for gender 1.
    const auto with = [&search](std::vector<std::string> more) {
        std::vector<std::string> args = search;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };

    // Each case names its arguments, the site's pages and photos, and what the run must show.
    // {demo}, {site}, {site-url}, {dir} and {/} are filled in per run. Exit codes here are 0 for
    // success, 1 for a failed fetch, photo or file, and 2 for a usage error.
    const Case cases[] = {
        // help, version, usage errors
        {"help",
         {"--help"},
         {},
         {0, {"search", "parse", "fetch", "regions", "url", "Exit codes"}, {}}},
        {"search help",
         {"search", "--help"},
         {},
         {0,
          {"--host", "--gender V REQUIRED", "0 男, 1 女", "1 未婚, 3 离异, 4 丧偶", "--keep-going",
           "--jobs", "--skip-existing", "--bom", "--encoding", "--raw-cells", "--quiet", "--format",
           "\\t", "--timeout", "130", "143", "141"},
          {},
          {},
          -1,
          {"3 parse"}}},
        {"url help",
         {"url", "--help"},
         {},
         {0,
          {"--host", "--education", "3 高中及以下", "--region-db"},
          {},
          {},
          -1,
          {"130", "3 parse"}}},
        {"parse help",
         {"parse", "--help"},
         {},
         {0, {"--block", "FILE", "3 the input is the no-result page"}, {}, {}, -1, {"130"}}},
        {"fetch help",
         {"fetch", "--help"},
         {},
         {0, {"--fail", "--text", "URL"}, {}, {}, -1, {"130", "3 parse"}}},
        {"regions help", {"regions", "--help"}, {}, {0, {"FILE"}, {}, {}, -1, {"130", "3 parse"}}},
        {"version", {"--version"}, {}, {0, {"miyoutong-cli " MIYOUTONG_VERSION "\n"}, {}}},
        {"no command", {}, {}, {2, {}, {"miyoutong-cli"}}},
        {"unknown command", {"frobnicate"}, {}, {2, {}, {"frobnicate"}}},
        {"unknown option named, not its value",
         with({"--frobnicate", "x"}),
         {},
         {2, {}, {"unknown option '--frobnicate'"}, {"'x'"}, 0}},
        {"gender required",
         {"search", "--host", "{site}"},
         {},
         {2, {}, {"--gender is required: gender: 0 男, 1 女"}, {}, 0}},
        {"a misspelt option is named, not the option it misses",
         {"search", "--host", "{site}", "--gendr", "1"},
         {},
         {2, {}, {"unknown option '--gendr'"}, {"--gender"}, 0}},
        {"an unknown option before a bad value",
         with({"--format", "xml", "--colour", "red"}),
         {},
         {2, {}, {"unknown option '--colour'"}, {"--format"}, 0}},
        {"unknown short option at the top", {"-V"}, {}, {2, {}, {"unknown option '-V'"}, {}, 0}},
        {"unknown long option at the top",
         {"--bogus"},
         {},
         {2, {}, {"unknown option '--bogus'"}, {"command is needed"}, 0}},
        {"no command, nothing else", {}, {}, {2, {}, {"a command is needed: search, url"}, {}, 0}},
        {"fetch needs its URL", {"fetch"}, {}, {2, {}, {"URL is required"}, {}, 0}},
        {"value missing at the end",
         {"search", "--host", "{site}", "--gender"},
         {},
         {2, {}, {"option --gender needs a value"}, {}, 0}},
        {"a switch given a value",
         with({"--quiet=abc"}),
         {},
         {2, {}, {"option --quiet is a switch"}, {}, 0}},
        {"jobs not a number",
         with({"--jobs", "x"}),
         {},
         {2, {}, {"--jobs takes a whole number from 1 to 16, not 'x'"}, {}, 0}},
        {"jobs with a fraction", with({"--jobs", "2.5"}), {}, {2, {}, {"--jobs"}, {}, 0}},
        {"timeout not a number",
         with({"--timeout", "soon"}),
         {},
         {2, {}, {"--timeout takes seconds from 0.1 to 600, not 'soon'"}, {}, 0}},
        {"port too large",
         {"search", "--host", "127.0.0.1:99999", "--gender", "1"},
         {},
         {2, {}, {"port from 1 to 65535", "127.0.0.1:99999"}, {}, 0}},
        {"port not a number",
         {"search", "--host", "h:abc", "--gender", "1"},
         {},
         {2, {}, {"port from 1 to 65535"}, {}, 0}},
        {"port zero", {"url", "--host", "h:0"}, {}, {2, {}, {"port from 1 to 65535"}, {}, 0}},
        {"bracketed IPv6 address with a port",
         {"url", "--host", "[::1]:8080"},
         {},
         {0, {"http://[::1]:8080/search/"}, {}, {}, 1}},
        {"an option as the host",
         {"search", "--host", "--gendr", "--gender", "1"},
         {},
         {2, {}, {"--host needs a host name or address, not '--gendr'"}, {}, 0}},
        {"an argument after -- at the top",
         with({"--", "x"}),
         {},
         {2, {}, {"unexpected argument 'x'"}, {}, 0}},
        {"bad gender",
         with({"--gender", "2"}),
         {},
         {2, {}, {"--gender 2 is not in the gender list", "0 男, 1 女"}, {"-1"}, 0}},
        {"search needs a gender", with({"--gender", "-1"}), {}, {2, {}, {"--gender -1"}, {}, 0}},
        {"gender not a number", with({"--gender", "x"}), {}, {2, {}, {"--gender", "'x'"}, {}, 0}},
        {"missing value", {"search", "--gender", "1", "--host"}, {}, {2, {}, {"--host"}, {}, 0}},
        {"bad format",
         with({"--format", "xml"}),
         {},
         {2, {}, {"--format takes tsv, csv or jsonl, not 'xml'"}, {}, 0}},
        {"jobs too many", with({"--jobs", "17"}), {}, {2, {}, {"--jobs"}, {}, 0}},
        {"jobs none", with({"--jobs", "0"}), {}, {2, {}, {"--jobs"}, {}, 0}},
        {"jsonl in gbk",
         with({"--format", "jsonl", "--encoding", "gbk"}),
         {},
         {2, {}, {"jsonl"}, {}, 0}},

        // criteria the window could not send
        {"age below the list",
         with({"--agebegin", "17"}),
         {},
         {2, {}, {"--agebegin 17 is not in its list", "-1 (any), 18 to 99"}, {}, 0}},
        {"age above the list", with({"--ageend", "100"}), {}, {2, {}, {"--ageend 100"}, {}, 0}},
        {"negative age", with({"--agebegin", "-5"}), {}, {2, {}, {"--agebegin -5"}, {}, 0}},
        {"height below the list",
         with({"--h1", "128"}),
         {},
         {2, {}, {"--h1 128", "129 to 210"}, {}, 0}},
        {"income not in the list",
         with({"--salary", "10"}),
         {},
         {2, {}, {"--salary 10", "9 50000元以上"}, {}, 0}},
        {"marital status without an item",
         with({"--marriage", "2"}),
         {},
         {2, {}, {"--marriage 2", "1 未婚, 3 离异, 4 丧偶"}, {}, 0}},
        {"education not in the list",
         with({"--education", "1"}),
         {},
         {2, {}, {"--education 1"}, {}, 0}},
        {"start region not in the database",
         with({"--start-region", "99"}),
         {},
         {2, {}, {"--start-region 99 is not a start region", "19 广东", "-2 海外"}, {}, 0}},
        {"end region of another start region",
         with({"--start-region", "19", "--end-region", "10101001"}),
         {},
         {2,
          {},
          {"--end-region 10101001 is not an end region of start region 19 广东", "10119001 广州"},
          {},
          0}},
        {"end region without its start region",
         with({"--end-region", "10119001"}),
         {},
         {2, {}, {"--end-region 10119001", "start region -1"}, {}, 0}},
        {"abroad has no 不限",
         with({"--start-region", "-2"}),
         {},
         {2, {}, {"--start-region -2 海外 has no end region 不限", "10200003 日本"}, {}, 0}},
        {"regions of another database",
         with({"--start-region", "19", "--region-db",
               MIYOUTONG_FIXTURES_DIR "/regions/edge-ids.db"}),
         {},
         {2, {}, {"--start-region 19", "12 丁"}, {}, 0}},
        {"region database missing",
         with({"--start-region", "19", "--region-db", "{dir}/none.db"}),
         {},
         {1, {}, {"none.db: there is no such file"}, {}, 0}},
        {"url refuses a gender the window lacks",
         {"url", "--gender", "3"},
         {},
         {2, {}, {"--gender 3", "-1 (any), 0 男, 1 女"}, {}, 0}},
        {"url refuses an end region of another start region",
         {"url", "--start-region", "19", "--end-region", "10101001"},
         {},
         {2, {}, {"--end-region 10101001"}, {}, 0}},
        {"start age above end age, as the window allows",
         {"url", "--agebegin", "30", "--ageend", "20"},
         {},
         {0, {"&agebegin=30&ageend=20&"}, {}, {}, 1}},
        {"end region of its start region",
         {"url", "--start-region", "19", "--end-region", "10119001"},
         {},
         {0, {"&workcitycity=10119001&"}, {}, {}, 1}},
        {"abroad with one of its end regions",
         {"url", "--start-region", "-2", "--end-region", "10200003"},
         {},
         {0, {"&workcitycity=10200003&"}, {}, {}, 1}},
        {"a start region given twice by value in another database",
         {"url", "--start-region", "7", "--end-region", "42", "--region-db",
          MIYOUTONG_FIXTURES_DIR "/regions/edge-ids.db"},
         {},
         {0, {"&workcitycity=42&"}, {}, {}, 1}},

        {"https refused",
         {"search", "--host", "https://{site}", "--gender", "1"},
         {},
         {2, {}, {"http only"}, {}, 0}},
        {"host with a path refused",
         {"search", "--host", "{site}/x", "--gender", "1"},
         {},
         {2, {}, {"HOST[:PORT]"}, {}, 0}},

        // searches that work
        {"scheme stripped",
         {"search", "--host", "http://{site}/", "--gender", "1"},
         Pages(2),
         {0, {kHeader, "\t会员101\t"}, {"3 pages fetched; 40 members"}, {}, 41}},
        {"quiet", with({"--quiet"}), Pages(2), {0, {kHeader}, {}, {"pages"}, 41}},
        {"page 55 full",
         with({"-q"}),
         Pages(60),
         {0, {"\t会员5519\t"}, {"warning: page 55 was full"}, {}, 1101}},
        {"page 54 the last",
         with({}),
         Pages(54),
         {0, {}, {"55 pages fetched; 1080 members"}, {"warning"}, 1081}},
        {"demo service",
         {"search", "--host", "{demo}", "--gender", "1", "--ageend", "25"},
         {},
         {0, {kHeader}, {"pages fetched"}}},

        // pages that cannot be fetched
        {"connection refused",
         {"search", "--host", refusingHost, "--gender", "1"},
         {},
         {1,
          {kHeader},
          {"page 1: Couldn't connect to server",
           "search failed: nothing answered at http://" + refusingHost +
               ": Couldn't connect to server",
           "0 pages fetched, 1 failed (the first, page 1: Couldn't connect to server)"},
          {},
          1}},
        {"nothing answering ends even --keep-going",
         {"search", "--host", refusingHost, "--gender", "1", "--keep-going"},
         {},
         {1,
          {kHeader},
          {"page 1: Couldn't connect to server\n", "search failed: nothing answered at",
           "0 pages fetched, 1 failed"},
          {"going on"},
          1}},
        {"unresolved name",
         {"search", "--host", "no-such-host.invalid", "--gender", "1"},
         {},
         {1, {kHeader}, {"page 1: Couldn't resolve host"}, {}, 1}},
        {"time-out",
         {"search", "--host", unansweredHost, "--gender", "1", "--timeout", "0.5"},
         {},
         {1, {kHeader}, {"page 1: ", "imeout"}, {}, 1}},
        {"status 500 stops at the page, rows kept",
         with({}),
         BrokenPage(3, [](ScriptedConnection& c) { c.Send(ScriptedResponse(500, "oops")); }),
         {1,
          {"\t会员219\t"},
          {"page 3: HTTP status 500",
           "2 pages fetched, 1 failed (the first, page 3: HTTP status 500); 40 members"},
          {"going on", "search failed"},
          41}},
        {"body cut short",
         with({}),
         BrokenPage(2,
                    [](ScriptedConnection& c) {
                        // Only the first 1000 bytes of a response holding a 4000-byte body are
                        // sent, so page 2 ends early and fails. Page 1's twenty rows stay: 21
                        // lines with the header.
                        c.Send(ScriptedResponse(200, std::string(4000, 'x')).substr(0, 1000));
                    }),
         {1, {"\t会员119\t"}, {"page 2: "}, {}, 21}},
        {"keep going walks on",
         with({"--keep-going"}),
         BrokenPage(3, [](ScriptedConnection& c) { c.Send(ScriptedResponse(404, "gone")); }),
         {1,
          {"\t会员219\t", "\t会员419\t"},
          {"page 3: HTTP status 404 (going on)",
           "4 pages fetched, 1 failed (the first, page 3: HTTP status 404); 60 members"},
          {},
          61}},

        // output
        {"output file cannot be opened",
         with({"-o", "/nonexistent-dir/rows.tsv"}),
         Pages(1),
         {1, {}, {"cannot open /nonexistent-dir/rows.tsv"}, {}, 0}},
        {"csv guards formulas",
         with({"--format", "csv"}),
         formulaPage,
         {0,
          {"序号,会员ID,昵称", ",\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\"),z\",", ",\"'-5+@x\r\","},
          {},
          {},
          3}},
        {"raw cells",
         with({"--format", "csv", "--raw-cells"}),
         formulaPage,
         {0, {",\"=HYPERLINK(\"\"http://x\"\",\"\"y\"\"),z\","}, {}, {}, 3}},
        {"tsv escapes",
         with({}),
         formulaPage,
         {0, {"\t-5+@x\\r\t", "\t=HYPERLINK(\"http://x\",\"y\"),z\t"}, {}, {}, 3}},
        {"format in capitals",
         with({"--format", "CSV", "--encoding", "UTF-8"}),
         Pages(1),
         {0, {"序号,会员ID,昵称"}, {}, {}, 21}},
        {"an option given twice counts as given last",
         with({"--format", "csv", "--format", "jsonl", "--download", "a", "--download", "b"}),
         Pages(1),
         {0, {"{\"index\":\"0\",", "\"saved_path\":\"b{/}f{/}100.jpg\""}, {}, {}, 20}},
        {"jsonl with a byte-order mark",
         with({"--format", "jsonl", "--bom"}),
         {},
         {2, {}, {"--format jsonl takes no --bom"}, {}, 0}},
        {"jsonl by its file name with a byte-order mark",
         with({"-o", "{dir}/rows.jsonl", "--bom"}),
         {},
         {2, {}, {"-o {dir}/rows.jsonl (JSON lines) takes no --bom"}, {}, 0}},
        {"a .json name, which JSON lines are not",
         with({"-o", "{dir}/rows.Json"}),
         {},
         {2, {}, {"-o {dir}/rows.Json: rows are written as tsv, csv or jsonl"}, {}, 0}},
        {"jsonl by its file name in gbk",
         with({"-o", "{dir}/rows.JSONL", "--encoding", "gbk"}),
         {},
         {2, {}, {"(JSON lines) is always UTF-8"}, {}, 0}},
        {"bom",
         with({"--bom", "--format", "csv"}),
         Pages(1),
         {0, {"\xEF\xBB\xBF序号,"}, {}, {}, 21}},
        {"gbk",
         with({"--encoding", "gbk"}),
         Pages(1),
         {0, {gbkNickname, Gbk("会员119")}, {}, {}, 21}},
        {"jsonl",
         with({"--format", "jsonl"}),
         Pages(1),
         {0,
          {"{\"index\":\"0\",\"member_id\":\"100\",\"nickname\":\"会员100\",\"age\":\"25岁\","
           "\"region\":\"北京 朝阳\",\"integrity\":\"3\",\"photo_url\":\"http://"},
          {},
          {},
          20}},

        // photos
        {"photos saved",
         with({"--download", "{dir}", "--jobs", "3"}),
         Pages(2),
         {0,
          {"\t下载完成\t{dir}{/}f{/}219.jpg\n"},
          {"photos 40 saved, 0 failed, 0 skipped"},
          {},
          41}},
        {"photo 404 fails the run",
         with({"--download", "{dir}"}),
         Pages(1),
         {1,
          {"\t105\t会员105\t25岁\t北京 朝阳\t3\t", "\t下载失败\t\n",
           "\t下载完成\t{dir}{/}f{/}104.jpg\n"},
          {"photo of member 105: HTTP status 404", "photos 19 saved, 1 failed"},
          {},
          21},
         [](ScriptedConnection& c, int id) {
             // Only member 105's photo is answered 404, so 19 of the 20 photos are saved and the
             // run exits 1.
             if (id == 105) {
                 c.Send(ScriptedResponse(404, ""));
             } else {
                 GoodPhoto(c, id);
             }
         }},
        {"success ends below status 300",
         with({"--download", "{dir}"}),
         Pages(1),
         {1,
          {"\t103\t会员103\t25岁\t北京 朝阳\t3\t{site-url}/photo/103.jpg\t下载失败\t\n",
           "\t下载完成\t{dir}{/}f{/}104.jpg\n"},
          {"photo of member 103: HTTP status 300", "photos 19 saved, 1 failed"},
          {},
          21},
         [](ScriptedConnection& c, int id) {
             // Whole pictures both: 300 is no success, 299 is one.
             c.Send(ScriptedResponse(id == 103 ? 300 : id == 104 ? 299 : 200, PhotoBytes(id)));
         }},
        {"folder cannot be written",
         with({"--download", "{dir}"}),
         Pages(1),
         {1,
          {"\t下载失败\t\n", "\t等待下载\t\n"},
          // Linux finds no folder to create a file in, Windows no folder to make; the photos
          // fetched beside the first may fail too.
          {"photo of member 100: cannot ", "the folder takes no photo: the rest are not fetched",
           "photos 0 saved, "},
          {},
          21},
         GoodPhoto,
         [](const TempDirectory& dir) {
             // A plain file named f takes the place of the photo folder, so no photo can be saved.
             // The first failure ends the download, and rows not reached stay waiting.
             testing_support::WriteWholeFile(dir.path() / "f", "a file");
         }},
        {"photos without an answer end the download",
         with({"--download", "{dir}", "--jobs", "1"}),
         Pages(1),
         {1,
          {"\t下载完成\t{dir}{/}f{/}104.jpg\n", "\t下载失败\t\n", "\t等待下载\t\n"},
          {"3 photos in a row got no answer: the rest are not fetched", "photos 5 saved, "},
          {},
          21},
         [](ScriptedConnection& c, int id) {
             // The service gone after the fifth photo: the connection closes unanswered.
             if (id < 105) {
                 // Members 100 to 104 are answered, so five photos are saved. With one job, 105,
                 // 106 and 107 then get no answer in a row, which ends the download and leaves the
                 // remaining rows waiting.
                 c.Send(ScriptedResponse(200, PhotoBytes(id)));
             }
         }},
        {"skip existing",
         with({"--download", "{dir}", "--skip-existing"}),
         Pages(1),
         {0,
          {"\t下载完成\t{dir}{/}f{/}100.jpg\n", "\t下载完成\t{dir}{/}f{/}101.jpg\n",
           "\t下载完成\t{dir}{/}f{/}102.jpg\n"},
          {"photos 19 saved, 0 failed, 1 skipped"},
          {},
          21},
         GoodPhoto,
         [](const TempDirectory& dir) {
             // 100.jpg holds a whole picture and is skipped, which is the one skip counted. 101 to
             // 103 hold no whole photo and are fetched again, so 19 are saved.
             std::filesystem::create_directories(dir.path() / "f");
             testing_support::WriteWholeFile(dir.path() / "f" / "100.jpg",
                                             testing_support::JpegPhoto("kept"));
             // An empty file, a picture cut short, an error page are no photos: fetched again.
             testing_support::WriteWholeFile(dir.path() / "f" / "101.jpg", "");
             testing_support::WriteWholeFile(dir.path() / "f" / "102.jpg",
                                             PhotoBytes(102).substr(0, 500));
             testing_support::WriteWholeFile(dir.path() / "f" / "103.jpg", "<html>503</html>");
         }},

        // fetch, parse, regions, url
        {"fetch", {"fetch", "{site-url}/hello"}, {}, {0, {"hello"}, {}, {}, 1}},
        {"fetch 404 without --fail", {"fetch", "{site-url}/missing"}, {}, {0, {"not here"}, {}}},
        {"fetch --fail",
         {"fetch", "--fail", "{site-url}/missing"},
         {},
         {1, {}, {"HTTP status 404"}, {}, 0}},
        {"fetch refused",
         {"fetch", "http://" + refusingHost + "/"},
         {},
         {1, {}, {"Couldn't connect"}, {}, 0}},
        {"parse a folder", {"parse", "{dir}"}, {}, {1, {}, {"Is a directory"}, {}, 0}},
        {"parse of no result page",
         {"parse", kNullDevice},
         {},
         {1, {}, {"'" + std::string(kNullDevice) + "' is no result page"}, {}, 0}},
        {"-- ends the options",
         {"parse", "--", "-p.html"},
         {},
         {0, {"21035317\t小雨\t"}, {}, {}, 20},
         GoodPhoto,
         [](const TempDirectory& dir) {
             // After "--", a file whose name starts with "-" is read as the file to parse, not as
             // an option.
             std::filesystem::copy_file(MIYOUTONG_FIXTURES_DIR "/search/result_page_20.html",
                                        dir.path() / "-p.html");
         }},
        {"regions unreadable",
         {"regions", "{dir}/none.db"},
         {},
         {1, {}, {"none.db: there is no such file"}, {}, 0}},
        {"url takes --host",
         {"url", "--host", "http://example.test:81", "--gender", "0"},
         {},
         {0, {"http://example.test:81/search/getfastmdata.jsps?gender=0&"}, {}, {}, 1}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder and a fresh site, so no files or hit counts carry over
        // from one case to the next.
        TempDirectory dir;
        std::optional<Site> site;
        // Cases without pages of their own get one full page.
        site.emplace(c.pages ? c.pages : Pages(1), c.photos);
        if (c.prepare) {
            c.prepare(dir);
        }
        // {/}: the separator the program writes before a photo's folder and name. In the rows,
        // a TSV field or a JSON string, the paths' backslashes are escaped.
        const std::map<std::string, std::string> values = {{"{demo}", Host()},
                                                           {"{site-url}", site->Url("")},
                                                           {"{site}", site->Host()},
                                                           {"{dir}", dir.str()},
                                                           {"{/}", ShownPath("/")}};
        // Standard output shows paths as the rows escape them, with backslashes doubled, so its
        // expectations get the escaped folder and separator. Standard error and the arguments take
        // the plain values.
        std::map<std::string, std::string> inRows = values;
        inRows["{dir}"] = Escaped(dir.str());
        inRows["{/}"] = Escaped(ShownPath("/"));
        std::vector<std::string> args;
        // The arguments carry the folder exactly as the program is given it.
        for (const std::string& arg : c.args) {
            args.push_back(Filled(arg, values));
        }
        TempDirectory io;
        // dir becomes the working directory of the run, as the saved-path test below relies on
        // when it opens relative paths from there. Standard output and standard error go to files
        // in io.
        Started started = Start(io, args, "", dir.str());
        ASSERT_TRUE(started.child.Started());
        EXPECT_EQ(Wait(started.child, kBound), c.expect.exitCode);
        std::string out = ReadWholeFile(started.out);
        const std::string err = ReadWholeFile(started.err);
        // Help is wrapped at the terminal's width: its words are looked for across lines.
        if (std::find(args.begin(), args.end(), "--help") != args.end()) {
            std::replace(out.begin(), out.end(), '\n', ' ');
        }
        for (const std::string& expected : c.expect.outHas) {
            // Filled with the row-escaped values, matching what standard output holds.
            const std::string text = Filled(expected, inRows);
            EXPECT_NE(out.find(text), std::string::npos) << text << "\n--- out:\n"
                                                         << out.substr(0, 2000);
        }
        for (const std::string& expected : c.expect.errHas) {
            // Standard error names paths as given, unescaped.
            const std::string text = Filled(expected, values);
            EXPECT_NE(err.find(text), std::string::npos) << text << "\n--- err:\n" << err;
        }
        for (const std::string& text : c.expect.errLacks) {
            EXPECT_EQ(err.find(text), std::string::npos) << text << "\n--- err:\n" << err;
        }
        for (const std::string& text : c.expect.outLacks) {
            EXPECT_EQ(out.find(text), std::string::npos) << text << "\n--- out:\n" << out;
        }
        // -1 leaves the line count unchecked.
        if (c.expect.outLines >= 0) {
            EXPECT_EQ(Lines(out).size(), static_cast<size_t>(c.expect.outLines))
                << out.substr(0, 2000);
        }
        // Every usage error is one line, worded by the program itself and not by the argument
        // parser beneath it.
        if (c.expect.exitCode == 2) {
            EXPECT_EQ(Lines(err).size(), 1u) << err;
            for (const std::string& text : kParserWording) {
                EXPECT_EQ(err.find(text), std::string::npos) << text << "\n--- err:\n" << err;
            }
        }
        // A successful command other than search writes nothing on standard error; search prints
        // its summary there unless it runs quiet. The size check keeps args[0] in range for the
        // case with no arguments.
        if (c.expect.exitCode == 0 && c.args.size() > 0 && c.args[0] != "search") {
            EXPECT_EQ(err, "");
        }
        // No case may leave a temporary .part file, whatever its exit code.
        EXPECT_EQ(PartFiles(dir), std::vector<std::string>{});
    }
}

// ---- photos that are no whole pictures ----

TEST_F(CliToolTest, AnswerThatIsNoWholePictureIsAFailedPhoto) {
    // 100 an error page answered with 200, 101 a photo cut short (its whole length announced
    // and sent), the others whole.
    Site site(Pages(1), [](ScriptedConnection& c, int id) {
        // Member 100 answers status 200 with an error page, 101 with the first 600 bytes of its
        // photo, and the rest with whole photos.
        if (id == 100) {
            c.Send(ScriptedResponse(200, "<html><body>503 Service Unavailable</body></html>"));
        } else if (id == 101) {
            c.Send(ScriptedResponse(200, PhotoBytes(101).substr(0, 600)));
        } else {
            GoodPhoto(c, id);
        }
    });
    // The same two answers, kept to write as earlier files and to compare them afterwards.
    const std::string errorPage = "<html><body>503 Service Unavailable</body></html>";
    const std::string cut = PhotoBytes(101).substr(0, 600);
    // With --skip-existing, files that an earlier run saved from such answers are fetched again.
    for (const bool skipExisting : {false, true}) {
        SCOPED_TRACE(skipExisting);
        TempDirectory dir, io;
        std::vector<std::string> args = {"search", "--host", site.Host(),  "--gender", "1",
                                         "--jobs", "2",      "--download", dir.str()};
        // The second pass starts with 100.jpg and 101.jpg already holding such answers, as if an
        // earlier run had kept them.
        if (skipExisting) {
            args.push_back("--skip-existing");
            std::filesystem::create_directories(dir.path() / "f");
            testing_support::WriteWholeFile(dir.path() / "f" / "100.jpg", errorPage);
            testing_support::WriteWholeFile(dir.path() / "f" / "101.jpg", cut);
        }
        Started started = Start(io, args);
        ASSERT_TRUE(started.child.Started());
        // The two failed photos make both passes exit 1.
        EXPECT_EQ(Wait(started.child, kBound), 1);
        const auto lines = Lines(ReadWholeFile(started.out));
        ASSERT_EQ(lines.size(), 21u);
        // Rows 1 and 2 are members 100 and 101: failed, with an empty saved path.
        EXPECT_TRUE(lines[1].ends_with("\t下载失败\t")) << lines[1];
        EXPECT_TRUE(lines[2].ends_with("\t下载失败\t")) << lines[2];
        // Row 3, member 102, is saved, and its path is escaped as the TSV field holds it.
        EXPECT_TRUE(
            lines[3].ends_with("\t下载完成\t" + Escaped(dir.str() + ShownPath("/f/102.jpg"))))
            << lines[3];
        const std::string err = ReadWholeFile(started.err);
        EXPECT_NE(err.find("photo of member 100: the answer is no picture"), std::string::npos)
            << err;
        EXPECT_NE(err.find("photo of member 101: the picture is cut short"), std::string::npos)
            << err;
        EXPECT_NE(err.find("photos 18 saved, 2 failed"), std::string::npos) << err;
        // A failed photo leaves no file, and one there before as it was.
        const auto files = dir.Files();
        // 18 saved files, plus the two earlier files, left untouched, when they were there.
        EXPECT_EQ(files.size(), skipExisting ? 20u : 18u);
        if (skipExisting) {
            EXPECT_EQ(ReadWholeFile(dir.path() / "f" / "100.jpg"), errorPage);
            EXPECT_EQ(ReadWholeFile(dir.path() / "f" / "101.jpg"), cut);
        } else {
            // Without earlier files, a failed photo leaves no file at all.
            EXPECT_EQ(std::count(files.begin(), files.end(), "f/100.jpg"), 0);
            EXPECT_EQ(std::count(files.begin(), files.end(), "f/101.jpg"), 0);
        }
        EXPECT_EQ(ReadWholeFile(dir.path() / "f" / "102.jpg"), PhotoBytes(102));
    }
}

// The format follows the output file's name unless --format says otherwise.
TEST_F(CliToolTest, OutputFormatFromTheFileName) {
    Site site(Pages(1));
    // Extensions count in any letter case. .ndjson means JSON lines and .txt means TSV. --format
    // overrides the name, and it makes a .json name usable.
    const struct {
        std::string file;
        std::vector<std::string> more;
        std::string starts;
    } cases[] = {
        {"rows.csv", {}, "序号,会员ID,"},
        {"ROWS.CSV", {}, "序号,会员ID,"},
        {"rows.jsonl", {}, "{\"index\":\"0\","},
        {"rows.ndjson", {}, "{\"index\":\"0\","},
        {"rows.tsv", {}, "序号\t会员ID\t"},
        {"rows.txt", {}, "序号\t会员ID\t"},
        {"rows.csv", {"--format", "tsv"}, "序号\t会员ID\t"},
        {"rows.jsonl", {"--format", "csv"}, "序号,会员ID,"},
        {"rows.json", {"--format", "jsonl"}, "{\"index\":\"0\","},
        {"rows.csv", {"--bom"}, "\xEF\xBB\xBF序号,会员ID,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + testing::PrintToString(c.more));
        TempDirectory dir;
        std::vector<std::string> args = {
            "search", "--host", site.Host(), "--gender",
            "1",      "-q",     "-o",        (dir.path() / c.file).string()};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const auto result = testing_support::RunProgram(MIYOUTONG_CLI, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The rows are read back from the -o file, not from standard output.
        const std::string rows = ReadWholeFile(dir.path() / c.file);
        EXPECT_TRUE(rows.starts_with(c.starts)) << rows.substr(0, 200);
        // JSON lines have no header, so 20 lines; the other formats have 21.
        EXPECT_EQ(Lines(rows).size(), c.starts.starts_with("{") ? 20u : 21u);
    }
}

// `ls` of a saved path, from where the command ran, finds the photo.
TEST_F(CliToolTest, SavedPathOpensFromWhereTheCommandRan) {
    Site site(Pages(1));
    TempDirectory dir, io;
    // A bare relative folder, a relative one with ./ and a trailing slash, and an absolute one.
    for (const std::string& folder :
         {std::string("photos"), std::string("./here/photos/"), Utf8Path(dir.path() / "abs")}) {
        SCOPED_TRACE(folder);
        // Runs with dir as the working directory, so relative saved paths resolve from there.
        Started started = Start(
            io, {"search", "--host", site.Host(), "--gender", "0", "--download", folder, "-q"}, "",
            dir.str());
        ASSERT_TRUE(started.child.Started());
        EXPECT_EQ(Wait(started.child, kBound), 0);
        const auto lines = Lines(ReadWholeFile(started.out));
        ASSERT_EQ(lines.size(), 21u);
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The saved path is the last TSV field, unescaped. The member id is the three
            // characters after the first tab, 100 to 119 on page 1.
            const std::string path = Unescaped(line.substr(line.rfind('\t') + 1));
            const std::string id = line.substr(line.find('\t') + 1, 3);
            // With --gender 0, photos go under m/, while the gender 1 runs use f/.
            ASSERT_TRUE(path.ends_with(ShownPath("m/" + id + ".jpg"))) << line;
            const std::filesystem::path opened =
                FilePath(path).is_absolute() ? FilePath(path) : dir.path() / FilePath(path);
            EXPECT_EQ(ReadWholeFile(opened), PhotoBytes(std::stoi(id))) << path;
        }
    }
}

TEST_F(CliToolTest, AReaderThatGoesAwayEndsTheRunQuietly) {
    // Photos come slowly, so the reader leaves in the middle of the download.
    Site site(Pages(2), [](ScriptedConnection& c, int id) {
        // A 100 ms pause for each photo keeps the 40 photos from all being saved before the reader
        // leaves.
        c.Pause(100ms);
        GoodPhoto(c, id);
    });
    TempDirectory dir, io;
    ChildProcess child(MIYOUTONG_CLI,
                       {"search", "--host", site.Host(), "--gender", "1", "--download", dir.str()},
                       ChildStreams().Err(io.path() / "err"));
    ASSERT_TRUE(child.Started());
    // The header and the first row, then the reader closes, as `| head -2` does.
    EXPECT_EQ(child.ReadLine() + "\n", kHeader);
    // The first row is member 100, the first member of page 1.
    EXPECT_TRUE(child.ReadLine().starts_with("0\t100\t"));
    // Closing the read end does what head does once it has its lines.
    child.CloseOutput();
    // The program ends with kReaderGoneExitCode, prints nothing and leaves no .part file.
    EXPECT_EQ(Wait(child, kBound), kReaderGoneExitCode);
    EXPECT_EQ(ReadWholeFile(io.path() / "err"), "") << "no message for a reader that left";
    EXPECT_EQ(PartFiles(dir), std::vector<std::string>{});
    EXPECT_LT(dir.Files().size(), 40u) << "the download ended early";
}

// A reader gone before the first byte (`search ... | true`) ends the run as one gone later.
TEST_F(CliToolTest, AReaderGoneBeforeTheHeaderEndsTheRunQuietly) {
    Site site(Pages(2));
    for (const std::vector<std::string>& more :
         {std::vector<std::string>{"--quiet"}, {}, {"--download", "{dir}"}, {"--format", "csv"}}) {
        SCOPED_TRACE(testing::PrintToString(more));
        TempDirectory dir, io;
        std::vector<std::string> args = {"search", "--host", site.Host(), "--gender", "1"};
        for (const std::string& arg : more) {
            // The "{dir}" placeholder becomes the folder of this pass.
            args.push_back(arg == "{dir}" ? dir.str() : arg);
        }
        // ReaderGone starts the child with no reader on its output from the very beginning.
        ChildProcess child(MIYOUTONG_CLI, args, ChildStreams().Err(io.path() / "err").ReaderGone());
        ASSERT_TRUE(child.Started());
        // Nothing is fetched: no hit on the search page and no photo file.
        EXPECT_EQ(Wait(child, kBound), kReaderGoneExitCode);
        EXPECT_EQ(ReadWholeFile(io.path() / "err"), "");
        EXPECT_EQ(dir.Files(), std::vector<std::string>{}) << "nothing fetched for nobody";
        EXPECT_EQ(site.Hits(kSearchPath), 0);
    }
}

// ---- the parallel download ----

TEST_F(CliToolTest, ParallelDownloadEndsAsTheSerialOne) {
    struct Run {
        std::string out;
        std::map<std::string, std::string> files;
    };
    // Runs one download into a fresh folder, quiet, and returns its rows and files for comparison.
    const auto download = [](const std::vector<std::string>& args) {
        TempDirectory dir;
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--download", dir.str(), "-q"});
        const auto result = testing_support::RunProgram(MIYOUTONG_CLI, all);
        Run run;
        run.out = result.out;
        // The saved paths name the folder the run was given.
        const std::string shown = Escaped(dir.str());
        // Each escaped folder name in the rows becomes DIR, so runs in different folders compare
        // equal.
        for (size_t at = run.out.find(shown); at != std::string::npos; at = run.out.find(shown)) {
            run.out.replace(at, shown.size(), "DIR");
        }
        for (const std::string& file : dir.Files()) {
            run.files[file] = ReadWholeFile(dir.path() / file);
        }
        // With -q, standard error is expected to be empty exactly when the run exits 0.
        EXPECT_EQ(result.exitCode, result.err.empty() ? 0 : 1) << result.err;
        return run;
    };
    // The demo service has photos that fail; a made-up site has photos answered out of order.
    Site shuffled(Pages(3), [](ScriptedConnection& c, int id) {
        // Pauses of (id*7)%23 ms make photos end out of order: member 101 waits 17 ms, 102 only 1
        // ms.
        c.Pause(std::chrono::milliseconds((id * 7) % 23));
        // Ids divisible by 11, such as 110, get status 500, so every run has failed rows to match.
        if (id % 11 == 0) {
            c.Send(ScriptedResponse(500, ""));
        } else {
            GoodPhoto(c, id);
        }
    });
    const std::vector<std::vector<std::string>> searches = {
        {"search", "--host", Host(), "--gender", "1", "--start-region", "9"},
        {"search", "--host", shuffled.Host(), "--gender", "0"},
    };
    for (const auto& args : searches) {
        SCOPED_TRACE(args[2]);
        // The serial run, with one job, is the reference.
        std::vector<std::string> serial = args;
        serial.insert(serial.end(), {"--jobs", "1"});
        const Run one = download(serial);
        // The serial run must save more than ten photos and fail some, so both kinds of row are
        // compared.
        ASSERT_GT(one.files.size(), 10u);
        EXPECT_NE(one.out.find("\t下载失败\t"), std::string::npos);
        for (const std::string jobs : {"4", "16"}) {
            std::vector<std::string> parallel = args;
            parallel.insert(parallel.end(), {"--jobs", jobs});
            const Run many = download(parallel);
            // Four jobs and sixteen jobs must print the same rows in the same order, and save the
            // same files with the same bytes.
            EXPECT_EQ(many.out, one.out) << jobs;
            EXPECT_EQ(many.files, one.files) << jobs;
        }
    }
}

// A member listed twice, on adjacent rows (the service's pages can shift while they are walked),
// has one photo file: it is fetched once, the file holds it whole with no temporary file left,
// both rows read as saved, and the run succeeds.
TEST_F(CliToolTest, AMemberListedTwiceIsFetchedOnceForBothRows) {
    const PageScript twice = [](ScriptedConnection& c, int page, const std::string& base) {
        if (page > 1) {
            NoResultPage(c);
            return;
        }
        std::vector<testing_support::MemberEntry> members;
        for (const testing_support::MemberEntry& member : PageMembers(1, base, 10)) {
            // Each of ten members appears twice in a row: twenty rows on page 1, then the
            // no-result page.
            members.insert(members.end(), {member, member});
        }
        c.Send(ScriptedResponse(200, testing_support::ResultPageHtml(members)));
    };
    // Slow photos, so that the two rows of a member would be fetched at the same time.
    Site site(twice, [](ScriptedConnection& c, int id) {
        // 30 ms for each photo, so with four jobs both rows of a member would be in flight
        // together if the photo were fetched twice.
        c.Pause(30ms);
        GoodPhoto(c, id);
    });
    TempDirectory dir, io;
    Started started = Start(io, {"search", "--host", site.Host(), "--gender", "1", "--jobs", "4",
                                 "--download", dir.str()});
    ASSERT_TRUE(started.child.Started());
    EXPECT_EQ(Wait(started.child, kBound), 0) << ReadWholeFile(started.err);
    const auto lines = Lines(ReadWholeFile(started.out));
    ASSERT_EQ(lines.size(), 21u);
    for (size_t row = 1; row < lines.size(); ++row) {
        // Rows 1 and 2 show member 100, rows 3 and 4 member 101, and so on: 100 + (row-1)/2.
        const std::string id = std::to_string(100 + (row - 1) / 2);
        EXPECT_TRUE(lines[row].ends_with("\t下载完成\t" +
                                         Escaped(dir.str() + ShownPath("/f/" + id + ".jpg"))))
            << lines[row];
    }
    EXPECT_EQ(dir.Files().size(), 10u);
    EXPECT_EQ(PartFiles(dir), std::vector<std::string>{});
    for (int id = 100; id < 110; ++id) {
        const std::string name = std::to_string(id) + ".jpg";
        // One request for each photo, though two rows name it.
        EXPECT_EQ(site.Hits("/photo/" + name), 1) << name;
        EXPECT_EQ(ReadWholeFile(dir.path() / "f" / name), PhotoBytes(id)) << name;
    }
    // The summary counts rows: 20 saved for ten files.
    EXPECT_NE(ReadWholeFile(started.err).find("photos 20 saved, 0 failed"), std::string::npos);
}

// ---- help ----

// Columns on a terminal: the CJK characters of the help texts (three UTF-8 bytes from 0xE3 to
// 0xE9) take two, every other character one.
size_t Columns(const std::string& line) {
    // Each step moves i past a whole UTF-8 character, judged by its lead byte: one byte below
    // 0x80, two below 0xE0, three below 0xF0, else four. For example, "男 x" is 3+1+1 bytes and
    // 2+1+1 = 4 columns.
    size_t columns = 0;
    for (size_t i = 0; i < line.size();) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const bool cjk = lead >= 0xE3 && lead <= 0xE9;
        columns += cjk ? 2 : 1;
        // Continuation bytes are skipped here, never read as leads.
        i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return columns;
}

TEST(CliHelp, LinesFitTheTerminalWithAGapBeforeEachDescription) {
    // COLUMNS sets the width the help is wrapped to; both 60 and 100 are tried.
    for (const std::string width : {"60", "100"}) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--help"}, {"search", "--help"}, {"url", "--help"}}) {
            SCOPED_TRACE(width + " " + args[0]);
            const auto help = testing_support::RunProgramWith(MIYOUTONG_CLI, args, "",
                                                              {"COLUMNS=" + width}, std::nullopt);
            ASSERT_EQ(help.exitCode, 0);
            const auto lines = Lines(help.out);
            // Descriptions start at the column where their continued lines start.
            size_t column = 0;
            // The description column is the indent of the last non-blank line that starts with
            // four spaces.
            for (const std::string& line : lines) {
                EXPECT_LE(Columns(line), std::stoul(width)) << line;
                if (line.starts_with("    ") && line.find_first_not_of(' ') != std::string::npos) {
                    column = line.find_first_not_of(' ');
                }
            }
            // A column past 4 shows that at least one continued description was found.
            ASSERT_GT(column, 4u) << help.out;
            // An option, two spaces at least, its description; or the option alone and its
            // description below.
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                // Only option lines, which start with two spaces and a dash, are checked.
                if (!line.starts_with("  -")) {
                    continue;
                }
                // The first two-space gap after the indent ends the option. With no gap the option
                // stands alone, and its description starts on the next line at the column.
                const size_t gap = line.find("  ", 2);
                if (gap == std::string::npos) {
                    ASSERT_LT(i + 1, lines.size()) << line;
                    EXPECT_EQ(lines[i + 1].find_first_not_of(' '), column) << line;
                } else {
                    // The gap fits before the column, and the description starts exactly at it.
                    EXPECT_LE(gap + 2, column) << line;
                    EXPECT_EQ(line.find_first_not_of(' ', gap), column) << line;
                }
            }
        }
    }
}

// The demo service's usage goes where it was asked for.
TEST(DemoServiceUsage, HelpOnStandardOutputBadArgumentOnStandardError) {
    // Help goes to standard output, exits with 0 and leaves standard error empty.
    const auto help = testing_support::RunProgram(MIYOUTONG_DEMO_SERVICE, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--latency-ms"), std::string::npos);
    EXPECT_EQ(help.err, "");
    // An unknown option exits with 2, is named on standard error and leaves standard output empty.
    const auto bad = testing_support::RunProgram(MIYOUTONG_DEMO_SERVICE, {"--frobnicate", "1"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("--frobnicate"), std::string::npos);
}

}  // namespace
}  // namespace miyoutong
