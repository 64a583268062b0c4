/*
 * Builds the GBK text and icon of the message that closes a photo download from a PhotoTally. The
 * message holds a headline, the counts, the folder and a reason, with advice on moving the program
 * when the folder failed.
 */
#include "photos/photo_report.h"

#include "controls/control_surface.h"
#include "text/gbk.h"

namespace miyoutong {

namespace {

using Stop = PhotoTally::Stop;

// The first line: what happened, in a few words.
std::string Headline(const PhotoTally& tally) {
    switch (tally.stop()) {
        case Stop::FolderFailed:
            return "相片下载中止：相片无法保存到文件夹里。";
        case Stop::NothingAnswers:
            return "相片下载中止：连续 " + std::to_string(kUnansweredPhotosToStop) +
                   " 张相片都没有得到服务器的应答。";
        case Stop::None:
            break;
    }
    // With no stop, the counts choose the words: 8 saved and 2 failed give the "但有 2 张" line. An
    // empty list, with nothing saved or failed, still reads as complete.
    if (tally.Failed() == 0) {
        return "相片下载完成";
    }
    if (tally.Saved() == 0) {
        return "相片下载失败：没有一张相片保存下来。";
    }
    return "相片下载完成，但有 " + std::to_string(tally.Failed()) + " 张相片未能下载。";
}

std::string Counts(const PhotoTally& tally, int rows) {
    std::string counts = "已保存 " + std::to_string(tally.Saved()) + " 张";
    if (tally.Failed() > 0) {
        counts += "，未能下载 " + std::to_string(tally.Failed()) + " 张";
    }
    // Rows never attempted are those after an early end: 10 rows with 5 attempted add "还有 5
    // 张没有下载".
    if (const int left = rows - tally.Attempted(); left > 0) {
        counts += "，还有 " + std::to_string(left) + " 张没有下载";
    }
    return counts + "。";
}

}  // namespace

PhotoReport MakePhotoReport(const PhotoTally& tally, int rows, const std::string& folder) {
    PhotoReport report;
    report.text =
        Gbk(Headline(tally) + "\n" + Counts(tally, rows) + "\n文件夹：") + Utf8ToGbk(folder);
    if (tally.Reason()) {
        report.text +=
            Gbk(tally.stop() == Stop::None && tally.Failed() > 1 ? "\n第一个原因：" : "\n原因：") +
            AttemptFailureTextGbk(*tally.Reason());
    }
    if (tally.stop() == Stop::FolderFailed) {
        report.text +=
            Gbk("\n请把程序的文件夹移到可以写入的地方（例如桌面或 D 盘，不要放在 "
                "Program Files 里），再搜索一次。");
    }
    const bool everySaved = tally.stop() == Stop::None && tally.Failed() == 0;
    const bool someSaved = tally.stop() == Stop::None && tally.Saved() > 0;
    report.icon = everySaved  ? kMessageIconInformation
                  : someSaved ? kMessageIconWarning
                              : kMessageIconError;
    return report;
}

}  // namespace miyoutong
