#include "search/search_run.h"

#include <vector>

#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "search/page_cut.h"
#include "search/result_parser.h"
#include "text/gbk.h"
#include "text/text.h"
#include "web/cancellable_fetch.h"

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

void FetchResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                      const StopFlag& stop, const PageWalkHooks& hooks) {
    PageFetch fetch;
    FetchOptions options = CancellableFetchOptions(controls, stop);
    options.limits = hooks.limits;
    if (hooks.afterFetch) {
        options.statusCode = &fetch.status;
        options.complete = &fetch.complete;
        options.failure = &fetch.failure;
    }
    // A page's rows go to the window while the next page's request is at the server, so that the
    // window's turn overlaps the server's; the last page's once the walk ends.
    int unlistedPage = 0;
    std::vector<MemberTexts> unlisted;
    const auto listRows = [&] {
        if (unlistedPage == 0) {
            return;
        }
        AppendResultRows(controls, unlisted);
        if (hooks.afterRows) {
            hooks.afterRows(unlistedPage, static_cast<int>(unlisted.size()));
        }
        unlistedPage = 0;
        unlisted.clear();
    };
    options.whileUnderWay = listRows;

    for (int page = 1; page <= kLastResultPage && !stop; ++page) {
        if (hooks.beforePage) {
            hooks.beforePage(page);
        }
        const std::string pageText = FetchText(prefix + DecimalText(page), options);
        if (stop) {
            break;
        }
        fetch.page = page;
        if (hooks.afterFetch && !hooks.afterFetch(fetch)) {
            break;
        }
        if (HoldsNoResultText(pageText)) {
            break;
        }
        unlisted = MatchResultBlock(regex, CutMemberBlock(pageText));
        unlistedPage = page;
    }
    listRows();
}

void WalkResultPages(ControlSurface& controls, const RegexHolder& regex, const std::string& prefix,
                     const StopFlag& stop) {
    FetchResultPages(controls, regex, prefix, stop);
    if (stop) {
        return;
    }
    controls.ShowMessage(Gbk("搜索完成！如果你选择了下载相片，程序即将开始下载相片！"),
                         kMessageIconInformation, Gbk("提示"));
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
