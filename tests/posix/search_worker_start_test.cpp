// A search whose worker thread cannot start, made so with glibc's default thread attributes.

#include <gtest/gtest.h>

#include "controls/memory_control_surface.h"
#include "controls/option_lock.h"
#include "search/search_run.h"
#include "search/search_worker.h"
#include "support/threads_cannot_start.h"

namespace miyoutong {
namespace {

// No test server here: one starts the threads of its pool on a thread of its own, which could be
// just when no thread can start.
TEST(SearchWorkerStart, WorkerThatCannotStartLeavesTheListClearedAndTheOptionsUsable) {
    MemoryControlSurface controls;
    controls.InsertRow(-1, "0");
    SearchWorker worker;
    bool ran = false;
    bool started = true;
    {
        testing_support::ThreadsCannotStart noThreads;
        started = OnSearchClicked(
            controls, [&] { return worker.Start([&](const StopFlag&) { ran = true; }); });
    }
    EXPECT_FALSE(started);
    worker.Stop();
    EXPECT_FALSE(ran);
    EXPECT_EQ(controls.RowCount(), 0);
    EXPECT_TRUE(controls.Messages().empty());
    for (Control control : kOptionLockControls) {
        EXPECT_TRUE(controls.IsEnabled(control)) << ControlName(control);
    }
    // Once threads can start again, so can a search.
    EXPECT_TRUE(OnSearchClicked(
        controls, [&] { return worker.Start([&](const StopFlag&) { ran = true; }); }));
    worker.Stop();
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace miyoutong
