/*
 * Runs the checks between window creation and first show, each able to end the program before the
 * next: region database, then skin library, then regex object and option lists.
 */
#include "app/startup/startup.h"

#include "search/option_lists.h"
#include "text/gbk.h"

namespace miyoutong {

StartupOutcome OnMainWindowCreated(ControlSurface& controls, RegionCatalogue& regions,
                                   RegexHolder& regex, const StartupSteps& steps) {
    if (!regions.OpenRegionDatabase(controls.ProgramDirectory())) {
        // The system's text, then a line saying what was wrong with the file.
        const std::string reason =
            std::string(kRegionDatabaseFileName) + ": " + Utf8ToGbk(regions.Database().Failure());
        const int answer =
            controls.ShowMessage(Gbk("获取地区数据库失败，请重新下载本程序！\r\n是否重新下载本程序"
                                     "，点击确定进入下载网址！") +
                                     "\r\n\r\n" + reason,
                                 kMessageOkCancel | kMessageIconInformation, Gbk("提示"));
        // Only OK opens the download page; either answer ends the program.
        if (answer == kMessageResultOk) {
            controls.OpenAddress(steps.downloadPage);
        }
        return StartupOutcome::EndProgram;
    }
    // Only Unusable stops the program; an absent library leaves the default look.
    if (steps.applySkin(controls.ProgramDirectory()) == SkinResult::Unusable) {
        controls.ShowMessage(SkinFailureText(controls.ProgramDirectory()), kMessageOk);
        return StartupOutcome::FatalError;
    }
    // A failed regex object is not fatal: the message is shown, the option lists stay empty and
    // the window still opens.
    if (steps.createRegex(regex)) {
        FillOptionLists(controls, regions);
    } else {
        controls.ShowMessage(Gbk("正则表达式创建失败！"), kMessageOk);
    }
    return StartupOutcome::ShowWindow;
}

void FillOptionLists(ControlSurface& controls, RegionCatalogue& regions) {
    FillAgeLists(controls);
    regions.FillStartRegions(controls);
    FillHeightLists(controls);
}

}  // namespace miyoutong
