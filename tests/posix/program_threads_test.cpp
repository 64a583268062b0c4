// The whole program when its search worker cannot start, made so with glibc's default thread
// attributes.

#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "app/widgets/result_list.h"
#include "controls/option_lock.h"
#include "support/program_fixture.h"
#include "support/threads_cannot_start.h"

namespace miyoutong {
namespace {

using testing_support::StartSearch;

class ProgramThreadsTest : public testing_support::ProgramFixture {};

// The worker start is made to fail only inside the click, so this test checks what a failed start
// leaves behind: an emptied list, no option control left disabled, no message box, and one release
// as on any ordinary exit.
TEST_F(ProgramThreadsTest, SearchWhoseWorkerCannotStartLeavesTheWindowUsable) {
    ShipDatabase();
    int rowsAfter = -1;
    std::vector<std::string> lockedAfter;
    whenShown_ = [&](MainWindow& window) {
        // This placeholder row shows that the click clears the list even though no worker ever
        // runs.
        window.Results()->Rows().InsertRow(-1, "0");
        {
            // The guard covers only the click, so the wait below and the rest of the run have
            // threads that can start.
            testing_support::ThreadsCannotStart noThreads;
            StartSearch(window, false);
        }
        // Lets queued work from the click reach the widgets before they are read.
        QTest::qWait(50);
        rowsAfter = window.Results()->Rows().rowCount();
        // Names every option control still disabled; the expectation below wants none.
        for (Control control : kOptionLockControls) {
            if (!window.Widget(control)->isEnabled()) {
                lockedAfter.emplace_back(ControlName(control));
            }
        }
        window.close();
    };
    EXPECT_EQ(Start(), 0);
    EXPECT_EQ(rowsAfter, 0);
    EXPECT_EQ(lockedAfter, std::vector<std::string>{});
    EXPECT_TRUE(answerer_->answered().empty());
    EXPECT_EQ(released_, 1);
}

}  // namespace
}  // namespace miyoutong
