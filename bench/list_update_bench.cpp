// How fast result rows can be written into the real result list, cell by cell, as the parser
// does: from the UI thread directly, and from a worker that hands its writes over without waiting
// (each write alone, a row at a time, a page at a time); the worker reads the row count after
// every 2,000 rows, so its time per row is what the UI thread takes to carry the rows out.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>

#include "app/widgets/main_window.h"
#include "app/widgets/qt_control_surface.h"
#include "app/widgets/result_list.h"
#include "search/option_lists.h"
#include "text/gbk.h"

namespace {

miyoutong::QtControlSurface* surface = nullptr;
miyoutong::MainWindow* mainWindow = nullptr;

// One member row as the parser writes it: insert, columns 1 to 7, the count label with the new
// count. `index` is the row's index in the list.
void WriteRow(miyoutong::ControlWriter& controls, int index) {
    static const std::string cells[] = {
        "12345678",
        miyoutong::Gbk("小小鱼儿"),
        "26",
        miyoutong::Gbk("广东深圳"),
        "85",
        "http://127.0.0.1:18080/photo/12345678.jpg",
        miyoutong::Gbk("等待下载"),
    };
    static const std::string countBefore = miyoutong::Gbk("已搜索到：");
    static const std::string countAfter = miyoutong::Gbk("个美女");
    controls.InsertRow(index, std::to_string(index));
    for (int column = 1; column <= 7; ++column) {
        controls.SetCellText(index, column, cells[column - 1]);
    }
    controls.SetCaption(miyoutong::Control::标签11,
                        countBefore + std::to_string(index + 1) + countAfter);
}

constexpr int kRowsAtMost = 2000;  // a search never holds more than about a thousand rows

// Rows handed over `perPiece` at a time (0: every write alone). Time is per row.
void WriteRows(benchmark::State& state, int perPiece) {
    int row = 0;
    miyoutong::WriteBatch piece;
    for (auto _ : state) {
        if (perPiece == 0) {
            WriteRow(*surface, row);
        } else {
            WriteRow(piece, row);
            if ((row + 1) % perPiece == 0) {
                surface->Post(std::exchange(piece, {}));
            }
        }
        if (++row == kRowsAtMost) {
            surface->Post(std::exchange(piece, {}));
            benchmark::DoNotOptimize(surface->RowCount());  // waits until all are carried out
            surface->DeleteAllRows();
            row = 0;
        }
    }
    surface->Post(std::exchange(piece, {}));
    benchmark::DoNotOptimize(surface->RowCount());
    surface->DeleteAllRows();
    state.SetItemsProcessed(state.iterations());
}

void UiThread_WriteRows(benchmark::State& state) {
    WriteRows(state, 0);
}
void Worker_WriteRows(benchmark::State& state) {
    WriteRows(state, 0);
}
// A row a piece.
void Worker_WriteRowsByRow(benchmark::State& state) {
    WriteRows(state, 1);
}
// A page of 20 rows a piece, as the search hands them over.
void Worker_WriteRowsByPage(benchmark::State& state) {
    WriteRows(state, 20);
}

BENCHMARK(UiThread_WriteRows)->UseRealTime();
BENCHMARK(Worker_WriteRows)->UseRealTime();
BENCHMARK(Worker_WriteRowsByRow)->UseRealTime();
BENCHMARK(Worker_WriteRowsByPage)->UseRealTime();

// A photo's marks in the download, handed over as one piece, in a list of 1,100 rows, mostly
// below the visible ones; the worker reads the row count after each pass over the list.
void Worker_MarkPhotoRows(benchmark::State& state) {
    constexpr int kRows = 1100;
    surface->DeleteAllRows();
    miyoutong::WriteBatch list;
    for (int row = 0; row < kRows; ++row) {
        WriteRow(list, row);
    }
    surface->Post(std::move(list));
    const std::string done = miyoutong::Gbk("下载完成");
    int row = 0;
    for (auto _ : state) {
        miyoutong::WriteBatch marks;
        marks.SetCellText(row, miyoutong::kColumnSavedPath, "m/12345678.jpg");
        marks.SetCellText(row, miyoutong::kColumnDownloadState, done);
        surface->Post(std::move(marks));
        if (++row == kRows) {
            benchmark::DoNotOptimize(surface->RowCount());
            row = 0;
        }
    }
    benchmark::DoNotOptimize(surface->RowCount());
}
BENCHMARK(Worker_MarkPhotoRows)->UseRealTime();

// One full drawing of the list's visible rows, as after a layout of the view.
void UiThread_PaintVisibleRows(benchmark::State& state) {
    surface->DeleteAllRows();
    for (int row = 0; row < 100; ++row) {
        surface->InsertRow(-1, std::to_string(row));
        for (int column = 1; column <= 8; ++column) {
            surface->SetCellText(row, column, miyoutong::Gbk("广东深圳 12345678"));
        }
    }
    QWidget* viewport = mainWindow->Results()->viewport();
    QCoreApplication::processEvents();
    viewport->setUpdatesEnabled(true);
    for (auto _ : state) {
        viewport->repaint();
    }
}
BENCHMARK(UiThread_PaintVisibleRows)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One call from the worker, round trip to the UI thread and back.
void Worker_ReadOneCell(benchmark::State& state) {
    surface->InsertRow(-1, "0");
    for (auto _ : state) {
        benchmark::DoNotOptimize(surface->CellText(0, 0));
    }
}
BENCHMARK(Worker_ReadOneCell)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        json = json || std::string_view(argv[i]) == "--benchmark_format=json";
    }
    benchmark::Initialize(&argc, argv);
    miyoutong::MainWindow window;
    miyoutong::QtControlSurface controls(window);
    miyoutong::FillStoredOptionLists(controls);
    surface = &controls;
    mainWindow = &window;
    if (!qEnvironmentVariableIsSet("BENCH_HIDDEN"))
        window.show();

    // On the UI thread first, then from a worker while the UI thread runs its event loop. A
    // reporter of its own for each run: one does not survive a second run. With JSON that makes
    // two documents, one after the other.
    const auto reporter = [json]() -> std::unique_ptr<benchmark::BenchmarkReporter> {
        if (json) {
            return std::make_unique<benchmark::JSONReporter>();
        }
        return std::make_unique<benchmark::ConsoleReporter>();
    };
    benchmark::RunSpecifiedBenchmarks(reporter().get(), "UiThread_");
    std::thread worker([&] {
        benchmark::RunSpecifiedBenchmarks(reporter().get(), "Worker_");
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    worker.join();
    benchmark::Shutdown();
    return 0;
}
