/*
 * Tests the network fetch functions against servers on the loopback address. A hand-written raw
 * server checks the exact bytes of each request and sends short, silent, endless or malformed
 * replies, while a cpp-httplib server serves ordinary and chunked bodies. The groups cover the
 * request on the wire (method, header lines, proxy, a fresh connection for each fetch, no
 * redirects), how bodies end (zero bytes in text, cut connections, stall, overall and connect
 * limits, size caps), the raw response header block, and waiting, where the pending-event callback
 * and the abort check run during a fetch. Each test builds its own servers and FetchOptions, so no
 * state passes from one test to the next.
 */
#include "web/fetch.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "support/environment_variable.h"
#include "support/raw_http_server.h"
#include "support/sanitizer_slowdown.h"
#include "support/wait_for.h"
#include "text/gbk.h"

namespace miyoutong {
namespace {

using namespace std::chrono_literals;
using testing_support::HttpResponse;
using testing_support::RawConnection;
using testing_support::RawHttpServer;
using Clock = std::chrono::steady_clock;

// The fixed header lines each fetch is expected to send; the tests splice them into the exact
// request text they compare against.
constexpr std::string_view kUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";
constexpr std::string_view kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
constexpr std::string_view kLanguageLine = "Accept-Language: zh-cn\r\n";
// Going by the cases, this line and a Content-Length appear only for a POST that carries a body.
constexpr std::string_view kFormLine = "Content-Type: application/x-www-form-urlencoded\r\n";

// Bodies may hold zero bytes, so the two-iterator constructor keeps every byte where a C-string
// constructor would stop at the first.
std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Whole milliseconds, truncated; the timing tests set their lower bounds about 50 ms under the
// configured limit, e.g. 250 for 300 and 750 for 800, to allow for that and for scheduling.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Limits short enough for a test to see a silent server end quickly.
FetchLimits ShortLimits() {
    // With 300 ms of no progress ending a fetch and the overall bound at 5000 ms, above every
    // timing test's 2000 ms ceiling, a test that finishes early shows it was the stall limit that
    // stopped it.
    FetchLimits limits;
    limits.stallTimeoutMs = 300;
    limits.overallTimeoutMs = 5000;
    return limits;
}

// cpp-httplib serving on 127.0.0.1 at a free port for as long as the object lives.
class LibraryServer {
public:
    LibraryServer() {
        // The port is chosen and bound before the thread starts, so Url gives a usable address as
        // soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LibraryServer() {
        // stop makes listen_after_bind return on the server thread, so the join does not block.
        server_.stop();
        thread_.join();
    }
    httplib::Server& Routes() { return server_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// ---- the request on the wire ----

struct RequestCase {
    // Label printed with each failing expectation.
    const char* name;
    // method, headers and postData go into FetchOptions as given; object is the path appended to
    // the server's address.
    std::string method, headers, postData, object;
    std::string requestLine;  // without CR LF
    // Behind libcurl's Host and User-Agent lines; "%R" stands for the Referer line.
    std::string ourHeaders;
    std::string curlTail;  // what libcurl adds behind our lines
    // What must follow the blank line; empty for every case that sends no body.
    std::string body;
};

TEST(FetchRequest, PutsMethodPathAndHeaderTextOnTheWire) {
    const std::string defaults = std::string(kAcceptLine) + "%R" + std::string(kLanguageLine);
    const std::string gbkPath = "/" + Gbk("照 片") + "/a b.jpg?q=" + Gbk("中文") + "&x=%20";
    // Going by the cases: an empty or PUT method sends GET and drops the body; a POST keeps its
    // letter case and, with a body, adds the form type and length; given lines come first, and
    // Accept, Referer and Accept-Language are added only when not named in any letter case; lines
    // without a colon stay, while empty lines and lines with nothing before the colon are dropped;
    // path bytes, GBK, spaces and %20 alike, go out unchanged.
    const RequestCase cases[] = {
        {"plain GET", "", "", "", "/a/b?c=1", "GET /a/b?c=1 HTTP/1.1", defaults, "", ""},
        {"PUT becomes GET without body", "PUT", "", "xyz", "/p", "GET /p HTTP/1.1", defaults, "",
         ""},
        {"post keeps its letters", "post", "", "a=b", "/form", "post /form HTTP/1.1",
         defaults + std::string(kFormLine) + "Content-Length: 3\r\n", "", "a=b"},
        {"Post keeps its letters", "Post", "", "q", "/", "Post / HTTP/1.1",
         defaults + std::string(kFormLine) + "Content-Length: 1\r\n", "", "q"},
        {"POST without body", "POST", "", "", "/empty", "POST /empty HTTP/1.1", defaults,
         "Content-Length: 0\r\n", ""},
        {"accept in small letters", "", "accept: text/html\r\n", "", "/", "GET / HTTP/1.1",
         "accept: text/html\r\n%R" + std::string(kLanguageLine), "", ""},
        {"last line without CR LF", "", "X-A: 1", "", "/", "GET / HTTP/1.1", "X-A: 1" + defaults,
         "", ""},
        {"all three names given", "", "Accept: a\r\nReferer: r\r\nAccept-Language: en", "", "/",
         "GET / HTTP/1.1", "Accept: a\r\nReferer: r\r\nAccept-Language: en\r\n", "", ""},
        {"line without colon kept", "", "Token\r\nX-B: 2\r\n", "", "/", "GET / HTTP/1.1",
         "Token\r\nX-B: 2\r\n" + defaults, "", ""},
        {"empty lines left out", "", "X-A: 1\r\n\r\nX-B: 2\r\n", "", "/", "GET / HTTP/1.1",
         "X-A: 1\r\nX-B: 2\r\n" + defaults, "", ""},
        {"nameless lines left out", "", ": x\r\nX-A: 1\r\n:y\r\n", "", "/", "GET / HTTP/1.1",
         "X-A: 1\r\n" + defaults, "", ""},
        {"path bytes unchanged", "", "", "", gbkPath, "GET " + gbkPath + " HTTP/1.1", defaults, "",
         ""},
    };
    for (const RequestCase& c : cases) {
        // A new server for each case, so LastRequest holds only this case's request.
        RawHttpServer server(RawHttpServer::Reply(HttpResponse(200, "ok")));
        const std::string url = server.Url(c.object);
        FetchOptions options;
        options.method = c.method;
        options.headers = c.headers;
        options.postData = c.postData;
        EXPECT_EQ(FetchText(url, options), "ok") << c.name;

        // %R becomes the Referer line, which carries the full address fetched, so it can only be
        // filled in once this case's server gives that address.
        std::string ours = c.ourHeaders;
        if (const auto r = ours.find("%R"); r != std::string::npos) {
            ours.replace(r, 2, "Referer: " + url + "\r\n");
        }
        // The Host line carries the port this case's server picked, which is why the expected text
        // is built here rather than written in the table.
        const std::string expected =
            c.requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n" +
            std::string(kUserAgentLine) + ours + c.curlTail + "\r\n" + c.body;
        EXPECT_EQ(server.LastRequest(), expected) << c.name;
    }
}

// A body of 1 MiB plus 1000 bytes gives Content-Length 1048576 + 1000 = 1049576; the head must
// carry no Expect line and the whole body must follow the blank line directly, so the server never
// has to send an interim answer.
TEST(FetchRequest, BigPostGoesOutWithoutWaitingForContinue) {
    RawHttpServer server(RawHttpServer::Reply(HttpResponse(200, "ok")));
    FetchOptions options;
    options.method = "POST";
    options.postData = std::string((1 << 20) + 1000, 'b');
    EXPECT_EQ(FetchText(server.Url("/big"), options), "ok");
    const std::string request = server.LastRequest();
    const std::size_t headEnd = request.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // Keeps the CR LF of the last header line, so the search below can match that whole line.
    const std::string head = request.substr(0, headEnd + 2);
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
    EXPECT_NE(head.find(std::string(kFormLine) + "Content-Length: 1049576\r\n"), std::string::npos)
        << head;
    EXPECT_EQ(request.substr(headEnd + 4), options.postData);
}

// A CR LF inside the path would split the request line; the fetch must refuse before connecting,
// give an empty result and leave the caller's header string as it was.
TEST(FetchRequest, ObjectPathWithLineBreakIsNotSent) {
    RawHttpServer server(RawHttpServer::Reply(HttpResponse(200, "ok")));
    std::string headers = "unchanged";
    FetchOptions options;
    options.responseHeaders = &headers;
    EXPECT_EQ(FetchText(server.Url("/a\r\nX-Injected: 1"), options), "");
    EXPECT_EQ(headers, "unchanged");
    EXPECT_EQ(server.ConnectionCount(), 0);
}

// Through a proxy the request line carries the absolute address with the host lowered, the port
// kept and the space left as is, while the Referer keeps the address exactly as given; the host
// name is never looked up because the proxy answers.
TEST(FetchRequest, ProxyGetsTheAbsoluteAddress) {
    RawHttpServer proxy(RawHttpServer::Reply(HttpResponse(200, "via proxy")));
    const std::string url = "http://Host.Invalid:8080/a b?c=1";
    FetchOptions options;
    options.proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(FetchText(url, options), "via proxy");
    const std::string request = proxy.LastRequest();
    EXPECT_EQ(request.substr(0, request.find("\r\n")),
              "GET http://host.invalid:8080/a b?c=1 HTTP/1.1");
    EXPECT_NE(request.find("\r\nHost: host.invalid:8080\r\n"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nReferer: " + url + "\r\n"), std::string::npos) << request;
}

TEST(FetchRequest, EmptyProxyTextConnectsDirectly) {
    // An empty proxy text means no proxy: the first 18 bytes, "GET /d HTTP/1.1", CR LF and H, show
    // an origin-form request line followed at once by the Host line.
    RawHttpServer server(RawHttpServer::Reply(HttpResponse(200, "direct")));
    FetchOptions options;
    options.proxy = "";
    EXPECT_EQ(FetchText(server.Url("/d"), options), "direct");
    EXPECT_EQ(server.LastRequest().substr(0, 18), "GET /d HTTP/1.1\r\nH");
}

TEST(FetchRequest, EnvironmentProxyIsIgnored) {
    // Both proxy variables point at a port that refuses connections, so a fetch that honoured them
    // would fail instead of reaching the server.
    RawHttpServer server(RawHttpServer::Reply(HttpResponse(200, "direct")));
    testing_support::RefusingPort refusing;
    const std::string proxy = "http://127.0.0.1:" + std::to_string(refusing.Port());
    const testing_support::EnvironmentVariable httpProxy("http_proxy", proxy);
    const testing_support::EnvironmentVariable allProxy("ALL_PROXY", proxy);
    EXPECT_EQ(FetchText(server.Url("/e")), "direct");
}

TEST(FetchRequest, EveryFetchOpensItsOwnConnectionAndFollowsNoRedirect) {
    // The server would keep the connection for more requests; each fetch must still connect anew.
    RawHttpServer server([](RawConnection& connection) {
        // Answers every request on this connection until 2 s pass without one, so a client that
        // kept the connection open could reuse it.
        while (!connection.ReadRequest(2s).empty()) {
            connection.Send(HttpResponse(302, "moved", "Location: /elsewhere\r\n"));
        }
    });
    long status = 0;
    FetchOptions options;
    options.statusCode = &status;
    EXPECT_EQ(FetchText(server.Url("/first"), options), "moved");
    EXPECT_EQ(FetchText(server.Url("/second"), options), "moved");
    // The fetch returns the 302 body and status instead of following Location to /elsewhere.
    EXPECT_EQ(status, 302);
    // Two fetches, two connections: nothing is reused.
    EXPECT_EQ(server.ConnectionCount(), 2);
}

// ---- bodies ----

TEST(FetchBody, TextEndsAtTheFirstZeroByte) {
    struct Case {
        std::string body, text;
    };
    // FetchText stops at the first zero byte while FetchBytes returns every byte; a body that
    // starts with a zero gives empty text, and GBK encodes no zero bytes, so that text passes
    // through whole.
    const Case cases[] = {
        {std::string("abc\0def", 7), "abc"},
        {std::string("\0x", 2), ""},
        {std::string("xyz\0", 4), "xyz"},
        {Gbk("中文") + "plain", Gbk("中文") + "plain"},
        {"", ""},
    };
    // Declared after cases, so it is destroyed first and no handler's reference to a case outlives
    // the array.
    LibraryServer server;
    int number = 0;
    for (const Case& c : cases) {
        // A fresh path for each case, because each route is added to the running server and
        // earlier routes stay.
        const std::string path = "/b" + std::to_string(number++);
        server.Routes().Get(path, [&c](const httplib::Request&, httplib::Response& response) {
            response.set_content(c.body, "application/octet-stream");
        });
        EXPECT_EQ(FetchText(server.Url(path)), c.text) << path;
        EXPECT_EQ(Text(FetchBytes(server.Url(path))), c.body) << path;
    }
}

// An error status still yields its body, and the code reaches statusCode; a 200 with no content
// gives an empty result with status 200.
TEST(FetchBody, ErrorStatusBodyIsReturnedAndStatusReported) {
    LibraryServer server;
    server.Routes().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("no such page", "text/html");
    });
    server.Routes().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.status = 200;
    });
    long status = -1;
    FetchOptions options;
    options.statusCode = &status;
    EXPECT_EQ(FetchText(server.Url("/missing"), options), "no such page");
    EXPECT_EQ(status, 404);
    EXPECT_TRUE(FetchBytes(server.Url("/empty"), options).empty());
    EXPECT_EQ(status, 200);
}

// Serves `chunks` as a chunked body, pausing `gap` before each chunk.
void ServeChunked(LibraryServer& server, std::vector<std::string> chunks,
                  std::chrono::milliseconds gap = 0ms) {
    server.Routes().Get(
        "/chunked", [chunks, gap](const httplib::Request&, httplib::Response& response) {
            // The counter sits in a shared_ptr so every copy of the provider shares it; each call
            // writes the next chunk, and the call after the last chunk ends the body with done.
            auto next = std::make_shared<std::size_t>(0);
            response.set_chunked_content_provider(
                "text/plain", [chunks, gap, next](std::size_t, httplib::DataSink& sink) {
                    // The gap comes before every call, the final done call included, so six chunks
                    // at 60 ms take about 7 × 60 = 420 ms.
                    std::this_thread::sleep_for(gap);
                    if (*next < chunks.size()) {
                        const std::string& chunk = chunks[(*next)++];
                        sink.write(chunk.data(), chunk.size());
                    } else {
                        sink.done();
                    }
                    return true;
                });
        });
}

TEST(FetchBody, ChunkedBodyIsJoined) {
    LibraryServer server;
    ServeChunked(server, {"first,", std::string("zero\0byte,", 10), "last"});
    // The zero byte inside the middle chunk survives the joining, and FetchText's zero-byte rule
    // cuts the same body to "first,zero".
    EXPECT_EQ(Text(FetchBytes(server.Url("/chunked"))), std::string("first,zero\0byte,last", 20));
    EXPECT_EQ(FetchText(server.Url("/chunked")), "first,zero");
}

// Content-Length promises 100 bytes but only 40 arrive before the server's handler ends; both
// functions keep the 40 rather than dropping them.
TEST(FetchBody, ConnectionClosedMidBodyKeepsWhatArrived) {
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + std::string(40, 'x'));
    });
    EXPECT_EQ(FetchText(server.Url("/cut")), std::string(40, 'x'));
    EXPECT_EQ(FetchBytes(server.Url("/cut")).size(), 40u);
}

