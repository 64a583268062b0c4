// What the user waits for in the result list's menu, with 1,100 rows listed (55 full pages):
// 导出全部… from the save dialog's OK to the file in place (the dialog answered at once), and
// 复制全部 to the text on the clipboard. Each goes through the menu's own action.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list_menu.h"
#include "text/gbk.h"

namespace {

constexpr int kRows = 1100;

miyoutong::MainWindow* mainWindow = nullptr;

// Rows as a search with the photo download leaves them: every cell filled, Chinese texts.
void ListMembers(miyoutong::QtControlSurface& controls) {
    const std::string nickname = miyoutong::Gbk("小小鱼儿");
    const std::string region = miyoutong::Gbk("广东深圳");
    const std::string saved = miyoutong::Gbk("下载完成");
    for (int row = 0; row < kRows; ++row) {
        const std::string id = std::to_string(10000000 + row * 7);
        controls.InsertRow(row, std::to_string(row));
        controls.SetCellText(row, miyoutong::kColumnMemberId, id);
        controls.SetCellText(row, miyoutong::kColumnNickname, nickname);
        controls.SetCellText(row, miyoutong::kColumnAge, std::to_string(20 + row % 30));
        controls.SetCellText(row, miyoutong::kColumnRegion, region);
        controls.SetCellText(row, miyoutong::kColumnIntegrity, std::to_string(row % 100));
        controls.SetCellText(row, miyoutong::kColumnPhotoUrl,
                             "http://127.0.0.1:18080/photos/" + id + ".jpg");
        controls.SetCellText(row, miyoutong::kColumnDownloadState, saved);
        controls.SetCellText(row, miyoutong::kColumnSavedPath, "f/" + id + ".jpg");
    }
}

void BM_ExportAllRows(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("搜索结果.csv"));
    miyoutong::ResultListMenu& menu = *mainWindow->ResultsMenu();
    menu.SetExportPathAsker([&path](QWidget*, const QString&) { return path; });
    for (auto _ : state) {
        menu.ExportAllRows();
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}
BENCHMARK(BM_ExportAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAllRows(benchmark::State& state) {
    miyoutong::ResultListMenu& menu = *mainWindow->ResultsMenu();
    for (auto _ : state) {
        menu.CopyAllRows();
    }
    state.counters["chars"] = static_cast<double>(QApplication::clipboard()->text().size());
}
BENCHMARK(BM_CopyAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    miyoutong::MainWindow window;
    miyoutong::QtControlSurface controls(window);
    mainWindow = &window;
    ListMembers(controls);
    window.show();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
