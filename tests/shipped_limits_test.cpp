// The fetch with the limits it ships with, against a server that accepts the connection, reads
// the request and then sends nothing: the stall limit ends it after 18 s. Slow on purpose (ctest
// label slow); every other slow-server case shortens the limits.

#include <gtest/gtest.h>

#include <chrono>

#include "support/raw_http_server.h"
#include "support/sanitizer_slowdown.h"
#include "web/fetch.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::RawConnection;
using testing_support::RawHttpServer;

TEST(ShippedLimits, SilentServerEndsTheFetchAfterTheStallLimit) {
    // Silent for longer than the stall limit should take; a fetch that outlasts this ends when
    // the server closes, and fails the bound below.
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.WaitForClientClose(40s);
    });
    const FetchOptions options;  // the shipped limits
    ASSERT_EQ(options.limits.stallTimeoutMs, 18000);
    bool complete = true;
    FetchOptions withResult = options;
    withResult.complete = &complete;

    const auto start = std::chrono::steady_clock::now();
    const std::string text =
        FetchText(server.Url("/search/getfastmdata.jsps?currentpage=1"), withResult);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(text, "");
    EXPECT_FALSE(complete);
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_GE(elapsed, 18s);
    EXPECT_LT(elapsed, 20s + 2s * (testing_support::kSanitizerSlowdown - 1));
}

}  // namespace
}  // namespace miyoutong