// Ten of the promised hundred bytes arrive and then nothing; after 300 ms without progress the
// fetch returns those ten, well before the 5 s overall limit.
TEST(FetchBody, SilenceMidBodyEndsAtTheStallTimeoutKeepingWhatArrived) {
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
        connection.WaitForClientClose(10s);
    });
    FetchOptions options;
    options.limits = ShortLimits();
    const auto start = Clock::now();
    EXPECT_EQ(FetchText(server.Url("/"), options), "0123456789");
    EXPECT_GE(MsSince(start), 250);
    EXPECT_LT(MsSince(start), 2000);
}

TEST(FetchBody, ServerThatNeverAnswersEndsAtTheStallTimeout) {
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.WaitForClientClose(10s);
    });
    long status = -1;
    std::string headers;
    FetchOptions options;
    options.limits = ShortLimits();
    options.statusCode = &status;
    options.responseHeaders = &headers;
    const auto start = Clock::now();
    EXPECT_TRUE(FetchBytes(server.Url("/"), options).empty());
    EXPECT_GE(MsSince(start), 250);
    EXPECT_LT(MsSince(start), 2000);
    // With no status line received, the status is 0 and the header string is 1024 spaces, the same
    // filler given for a header block too large to return.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, std::string(1024, ' '));
}

