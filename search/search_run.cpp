#include "search/search_run.h"

#include "controls/option_lock.h"
#include "photos/photo_download.h"
#include "search/result_parser.h"
#include "text/gbk.h"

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
                      const StopFlag& stop) {
    ResultListState list = ReadResultListState(controls);
    PageWalkHooks hooks;
    hooks.rows = [&](int, const std::vector<MemberTexts>& entries) {
        AppendResultRows(controls, list, entries);
    };
    WalkPages(regex, prefix, stop, hooks);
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
