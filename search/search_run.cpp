#include "search/search_run.h"

#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "search/result_parser.h"
#include "text/gbk.h"
#include "web/url.h"

namespace miyoutong {

bool OnSearchClicked(ControlSurface& controls, const std::function<bool()>& startWorker) {
    if (controls.ComboSelection(Control::组合框_性别) == 0) {
        controls.ShowMessage(Gbk("请选择性别！"), kMessageIconInformation, Gbk("提示"));
        return false;
    }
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
    SetOptionsLocked(controls, true);
    const SearchCriteria criteria = CollectSearchCriteria(controls);
    const std::string prefix = BuildSearchUrl(criteria, 1, searchHost);
    WalkResultPages(controls, regex, prefix, stop);
}

PageFailures FetchResultPages(ControlSurface& controls, const RegexHolder& regex,
                              const std::string& prefix, const StopFlag& stop) {
    ResultListState list = ReadResultListState(controls);
    PageFailures failures;
    PageWalkHooks hooks;
    hooks.rows = [&](int, const std::vector<MemberTexts>& entries) {
        AppendResultRows(controls, list, entries);
    };
    hooks.afterFetch = [&failures](const PageFetch& fetch) {
        failures.Count(fetch);
        return true;
    };
    WalkPages(regex, prefix, stop, hooks);
    return failures;
}

namespace {

// "http://host:port" of a page address, as the user would type it.
std::string SiteOf(const std::string& url) {
    return url.substr(0, url.size() - UrlObject(url).size());
}

std::string SearchFailedText(const PageFailures& failures, const std::string& prefix) {
    return Gbk("搜索失败：" + std::to_string(failures.Failed()) +
               " 个结果页都未能取得，没有找到任何会员。\n地址：") +
           SiteOf(prefix) + Gbk("\n原因：") + failures.FirstCause();
}

std::string CompletionText(const PageFailures& failures) {
    std::string text = Gbk("搜索完成！如果你选择了下载相片，程序即将开始下载相片！");
    if (failures.AnyFailed()) {
        text += Gbk("\n有 " + std::to_string(failures.Failed()) + " 个结果页未能取得（第一个是第 " +
                    std::to_string(failures.FirstFailedPage()) + " 页）：") +
                failures.FirstCause();
    }
    return text;
}

}  // namespace

void WalkResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                     const StopFlag& stop) {
    const PageFailures failures = FetchResultPages(controls, regex, prefix, stop);
    if (stop) {
        return;
    }
    if (failures.AllFailed()) {
        controls.ShowMessage(SearchFailedText(failures, prefix), kMessageIconError, Gbk("提示"));
        if (!stop) {
            SetOptionsLocked(controls, false);
        }
        return;
    }
    controls.ShowMessage(CompletionText(failures), kMessageIconInformation, Gbk("提示"));
    if (stop) {
        return;
    }
    if (controls.CheckState(Control::选择框2) == 1) {
        DownloadPhotos(controls, stop);
    } else {
        SetOptionsLocked(controls, false);
    }
}

}  // namespace miyoutong