TEST(FetchBody, ServerThatStopsReadingEndsTheSendAtTheStallTimeout) {
    // The server reads nothing, so once the loopback buffers fill the send makes no progress and
    // only the stall limit can end it.
    RawHttpServer server([](RawConnection& connection) { connection.Pause(10s); });
    FetchOptions options;
    options.limits = ShortLimits();
    options.method = "POST";
    options.postData = std::string(48u << 20, 'p');  // more than the loopback buffers hold
    const auto start = Clock::now();
    EXPECT_TRUE(FetchBytes(server.Url("/"), options).empty());
    EXPECT_GE(MsSince(start), 250);
    // Copying the 48 MB body alone takes a second under ThreadSanitizer.
    EXPECT_LT(MsSince(start), 2000 * testing_support::kSanitizerSlowdown);
}

TEST(FetchBody, DrippingServerEndsAtTheOverallBound) {
    // A byte every 50 ms is progress for the stall clock; only the overall bound ends it.
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // Sends one byte every 50 ms until Send or Pause reports false.
        while (connection.Send("d") && connection.Pause(50ms)) {
        }
    });
    FetchOptions options;
    options.limits = ShortLimits();
    options.limits.overallTimeoutMs = 800;
    const auto start = Clock::now();
    const std::string text = FetchText(server.Url("/"), options);
    // An 800 ms bound at one byte per 50 ms lets roughly 16 bytes arrive; at least 5, all of them
    // d, must be kept.
    EXPECT_GE(MsSince(start), 750);
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_GE(text.size(), 5u);
    EXPECT_EQ(text, std::string(text.size(), 'd'));
}

