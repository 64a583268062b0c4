/*
 * Runs a program to its end with its standard output captured and its wall time taken on the
 * monotonic clock, and reads named figures back out of output whose lines read "name value".
 */
#include "bench/support/child_process.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "support/launcher.h"

namespace miyoutong::bench {

long long MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args) {
    ChildResult result;
    const long long start = MonotonicNanoseconds();
    testing_support::ChildProcess child(program, args);
    result.out = child.ReadAll();
    result.exitCode = child.Wait();
    result.seconds = static_cast<double>(MonotonicNanoseconds() - start) / 1e9;
    return result;
}

double FigureOf(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // The name must be followed by a blank, so "rows" does not match a line "rows_max 3".
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 &&
            line[name.size()] == ' ') {
            return std::strtod(line.c_str() + name.size() + 1, nullptr);
        }
    }
    // NaN when no line carries the name.
    return std::nan("");
}

}  // namespace miyoutong::bench
