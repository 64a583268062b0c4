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

// Gives a fresh surface; `shutdown` shuts a surface of this kind down; `run` carries out a
// callable on the side the test should call from (the UI thread, or a worker that waits for the
// UI thread). `handsOver`: a worker's call waits for the test's thread, which stands for the UI
// thread, to handle its events.
struct ContractTarget {
    std::string name;
    std::function<std::shared_ptr<ControlSurface>()> make;
    std::function<void(ControlSurface&)> shutdown;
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

        EXPECT_EQ(c.ComboAddItem(list, Gbk("请选择"), -1), 0);
        EXPECT_EQ(c.ComboSelection(list), -1) << "adding an item selects nothing";
        EXPECT_EQ(c.ComboAddItem(list, "30", 30), 1);
        EXPECT_EQ(c.ComboAddItem(list, "20"), 2);  // no value carries 0, and no sorting
        EXPECT_EQ(c.ComboItemCount(list), 3);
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
        EXPECT_EQ(c.InsertRow(-1, "a"), 0);
        EXPECT_EQ(c.InsertRow(5, "b"), 1);  // past the end appends
        EXPECT_EQ(c.InsertRow(0, "c"), 0);  // in front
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

// ---- batches ----

TEST_P(ControlSurfaceContract, BatchRunsInOrderAndReadsSeeTheWritesBeforeThem) {
    Run([&] {
        ControlSurface& c = surface();
        c.InsertRow(-1, "before");
        std::vector<std::string> seen;
        c.RunBatch([&](ControlSurface& w) {
            seen.push_back(std::to_string(w.RowCount()));
            const int row = w.InsertRow(-1, "a");
            w.SetCellText(row, 1, "first");
            seen.push_back(w.CellText(row, 1));
            w.SetCellText(row, 1, "second");
            seen.push_back(w.CellText(row, 1));
            w.RunBatch([](ControlSurface& inner) { inner.InsertRow(-1, "nested"); });
            seen.push_back(std::to_string(w.RowCount()));
            w.SetCaption(Control::标签11, Gbk("已搜索到：2个美女"));
            seen.push_back(GbkToUtf8(w.Caption(Control::标签11)));
            w.ComboAddItem(Control::组合框_性别, Gbk("男"), 0);
            w.ComboSelect(Control::组合框_性别, 0);
            seen.push_back(std::to_string(w.ComboSelection(Control::组合框_性别)));
            w.SetEnabled(Control::按钮1, false);
            seen.push_back(w.IsEnabled(Control::按钮1) ? "enabled" : "disabled");
        });
        EXPECT_EQ(seen, (std::vector<std::string>{"1", "first", "second", "3", "已搜索到：2个美女",
                                                  "0", "disabled"}));
        // What the batch wrote stays, and batches and single calls keep the order of the calls.
        for (int i = 0; i < 3; ++i) {
            c.RunBatch([i](ControlSurface& w) { w.InsertRow(-1, "b" + std::to_string(i)); });
            c.InsertRow(-1, "s" + std::to_string(i));
        }
        std::vector<std::string> rows;
        for (int row = 0; row < c.RowCount(); ++row) {
            rows.push_back(c.CellText(row, 0));
        }
        EXPECT_EQ(rows, (std::vector<std::string>{"before", "a", "nested", "b0", "s0", "b1", "s1",
                                                  "b2", "s2"}));
        EXPECT_EQ(c.CellText(1, 1), "second");
        EXPECT_FALSE(c.IsEnabled(Control::按钮1));
    });
}

TEST_P(ControlSurfaceContract, AfterShutdownABatchDoesNothingAndReturns) {
    surface().InsertRow(-1, "kept");
    Shutdown();
    Run([&] {
        bool ran = false;
        surface().RunBatch([&](ControlSurface& w) {
            ran = true;
            w.InsertRow(-1, "late");
        });
        EXPECT_FALSE(ran);
        // Every operation is neutral now.
        EXPECT_EQ(surface().RowCount(), 0);
        EXPECT_EQ(surface().InsertRow(-1, "late"), -1);
        EXPECT_EQ(surface().CellText(0, 0), "");
    });
}

// The test's thread handles no events while the worker waits: only shutdown can release it.
TEST_P(ControlSurfaceContract, ShutdownReleasesAWorkerWaitingOnABatch) {
    using namespace std::chrono_literals;
    std::atomic<bool> ran{false};
    auto worker = std::async(std::launch::async, [&] {
        surface().RunBatch([&](ControlSurface& w) {
            w.InsertRow(-1, "late");
            ran = true;
        });
    });
    const bool returnedAtOnce = worker.wait_for(100ms) == std::future_status::ready;
    EXPECT_EQ(returnedAtOnce, !GetParam().handsOver);
    Shutdown();
    const bool released = worker.wait_for(5s) == std::future_status::ready;
    EXPECT_TRUE(released);
    while (worker.wait_for(10ms) != std::future_status::ready) {
        surface().HandlePendingEvents();  // only when the release failed: lets the worker end
    }
    // A request that arrives after shutdown does nothing: a batch either ran before its caller
    // returned, or never runs.
    surface().HandlePendingEvents();
    EXPECT_EQ(ran.load(), returnedAtOnce);
}

}  // namespace miyoutong::testing_support