// A refused connect fails at once, well under 1 s, with status 0 and the 1024-space header string.
TEST(FetchBody, RefusedConnectionGivesAnEmptyResultAtOnce) {
    testing_support::RefusingPort refusing;
    long status = -1;
    std::string headers;
    FetchOptions options;
    options.statusCode = &status;
    options.responseHeaders = &headers;
    const auto start = Clock::now();
    EXPECT_EQ(FetchText("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/", options), "");
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, std::string(1024, ' '));
}

// With the connect limit at 300 ms, the fetch must give up between 250 and 2000 ms, setting status
// 0 and the 1024-space header string.
TEST(FetchBody, UnansweredConnectEndsAtTheConnectTimeout) {
    testing_support::UnansweredPort unanswered;
    long status = -1;
    std::string headers;
    FetchOptions options;
    options.limits.connectTimeoutMs = 300;
    options.statusCode = &status;
    options.responseHeaders = &headers;
    const auto start = Clock::now();
    EXPECT_TRUE(
        FetchBytes("http://127.0.0.1:" + std::to_string(unanswered.Port()) + "/", options).empty());
    EXPECT_GE(MsSince(start), 250);
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(headers, std::string(1024, ' '));
}

// The kind of a failure decides the words the window says and whether anything answered: each
// kind from a real peer that fails that way.
TEST(FetchBody, FailureNamesItsKind) {
    testing_support::RefusingPort refusing;
    testing_support::UnansweredPort unanswered;
    RawHttpServer silent([](RawConnection& connection) {
        connection.ReadRequest();
        connection.WaitForClientClose(10s);
    });
    RawHttpServer hangsUp([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Close();
    });
    RawHttpServer cutShort(
        RawHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"));
    RawHttpServer notFound(RawHttpServer::Reply(HttpResponse(404, "gone")));
    RawHttpServer whole(RawHttpServer::Reply(HttpResponse(200, "whole")));
    const auto port = [](int port) { return "http://127.0.0.1:" + std::to_string(port) + "/"; };
    // Each peer must produce its fault kind: refusal, a timeout at connect or after the request,
    // Reset for a close without an answer, CutShort for a short body with its 200 kept, None for
    // any whole answer even a 404, and Other for port 0.
    struct Case {
        const char* name;
        std::string url;
        FetchFault fault;
        long status;
    } cases[] = {
        {"refused", port(refusing.Port()), FetchFault::Refused, 0},
        {"connect unanswered", port(unanswered.Port()), FetchFault::TimedOut, 0},
        {"silent after the request", silent.Url(), FetchFault::TimedOut, 0},
        {"closed without an answer", hangsUp.Url(), FetchFault::Reset, 0},
        {"body cut short", cutShort.Url(), FetchFault::CutShort, 200},
        {"error status, whole", notFound.Url(), FetchFault::None, 404},
        {"whole", whole.Url(), FetchFault::None, 200},
        {"no server named", "http://127.0.0.1:0/a", FetchFault::Other, 0},
    };
    for (const Case& c : cases) {
        FetchFault fault = FetchFault::Other;
        // Starts at -1, which no case expects, so every case shows the fetch wrote the status.
        long status = -1;
        std::string failure = "unset";
        FetchOptions options;
        options.limits = ShortLimits();
        options.limits.connectTimeoutMs = 300;
        options.fault = &fault;
        options.statusCode = &status;
        options.failure = &failure;
        FetchBytes(c.url, options);
        EXPECT_EQ(fault, c.fault) << c.name << ": " << failure;
        EXPECT_EQ(status, c.status) << c.name;
        // A failure text is given exactly when there is a fault, and it is empty for a whole
        // answer.
        EXPECT_EQ(failure.empty(), c.fault == FetchFault::None) << c.name << ": " << failure;
    }
}

TEST(FetchBody, AddressThatNamesNoServerIsNotFetched) {
    // Port 0, ports out of range or not numeric, a query before the path, no host and a space
    // after the host all name no server: the result is empty, the header string stays as it was
    // and the status is set to 0.
    const char* urls[] = {
        "http://127.0.0.1:0/a", "http://127.0.0.1:70000/a", "http://127.0.0.1:-80/a",
        "http://127.0.0.1:x/a", "http://127.0.0.1?x=1/a",   "http:///a",
        "http://127.0.0.1 /a",
    };
    for (const char* url : urls) {
        std::string headers = "unchanged";
        long status = -1;
        FetchOptions options;
        options.responseHeaders = &headers;
        options.statusCode = &status;
        EXPECT_TRUE(FetchBytes(url, options).empty()) << url;
        EXPECT_EQ(headers, "unchanged") << url;
        EXPECT_EQ(status, 0) << url;
    }
}

// A maxBodyBytes of 1000 lets a body of exactly 1000 bytes through and fails one of 1001, whether
// its length is announced up front or known only by counting chunks.
TEST(FetchBody, BodyPastTheCapFails) {
    const std::string fits(1000, 'c');
    const std::string over(1001, 'c');
    // A single chunk whose size line is the body length in hexadecimal, e.g. 1001 becomes 3e9,
    // then the zero-size last chunk.
    auto chunked = [](const std::string& body) {
        std::ostringstream hex;
        hex << std::hex << body.size();
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + hex.str() + "\r\n" + body +
               "\r\n0\r\n\r\n";
    };
    struct Case {
        const char* name;
        std::string response;
        std::string expected;
    };
    const Case cases[] = {
        {"length at the cap", HttpResponse(200, fits), fits},
        {"length past the cap", HttpResponse(200, over), ""},
        {"chunked at the cap", chunked(fits), fits},
        {"chunked past the cap", chunked(over), ""},
    };
    for (const Case& c : cases) {
        RawHttpServer server(RawHttpServer::Reply(c.response));
        FetchOptions options;
        options.limits.maxBodyBytes = 1000;
        EXPECT_EQ(Text(FetchBytes(server.Url("/"), options)), c.expected) << c.name;
    }
}

// The head never reaches its blank line while the server keeps sending 1 KB header lines until a
// send fails; the fetch must still give up with an empty result within 2 s, even though data never
// stops arriving.
TEST(FetchBody, HeadThatNeverEndsFails) {
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.1 200 OK\r\n");
        const std::string line = "X-Pad: " + std::string(1000, 'p') + "\r\n";
        while (connection.Send(line)) {
        }
    });
    const auto start = Clock::now();
    EXPECT_TRUE(FetchBytes(server.Url("/")).empty());
    EXPECT_LT(MsSince(start), 2000);
}

