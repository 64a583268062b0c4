#pragma once

// Contract tests of the control surface, shared by every implementation. An implementation's
// test file instantiates the suite with a factory:
//   INSTANTIATE_TEST_SUITE_P(Memory, ControlSurfaceContract, testing::Values(MakeMemory));

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "controls/control_surface.h"
#include "controls/option_lock.h"
#include "text/gbk.h"

namespace miyoutong::testing_support {

// Gives a fresh surface; `shutdown` shuts a surface of this kind down; `rowsShown` gives the
// column 0 texts of the rows the user sees, shutdown or not; `run` carries out a callable on the
// side the test should call from (the UI thread, or a worker whose reads wait for the UI thread).
// `handsOver`: a worker's read waits for the test's thread, which stands for the UI thread, to
// handle its events.
struct ContractTarget {
    std::string name;
    std::function<std::shared_ptr<ControlSurface>()> make;
    std::function<void(ControlSurface&)> shutdown;
    std::function<std::vector<std::string>(ControlSurface&)> rowsShown;
    bool handsOver = false;
    std::function<void(const std::function<void()>&)> run = [](const auto& body) { body(); };
};

inline std::ostream& operator<<(std::ostream& out, const ContractTarget& target) {
    return out << target.name;
}

class ControlSurfaceContract : public ::testing::TestWithParam<ContractTarget> {
protected:
    void SetUp() override { surface_ = GetParam().make(); }
    void Run(const std::function<void()>& body) { GetParam().run(body); }
    void Shutdown() { GetParam().shutdown(*surface_); }
    std::vector<std::string> RowsShown() { return GetParam().rowsShown(*surface_); }
    ControlSurface& surface() { return *surface_; }

private:
    std::shared_ptr<ControlSurface> surface_;
};

TEST_P(ControlSurfaceContract, ComboEdges) {
    Run([&] {
        ControlSurface& c = surface();
        const Control list = Control::组合框_起始年龄;
        // An empty list selects nothing, whatever the index.
        c.ComboSelect(list, 0);
        EXPECT_EQ(c.ComboSelection(list), -1);
        EXPECT_EQ(c.ComboItemValue(list, -1), -1);
        EXPECT_EQ(c.ComboItemValue(list, 0), -1);

        c.ComboAddItem(list, Gbk("请选择"), -1);
        EXPECT_EQ(c.ComboSelection(list), -1) << "adding an item selects nothing";
        c.ComboAddItem(list, "30", 30);
        c.ComboAddItem(list, "20");  // no value carries 0, and no sorting
        EXPECT_EQ(c.ComboItemCount(list), 3);
        EXPECT_EQ(c.ComboItemText(list, 0), Gbk("请选择"));
        EXPECT_EQ(c.ComboItemText(list, 1), "30");
        EXPECT_EQ(c.ComboItemText(list, 2), "20");
        EXPECT_EQ(c.ComboItemValue(list, 2), 0);
        EXPECT_EQ(c.ComboItemValue(list, 3), -1);

        struct Case {
            int select;
            int expected;
        };
        for (const Case& k :
             {Case{1, 1}, Case{99, 2}, Case{0, 0}, Case{-1, -1}, Case{2, 2}, Case{-7, -1}}) {
            c.ComboSelect(list, k.select);
            EXPECT_EQ(c.ComboSelection(list), k.expected) << "select " << k.select;
        }
        EXPECT_EQ(c.ComboItemValue(list, c.ComboSelection(list)), -1);

        c.ComboSelect(list, 1);
        c.ComboClear(list);
        EXPECT_EQ(c.ComboItemCount(list), 0);
        EXPECT_EQ(c.ComboSelection(list), -1);
    });
}

TEST_P(ControlSurfaceContract, DisabledControlsKeepTheirState) {
    Run([&] {
        ControlSurface& c = surface();
        c.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
        c.ComboAddItem(Control::组合框_性别, Gbk("女"), 1);
        c.ComboSelect(Control::组合框_性别, 1);
        c.SetChecked(Control::选择框2, true);
        c.SetEnabled(Control::组合框_性别, false);
        c.SetEnabled(Control::选择框2, false);
        EXPECT_FALSE(c.IsEnabled(Control::组合框_性别));
        EXPECT_EQ(c.ComboSelection(Control::组合框_性别), 1);
        EXPECT_EQ(c.ComboItemValue(Control::组合框_性别, 1), 1);
        EXPECT_EQ(c.CheckState(Control::选择框2), 1);
        // Still settable while disabled.
        c.ComboSelect(Control::组合框_性别, 0);
        c.SetChecked(Control::选择框2, false);
        EXPECT_EQ(c.ComboSelection(Control::组合框_性别), 0);
        EXPECT_EQ(c.CheckState(Control::选择框2), 0);
    });
}

TEST_P(ControlSurfaceContract, ResultListEdges) {
    Run([&] {
        ControlSurface& c = surface();
        EXPECT_EQ(c.RowCount(), 0);
        EXPECT_EQ(c.RowSelection(), -1);
        c.InsertRow(-1, "a");
        c.InsertRow(5, "b");  // past the end appends
        c.InsertRow(0, "c");  // in front
        EXPECT_EQ(c.RowCount(), 3);
        EXPECT_EQ(c.CellText(0, 0), "c");
        EXPECT_EQ(c.CellText(1, 0), "a");
        EXPECT_EQ(c.CellText(2, 0), "b");

        c.SetCellText(1, 8, Gbk("m/1.jpg"));
        c.SetCellText(1, 7, Gbk("下载完成"));
        EXPECT_EQ(c.CellText(1, 8), Gbk("m/1.jpg"));
        EXPECT_EQ(c.CellText(1, 7), Gbk("下载完成"));
        EXPECT_EQ(c.CellText(1, 3), "");

        for (auto [row, column] : {std::pair{-1, 0}, std::pair{3, 0}, std::pair{0, -1},
                                   std::pair{0, kResultColumnCount}}) {
            EXPECT_EQ(c.CellText(row, column), "") << row << "," << column;
        }
        c.DeleteAllRows();
        EXPECT_EQ(c.RowCount(), 0);
        EXPECT_EQ(c.CellText(0, 0), "");
    });
}

TEST_P(ControlSurfaceContract, CaptionsAndCheckBoxes) {
    Run([&] {
        ControlSurface& c = surface();
        c.SetCaption(Control::标签11, Gbk("已搜索到：3个美女"));
        EXPECT_EQ(c.Caption(Control::标签11), Gbk("已搜索到：3个美女"));
        EXPECT_EQ(c.CheckState(Control::选择框1), 0);
        c.SetChecked(Control::选择框1, true);
        EXPECT_EQ(c.CheckState(Control::选择框1), 1);
    });
}

TEST_P(ControlSurfaceContract, OptionLockCoversExactlyThirteenControls) {
    Run([&] {
        ControlSurface& c = surface();
        for (int round = 0; round < 2; ++round) {  // twice: same state
            SetOptionsLocked(c, true);
        }
        for (Control control : AllControls()) {
            const bool locked = std::find(kOptionLockControls.begin(), kOptionLockControls.end(),
                                          control) != kOptionLockControls.end();
            EXPECT_EQ(c.IsEnabled(control), !locked) << ControlName(control);
        }
        SetOptionsLocked(c, false);
        SetOptionsLocked(c, false);
        for (Control control : AllControls()) {
            EXPECT_TRUE(c.IsEnabled(control)) << ControlName(control);
        }
    });
}

// ---- writes handed over, reads that wait ----

// Writes alone and writes in one piece, each read after them sees them all, in the order made.
TEST_P(ControlSurfaceContract, ReadsSeeEveryWriteMadeBeforeThemInOrder) {
    Run([&] {
        ControlSurface& c = surface();
        c.InsertRow(-1, "before");
        WriteBatch page;
        page.InsertRow(1, "a");
        page.SetCellText(1, 1, "first");
        page.SetCellText(1, 1, "second");
        page.SetCaption(Control::标签11, Gbk("已搜索到：2个美女"));
        page.SetEnabled(Control::按钮1, false);
        c.Post(std::move(page));
        EXPECT_EQ(c.RowCount(), 2);
        EXPECT_EQ(c.CellText(1, 1), "second");
        EXPECT_EQ(c.Caption(Control::标签11), Gbk("已搜索到：2个美女"));
        EXPECT_FALSE(c.IsEnabled(Control::按钮1));

        for (int i = 0; i < 3; ++i) {
            WriteBatch one;
            one.InsertRow(-1, "p" + std::to_string(i));
            c.Post(std::move(one));
            c.InsertRow(-1, "s" + std::to_string(i));
            c.SetCellText(c.RowCount() - 1, 2, "cell" + std::to_string(i));
        }
        c.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
        c.ComboSelect(Control::组合框_性别, 0);
        c.SetEnabled(Control::按钮1, true);
        std::vector<std::string> rows;
        std::string cell;
        int selection = -2;
        bool enabled = false;
        c.ReadTogether([&](ControlSurface& w) {
            for (int row = 0; row < w.RowCount(); ++row) {
                rows.push_back(w.CellText(row, 0));
            }
            cell = w.CellText(7, 2);
            selection = w.ComboSelection(Control::组合框_性别);
            enabled = w.IsEnabled(Control::按钮1);
        });
        EXPECT_EQ(rows,
                  (std::vector<std::string>{"before", "a", "p0", "s0", "p1", "s1", "p2", "s2"}));
        EXPECT_EQ(cell, "cell2");
        EXPECT_EQ(selection, 0);
        EXPECT_TRUE(enabled);
    });
}

// Many writes to one cell and one label: the last one made is the one that stays.
TEST_P(ControlSurfaceContract, WritesKeepTheirOrder) {
    Run([&] {
        ControlSurface& c = surface();
        c.InsertRow(-1, "0");
        for (int i = 0; i < 300; ++i) {
            WriteBatch writes;
            writes.SetCellText(0, 7, "state" + std::to_string(i));
            writes.SetCaption(Control::标签11, std::to_string(i));
            c.Post(std::move(writes));
            c.SetCellText(0, 8, "path" + std::to_string(i));
        }
        EXPECT_EQ(c.CellText(0, 7), "state299");
        EXPECT_EQ(c.CellText(0, 8), "path299");
        EXPECT_EQ(c.Caption(Control::标签11), "299");
    });
}

TEST_P(ControlSurfaceContract, AfterShutdownWritesAreDroppedAndReadsGiveNothing) {
    surface().InsertRow(-1, "kept");
    Shutdown();
    Run([&] {
        ControlSurface& c = surface();
        WriteBatch writes;
        writes.InsertRow(-1, "late");
        c.Post(std::move(writes));
        c.InsertRow(-1, "late");
        bool ran = false;
        c.ReadTogether([&](ControlSurface&) { ran = true; });
        EXPECT_FALSE(ran);
        // Every read is neutral now.
        EXPECT_EQ(c.RowCount(), 0);
        EXPECT_EQ(c.CellText(0, 0), "");
        EXPECT_EQ(c.ComboSelection(Control::组合框_性别), -1);
    });
    surface().HandlePendingEvents();
    EXPECT_EQ(RowsShown(), std::vector<std::string>{"kept"});
}

// A worker's writes return at once, whether or not the test's thread (the UI thread) handles
// events; its read waits for that thread, and only shutdown can release it here. What was handed
// over and not carried out by then is dropped.
TEST_P(ControlSurfaceContract, ShutdownReleasesAWorkerBlockedInARead) {
    using namespace std::chrono_literals;
    std::atomic<bool> wrote{false};
    auto worker = std::async(std::launch::async, [&] {
        WriteBatch page;
        page.InsertRow(-1, "handed over");
        surface().Post(std::move(page));
        surface().SetCaption(Control::标签11, "handed over");
        wrote = true;
        return surface().RowCount();
    });
    const bool returnedAtOnce = worker.wait_for(200ms) == std::future_status::ready;
    EXPECT_TRUE(wrote.load());
    EXPECT_EQ(returnedAtOnce, !GetParam().handsOver);
    Shutdown();
    const bool released = worker.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(released);
    while (worker.wait_for(10ms) != std::future_status::ready) {
        surface().HandlePendingEvents();  // only when the release failed: lets the worker end
    }
    EXPECT_EQ(worker.get(), returnedAtOnce ? 1 : 0);
    // Nothing the worker handed over reaches the window after shutdown.
    surface().HandlePendingEvents();
    EXPECT_EQ(RowsShown().size(), returnedAtOnce ? 1u : 0u);
}

}  // namespace miyoutong::testing_support
