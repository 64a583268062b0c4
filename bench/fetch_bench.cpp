// Fetch speed over loopback: FetchBytes against the curl command-line tool on the same local
// server, and the client's own cost for a small page against a bare socket client.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/launcher.h"
#include "web/fetch.h"

namespace {

// Body sizes served: 10 KiB for the per-request cost, and 1 MiB and 20 MiB for throughput.
constexpr std::size_t kSmallPage = 10 * 1024;
constexpr std::size_t kOneMiB = 1 << 20;
constexpr std::size_t kTwentyMiB = 20 << 20;

// Serves "/<size>" as a body of that many bytes.
class BenchServer {
public:
    BenchServer() {
        for (const std::size_t size : {kSmallPage, kOneMiB, kTwentyMiB}) {
            std::string path = "/";
            path += std::to_string(size);
            std::string body(size, 'x');
            // Each handler holds its own copy of the body, so a response needs no work beyond
            // sending it.
            server_.Get(path, [body](const httplib::Request&, httplib::Response& response) {
                response.set_content(body, "application/octet-stream");
            });
        }
        // The server binds to a free port chosen by the system on loopback only, so runs never
        // collide over a fixed port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The server listens on its own thread, so the benchmarks run on the main thread against
        // it.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop makes listen_after_bind return, and the thread can only be joined after that.
    ~BenchServer() {
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(std::size_t size) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(size);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Set in main for the whole run and cleared before the server is destroyed, so that only benchmark
// bodies dereference it.
BenchServer* server = nullptr;

void FetchBytesBench(benchmark::State& state, std::size_t size) {
    const std::string url = server->Url(size);
    for (auto _ : state) {
        const miyoutong::Bytes body = miyoutong::FetchBytes(url);
        // A body of the wrong length ends the benchmark with an error rather than timing a failed
        // fetch.
        if (body.size() != size) {
            state.SkipWithError("short body");
            break;
        }
        benchmark::DoNotOptimize(body.data());
    }
    // The counted bytes let the library report throughput, for example 1 MiB per iteration.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

// Runs the curl tool once; its own measure of the transfer goes into `timeTotal` (seconds).
bool RunCurlTool(const std::string& url, double& timeTotal) {
    miyoutong::testing_support::ChildProcess curl(
        "curl", {"-q", "-s", "-o", "/dev/null", "--noproxy", "*", "-w", "%{time_total}", url});
    const std::string output = curl.ReadAll();
    if (curl.Wait() != 0) {
        return false;
    }
    // strtod gives 0 for output it cannot read, which lowers curl_own_ms rather than failing the
    // run.
    timeTotal = std::strtod(output.c_str(), nullptr);
    return true;
}

void CurlToolBench(benchmark::State& state, std::size_t size) {
    const std::string url = server->Url(size);
    double ownTotal = 0;
    for (auto _ : state) {
        double timeTotal = 0;
        if (!RunCurlTool(url, timeTotal)) {
            state.SkipWithError("the curl tool did not run");
            break;
        }
        ownTotal += timeTotal;
    }
    // The real time covers starting the curl process, whereas curl_own_ms averages curl's own
    // transfer time.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
    // What curl reports for the transfer alone, without starting the process.
    state.counters["curl_own_ms"] = benchmark::Counter(
        ownTotal * 1000.0 /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
}

// The least a client can do: connect, send a fixed request, read until the server closes.
void BareSocketBench(benchmark::State& state, std::size_t size) {
    const std::string request = "GET /" + std::to_string(size) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    // The loopback address and port are built once, and each iteration opens a new connection.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server->Port()));
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        std::size_t total = 0;
        // The request says Connection: close, so the server ends the stream and recv returns 0,
        // ending the loop; a failed connect or short send leaves total at 0.
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
            ssize_t got = 0;
            while ((got = recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
                total += static_cast<std::size_t>(got);
            }
        }
        close(fd);
        // The count includes the status line and headers, so a complete response always exceeds
        // size, and only a shortfall below the body length is an error.
        if (total < size) {
            state.SkipWithError("short response");
            break;
        }
    }
}

// Prints the console table, then the comparisons the goals are stated in.
class ComparingReporter : public benchmark::ConsoleReporter {
public:
    // Uses default console output on a terminal, and tabular output when piped.
    ComparingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                // Converts to milliseconds: a run in microseconds reporting 250 becomes 0.25 ms.
                const double toMs = run.time_unit == benchmark::kMillisecond   ? 1.0
                                    : run.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                               : 1e-6;
                // Keyed by the registered name such as "FetchBytes/1MiB", which is how Finalize
                // looks the results up; failed runs are left out.
                milliseconds_[run.run_name.function_name] = run.GetAdjustedRealTime() * toMs;
                const auto own = run.counters.find("curl_own_ms");
                if (own != run.counters.end()) {
                    curlOwnMs_[run.run_name.function_name] = own->second.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n");
        // A size is compared only when both FetchBytes and the curl tool have a result for it, for
        // example when a filter ran only some of them.
        for (const char* size : {"1MiB", "20MiB"}) {
            const std::string fetch = std::string("FetchBytes/") + size;
            const std::string curl = std::string("curl_tool/") + size;
            if (milliseconds_.count(fetch) == 0 || milliseconds_.count(curl) == 0) {
                continue;
            }
            const double bytes = std::string(size) == "1MiB" ? kOneMiB : kTwentyMiB;
            // 1 MiB in 2 ms gives 1048576 / 1e6 / 0.002, about 524.3 MB/s.
            const double mbPerS = bytes / 1e6 / (milliseconds_[fetch] / 1000.0);
            std::printf(
                "%-6s FetchBytes %8.3f ms (%7.1f MB/s) | curl tool %8.3f ms, curl's own %8.3f ms"
                " | ratio to tool %.2f, to curl's own %.2f\n",
                size, milliseconds_[fetch], mbPerS, milliseconds_[curl], curlOwnMs_[curl],
                milliseconds_[fetch] / milliseconds_[curl],
                milliseconds_[fetch] / curlOwnMs_[curl]);
        }
        // The client overhead is the difference between FetchBytes and the bare socket on the 10
        // KiB page.
        if (milliseconds_.count("FetchBytes/10KiB") && milliseconds_.count("bare_socket/10KiB")) {
            std::printf("10KiB  FetchBytes %.3f ms, bare socket %.3f ms: client overhead %.3f ms\n",
                        milliseconds_["FetchBytes/10KiB"], milliseconds_["bare_socket/10KiB"],
                        milliseconds_["FetchBytes/10KiB"] - milliseconds_["bare_socket/10KiB"]);
        }
    }

private:
    std::map<std::string, double> milliseconds_;
    std::map<std::string, double> curlOwnMs_;
};

}  // namespace

int main(int argc, char** argv) {
    // libcurl's global setup is done once before any benchmark and undone after the server has
    // stopped.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    // The server lives on main's stack across every run, and its destructor stops and joins the
    // listener thread at the end of main.
    BenchServer local;
    server = &local;
    const std::pair<const char*, std::size_t> sizes[] = {{"1MiB", kOneMiB}, {"20MiB", kTwentyMiB}};
    for (const auto& [name, size] : sizes) {
        // Real time is measured because the work happens in the server thread and the curl child
        // process, not only in this thread's CPU time.
        benchmark::RegisterBenchmark((std::string("FetchBytes/") + name).c_str(), FetchBytesBench,
                                     size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("curl_tool/") + name).c_str(), CurlToolBench,
                                     size)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    // The small page is timed in microseconds, because one request takes far less than a
    // millisecond.
    benchmark::RegisterBenchmark("FetchBytes/10KiB", FetchBytesBench, kSmallPage)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("bare_socket/10KiB", BareSocketBench, kSmallPage)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    ComparingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The pointer is cleared here, while local is still alive, so no stale address outlives it.
    server = nullptr;
    curl_global_cleanup();
    return 0;
}