TEST(FetchBody, ShippedCapHoldsThirtyTwoMebibytes) {
    // The default cap is 32 MiB, 33554432 bytes; the server sends the body in 1 MiB blocks and
    // returns as soon as a send fails.
    const std::size_t cap = FetchLimits{}.maxBodyBytes;
    ASSERT_EQ(cap, 32u << 20);
    // Chunked, so that only the running count can stop the body, not its announced length.
    RawHttpServer server([cap](RawConnection& connection) {
        const std::string request = connection.ReadRequest();
        // The path picks the size: cap + 1 bytes for /over, exactly cap for /at.
        const std::size_t size = request.find("/over") != std::string::npos ? cap + 1 : cap;
        std::ostringstream head;
        head << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
             << std::hex << size << "\r\n";
        connection.Send(head.str());
        const std::string block(1 << 20, 'z');
        for (std::size_t sent = 0; sent < size; sent += block.size()) {
            // substr with a count past the end takes the whole block, so only the final block is
            // shortened to what remains.
            if (!connection.Send(std::string_view(block).substr(0, size - sent))) {
                return;
            }
        }
        connection.Send("\r\n0\r\n\r\n");
    });
    EXPECT_EQ(FetchBytes(server.Url("/at")).size(), cap);
    EXPECT_TRUE(FetchBytes(server.Url("/over")).empty());
}

