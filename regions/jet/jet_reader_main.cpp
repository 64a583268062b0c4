// miyoutong-jet-reader: reads the Jet 4 file given on standard input with libmdb and writes its
// tables as a table stream (jet_table_stream.h) on standard output. The program starts it for
// every region database it opens, so that a hostile file that crashes, stalls or floods libmdb
// ends this process instead of the program. Exit code 0 only when the whole stream was written.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/write_all.h"
#include "regions/jet/jet_header.h"
#include "regions/jet/jet_reader.h"
#include "regions/jet/jet_table_stream.h"

namespace miyoutong {
namespace {

// Memory this process may take beyond what it holds when it starts. libmdb loops allocating on
// some hostile files; the limit makes that a failed allocation, which ends the process.
constexpr rlim_t kMemoryAllowanceBytes = 256 * 1024 * 1024;

// Measured rather than fixed, because a sanitizer runtime has reserved its shadow memory by now
// and that counts too.
void LimitMemory() {
    // The sixth field of statm: data and stack pages, what RLIMIT_DATA counts (and a little more).
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages[6] = {};
    const bool read =
        statm != nullptr && std::fscanf(statm, "%lu %lu %lu %lu %lu %lu", &pages[0], &pages[1],
                                        &pages[2], &pages[3], &pages[4], &pages[5]) == 6;
    if (statm != nullptr) {
        std::fclose(statm);
    }
    rlimit limit{};
    if (!read || getrlimit(RLIMIT_DATA, &limit) != 0) {
        return;
    }
    const rlim_t inUse = static_cast<rlim_t>(pages[5]) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlim_t wanted = inUse + kMemoryAllowanceBytes;
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) {
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_DATA, &limit);
    }
}

// The whole input, or nothing when it is longer than any file the program reads.
std::optional<std::vector<unsigned char>> ReadInput(int in) {
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return bytes;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > kJetMaximumFileBytes) {
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

}  // namespace
}  // namespace miyoutong

int main(int argc, char**) {
    using namespace miyoutong;
    if (argc != 1) {
        return 2;
    }
    // libmdb reports problems on standard output: the stream keeps a descriptor of its own and
    // standard output goes nowhere.
    const int out = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (out < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        return 1;
    }
    LimitMemory();
    const std::optional<std::vector<unsigned char>> file = ReadInput(STDIN_FILENO);
    if (!file || !ReadJetHeader(*file)) {
        return 1;
    }
    JetReader reader;
    if (!reader.Open(*file)) {
        return 1;
    }
    const std::optional<std::vector<JetTable>> tables = reader.ReadTables();
    if (!tables) {
        return 1;
    }
    const std::string stream = EncodeJetTables(*tables);
    if (stream.size() > kJetMaximumStreamBytes) {
        return 1;
    }
    return WriteAll(out, stream.data(), stream.size()) ? 0 : 1;
}
