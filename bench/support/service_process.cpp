/*
 * Runs the service as a child process that picks its own port (--port 0), reads that port from its
 * first output line, and sends its standard error to a log named by process id and a running
 * number. Requests are counted by rereading that log; the destructor stops the child with SIGTERM
 * and deletes the log.
 */
#include "bench/support/service_process.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace miyoutong::bench {

namespace {

// "listening on 127.0.0.1:PORT" is the service's first line.
int ReadPort(const std::string& line) {
    const std::size_t colon = line.rfind(':');
    return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
}

int NextServiceNumber() {
    static int number = 0;
    // Numbers log files within this process; the process id in the name keeps other processes
    // apart.
    return ++number;
}

}  // namespace

ServiceProcess::ServiceProcess(const std::string& executable, const std::string& database,
                               int latencyMs, int photoBytes)
    : logPath_((std::filesystem::temp_directory_path() /
                ("miyoutong-bench-service-" + std::to_string(getpid()) + "-" +
                 std::to_string(NextServiceNumber()) + ".log"))
                   .string()),
      child_(executable,
             {"--port", "0", "--latency-ms", std::to_string(latencyMs), "--photo-bytes",
              std::to_string(photoBytes), "--data", database},
             testing_support::ChildStreams().Err(logPath_)) {
    // Port stays -1 when the child did not start, so Running() is false.
    port_ = child_.Started() ? ReadPort(child_.ReadLine()) : -1;
}

ServiceProcess::~ServiceProcess() {
    child_.Stop(SIGTERM);
    std::error_code ignored;
    std::filesystem::remove(logPath_, ignored);
}

std::string ServiceProcess::Host() const {
    return "127.0.0.1:" + std::to_string(port_);
}

int ServiceProcess::LogLines() const {
    std::ifstream log(logPath_);
    int lines = 0;
    for (std::string line; std::getline(log, line);) {
        ++lines;
    }
    return lines;
}

// A line reads "GET /path?query 200 1234 bytes 12.34 ms".
ServedRequests ServiceProcess::Count(int fromLine, const std::string& pathPrefix) const {
    ServedRequests served;
    std::ifstream log(logPath_);
    int number = 0;
    for (std::string line; std::getline(log, line); ++number) {
        // Skips lines before fromLine and any line not starting with "GET " plus the prefix or not
        // ending in " ms".
        if (number < fromLine || line.compare(0, 4 + pathPrefix.size(), "GET " + pathPrefix) != 0 ||
            line.size() < 3 || line.compare(line.size() - 3, 3, " ms") != 0) {
            continue;
        }
        // Searching back from before " ms" finds the blank ahead of the time, e.g. "... 12.34 ms"
        // adds 0.01234 seconds.
        const std::size_t blank = line.rfind(' ', line.size() - 4);
        ++served.count;
        served.targets.push_back(line.substr(4, line.find(' ', 4) - 4));
        served.seconds += std::strtod(line.c_str() + blank + 1, nullptr) / 1000.0;
    }
    return served;
}

ServedRequests ServiceProcess::Served(int fromLine, const std::string& pathPrefix,
                                      int expected) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    ServedRequests served = Count(fromLine, pathPrefix);
    // A count still below `expected` after two seconds is returned as it is.
    while (served.count < expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        served = Count(fromLine, pathPrefix);
    }
    return served;
}

}  // namespace miyoutong::bench