// ---- response headers ----

TEST(FetchHeaders, RawHeaderBlockWhenItFits) {
    const std::string filler = "X-Fill: ";
    const std::string status = "HTTP/1.1 200 OK\r\n";
    // Lines after the status line so that the whole block has exactly `size` bytes.
    auto blockOfSize = [&](std::size_t size) {
        // Takes off the 17-byte status line, the 8-byte filler name and the closing CR LF: for
        // 1023 that is 1023 - 17 - 8 - 2 = 996 letters f.
        const std::size_t fill = size - status.size() - filler.size() - 2;
        return status + filler + std::string(fill, 'f') + "\r\n";
    };
    struct Case {
        const char* name;
        std::string response;
        std::string expected;
    };
    // The block comes back with CR LF line ends even when the server used bare line feeds, without
    // any interim 100 answer and without the blank line; 1023 bytes fit, but at 1024 the string is
    // 1024 spaces.
    const Case cases[] = {
        {"plain", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: b\r\n\r\nhi",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: b\r\n"},
        {"bare line feeds", "HTTP/1.1 404 Not Found\nContent-Length: 2\n\nhi",
         "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n"},
        {"interim response skipped",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n"},
        {"1023 bytes fit", blockOfSize(1023) + "\r\nbody", blockOfSize(1023)},
        {"1024 bytes do not", blockOfSize(1024) + "\r\nbody", std::string(1024, ' ')},
    };
    for (const Case& c : cases) {
        RawHttpServer server(RawHttpServer::Reply(c.response));
        std::string headers;
        FetchOptions options;
        options.responseHeaders = &headers;
        // The body still arrives when the header block is too large to return.
        EXPECT_NE(FetchText(server.Url("/"), options), "") << c.name;
        EXPECT_EQ(headers, c.expected) << c.name;
    }
}

// ---- waiting ----

TEST(FetchWaiting, PendingEventsAreHandledWhileASlowResponseIsAwaited) {
    LibraryServer server;
    ServeChunked(server, {"a", "b", "c", "d", "e", "f"}, 60ms);
    std::vector<Clock::time_point> calls;
    std::vector<std::thread::id> threads;
    FetchOptions options;
    options.handlePendingEvents = [&] {
        calls.push_back(Clock::now());
        threads.push_back(std::this_thread::get_id());
    };
    EXPECT_EQ(FetchText(server.Url("/chunked"), options), "abcdef");
    // About 420 ms of waiting must bring at least ten calls, each under 200 ms after the one
    // before, all on the thread that started the fetch.
    ASSERT_GE(calls.size(), 10u);
    for (std::size_t i = 1; i < calls.size(); ++i) {
        EXPECT_LT(calls[i] - calls[i - 1], 200ms) << "call " << i;
    }
    for (const std::thread::id& id : threads) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(FetchWaiting, AFetchMayRunInsideTheEventHandler) {
    LibraryServer server;
    ServeChunked(server, {"outer ", "body"}, 100ms);
    server.Routes().Get("/inner", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("inner body", "text/plain");
    });
    std::string inner;
    FetchOptions options;
    // The handler starts a second fetch while the outer one waits; the emptiness check keeps it to
    // one nested fetch, and both bodies must come back whole.
    options.handlePendingEvents = [&] {
        if (inner.empty()) {
            inner = FetchText(server.Url("/inner"));
        }
    };
    EXPECT_EQ(FetchText(server.Url("/chunked"), options), "outer body");
    EXPECT_EQ(inner, "inner body");
}

// Another thread sets the flag after 300 ms while the fetch waits for the 93 missing bytes; the
// fetch must return within 150 ms of it with an empty result, dropping the 7 bytes that did
// arrive, where a stall keeps them.
TEST(FetchWaiting, AbortEndsTheFetchPromptly) {
    RawHttpServer server([](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
        connection.WaitForClientClose(10s);
    });
    std::atomic<bool> abort{false};
    Clock::time_point abortedAt;
    std::thread trigger([&] {
        std::this_thread::sleep_for(300ms);
        abortedAt = Clock::now();
        abort = true;
    });
    FetchOptions options;
    options.shouldAbort = [&] { return abort.load(); };
    const Bytes body = FetchBytes(server.Url("/"), options);
    const auto returnedAt = Clock::now();
    trigger.join();
    EXPECT_TRUE(body.empty());
    EXPECT_LT(returnedAt - abortedAt, 150ms);
}

}  // namespace
}  // namespace miyoutong
