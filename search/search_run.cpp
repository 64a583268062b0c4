/*
 * Runs a member search from the Search button to its end. The button handler clears the list and
 * locks the options; the worker collects the criteria and builds the URL prefix. The page walk
 * then appends rows while PageFailures tallies the fetches. Afterwards one message reports either
 * failure or completion, and the options are either unlocked or handed to the photo download. A
 * stop ends the run without messages and without unlocking.
 */
#include "search/search_run.h"

#include <filesystem>

#include "common/program_directory.h"
#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "platform/paths.h"
#include "search/result_parser.h"
#include "text/gbk.h"
#include "web/url.h"

namespace miyoutong {

bool OnSearchClicked(ControlSurface& controls, const std::function<bool()>& startWorker) {
    // Selection 0 of the gender list stands for no gender chosen; nothing is cleared or locked
    // then.
    if (controls.ComboSelection(Control::组合框_性别) == 0) {
        controls.ShowMessage(Gbk("请选择性别！"), kMessageIconInformation, Gbk("提示"));
        return false;
    }
    // Because the list is cleared before the worker starts, ReadResultListState sees an empty list
    // and row numbering starts at 0.
    controls.DeleteAllRows();
    SetOptionsLocked(controls, true);
    if (!startWorker()) {
        SetOptionsLocked(controls, false);
        return false;
    }
    return true;
}

void RunSearch(ControlSurface& controls, const RegexHolder& regex, const StopFlag& stop,
               std::string_view searchHost) {
    // The options are locked here as well, so a run started without the button also keeps them
    // fixed while it reads them.
    SetOptionsLocked(controls, true);
    const SearchCriteria criteria = CollectSearchCriteria(controls);
    // The edm flag is always 1, so every prefix carries "&edm=1".
    const std::string prefix = BuildSearchUrl(criteria, 1, searchHost);
    WalkResultPages(controls, regex, prefix, stop);
}

PageFailures FetchResultPages(ControlSurface& controls, const RegexHolder& regex,
                              const std::string& prefix, const StopFlag& stop,
                              const FetchLimits& limits) {
    // The state is read once. `list` is captured by reference, so row numbers and the count carry
    // on from page to page.
    ResultListState list = ReadResultListState(controls);
    PageFailures failures;
    PageWalkHooks hooks;
    hooks.rows = [&](int, const std::vector<MemberTexts>& entries) {
        AppendResultRows(controls, list, entries);
    };
    hooks.afterFetch = [&failures](const PageFetch& fetch) {
        failures.Count(fetch);
        // While no page has had an HTTP answer, the first fetch ends the walk. For example, status
        // 0 on page 1 gives one attempt and no answer, so the hook returns false. After one
        // answer, the walk goes on past failed pages.
        return !failures.NothingAnswers();
    };
    hooks.limits = limits;
    WalkPages(regex, prefix, stop, hooks);
    return failures;
}

namespace {

// "http://host:port" of a page address, as the user would type it.
std::string SiteOf(const std::string& url) {
    // Drops the address's object part from the end; what remains is the scheme, host and port.
    return url.substr(0, url.size() - UrlObject(url).size());
}

// Where the demo service is expected (the address is the machine's own) and the folder holds the
// file that starts it with the window, the line that names that file.
std::string DemoStartLine(const std::string& prefix, const std::string& programDirectory) {
    const std::string host = UrlHost(prefix);
    const std::optional<std::string> launcher = DemoLauncherFileName();
    std::error_code error;
    // No line is given when the launcher name is missing, the host is not the machine's own, or
    // the file is absent. A file-system error is reported through `error` rather than thrown, and
    // also gives no line.
    if (!launcher || (host != "127.0.0.1" && host != "localhost") ||
        !std::filesystem::is_regular_file(FilePath(JoinPath(programDirectory, *launcher)), error)) {
        return {};
    }
    return Gbk("\n演示服务没有运行：请关闭本窗口，双击程序文件夹里的 " + *launcher +
               "，它会启动演示服务和本程序。");
}

std::string SearchFailedText(const PageFailures& failures, const std::string& prefix,
                             const std::string& programDirectory) {
    // There are two wordings: either nothing answered, or every fetched page failed although the
    // service answered.
    const std::string what = failures.NothingAnswers()
                                 ? "搜索失败：搜索服务没有应答，没有找到任何会员。"
                                 : "搜索失败：" + std::to_string(failures.Failed()) +
                                       " 个结果页都未能取得，没有找到任何会员。";
    std::string text =
        Gbk(what + "\n地址：") + SiteOf(prefix) + Gbk("\n原因：") + failures.FirstCauseGbk();
    if (failures.NothingAnswers()) {
        text += DemoStartLine(prefix, programDirectory);
    }
    return text;
}

std::string CompletionText(const PageFailures& failures) {
    std::string text = Gbk("搜索完成！如果你选择了下载相片，程序即将开始下载相片！");
    // Pages that failed among answered ones are reported by their count and the number of the
    // first one.
    if (failures.AnyFailed()) {
        text += Gbk("\n有 " + std::to_string(failures.Failed()) + " 个结果页未能取得（第一个是第 " +
                    std::to_string(failures.FirstFailedPage()) + " 页）：") +
                failures.FirstCauseGbk();
    }
    return text;
}

}  // namespace

void WalkResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                     const StopFlag& stop, const FetchLimits& limits) {
    const PageFailures failures = FetchResultPages(controls, regex, prefix, stop, limits);
    // A stop ends the run here, with no message and the options left as they are.
    if (stop) {
        return;
    }
    if (failures.AllFailed()) {
        controls.ShowMessage(SearchFailedText(failures, prefix, controls.ProgramDirectory()),
                             kMessageIconError, Gbk("提示"));
        if (!stop) {
            SetOptionsLocked(controls, false);
        }
        return;
    }
    controls.ShowMessage(CompletionText(failures), kMessageIconInformation, Gbk("提示"));
    // The stop may have been set while the completion message was up.
    if (stop) {
        return;
    }
    // The photo download takes over the unlocking; without it, the options are unlocked now.
    if (controls.CheckState(Control::选择框2) == 1) {
        DownloadPhotos(controls, stop, limits);
    } else {
        SetOptionsLocked(controls, false);
    }
}

}  // namespace miyoutong
