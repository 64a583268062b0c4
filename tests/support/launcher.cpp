/*
 * Chainable setters for ChildStreams, each storing its path as UTF-8 and returning the object,
 * plus ChildProcess's move constructor and Stop.
 */
#include "support/launcher.h"

#include <utility>

#include "platform/paths.h"

namespace miyoutong::testing_support {

ChildStreams& ChildStreams::In(const std::filesystem::path& path) {
    in = Utf8Path(path);
    return *this;
}

ChildStreams& ChildStreams::Out(const std::filesystem::path& path) {
    out = Utf8Path(path);
    return *this;
}

ChildStreams& ChildStreams::Err(const std::filesystem::path& path) {
    err = Utf8Path(path);
    return *this;
}

ChildStreams& ChildStreams::Dir(const std::filesystem::path& path) {
    dir = Utf8Path(path);
    return *this;
}

ChildStreams& ChildStreams::ReaderGone() {
    readerGone = true;
    return *this;
}

// The moved-from object keeps kNone for both handles, so it no longer reports Started() and holds
// no pipe.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, kNone)),
      output_(std::exchange(other.output_, kNone)),
      reaped_(other.reaped_),
      killed_(other.killed_),
      exitCode_(other.exitCode_) {}

// Signal comes first because Wait alone would block until the child exits on its own.
int ChildProcess::Stop(int signal) {
    Signal(signal);
    return Wait();
}

}  // namespace miyoutong::testing_support
