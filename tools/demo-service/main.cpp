// miyoutong-demo-service: the local stand-in for the dating service.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "common/program_directory.h"
#include "platform/console.h"
#include "platform/server_socket.h"
#include "platform/system_error.h"
#include "tools/demo-service/demo_photo_renderer.h"
#include "tools/demo-service/demo_region_loader.h"
#include "tools/demo-service/demo_service.h"

namespace {

// Used when --port is not given; the usage text repeats this number.
constexpr int kDefaultPort = 18080;

// To standard output when asked for with --help, to standard error after a bad argument.
void PrintUsage(std::ostream& out) {
    out << "usage: miyoutong-demo-service [--port N] [--seed N] [--latency-ms N] "
           "[--photo-bytes N] [--data FILE]\n"
           "  --port N        port on 127.0.0.1, 0 for any free port (default 18080)\n"
           "  --seed N        which made-up population to serve (default 1)\n"
           "  --latency-ms N  wait N ms before every response (default 0)\n"
           "  --photo-bytes N pad every photo to at least N bytes (default 0: as made)\n"
           "  --data FILE     region database (default data.db beside the program)\n";
}

// Accepts only text that is wholly a number within [low, high]. For example, "80x" stops
// from_chars at 'x', so ptr != end, and "65536" for a port exceeds high. On failure `value` is
// untouched, so the default stands.
template <typename Number>
bool ReadNumber(std::string_view text, Number& value, Number low, Number high) {
    Number parsed{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || ec != std::errc() || ptr != end || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

// Parses options, loads regions, checks that JPEG photos can be made, binds and then serves. Exit
// status is 2 for a usage error and 1 for a failure at run time.
int main(int argc, char** argv) {
    using namespace miyoutong;
    int port = kDefaultPort;
    demo::DemoServiceOptions options;
    std::string dataPath = JoinPath(ExecutableDirectory(), "data.db");

    // A folder named in Chinese reaches --data whole on Windows too.
    const std::vector<std::string> args = Utf8Arguments(argc, argv);
    // argc now counts the converted arguments, so the loop's bounds match args.
    argc = static_cast<int>(args.size());
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = args[i];
        // Help answers at once, even after other options. The exit status tells whether standard
        // output took the text.
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return std::cout.flush() ? 0 : 1;
        }
        // Every option but help takes a value, so one given as the last argument is a usage error.
        if (i + 1 >= argc) {
            std::cerr << "miyoutong-demo-service: " << arg << " needs a value\n";
            PrintUsage(std::cerr);
            return 2;
        }
        // The ++i consumes the value, even one starting with "--". A repeated option keeps its
        // last value.
        const std::string_view value = args[++i];
        bool ok = true;
        if (arg == "--port") {
            ok = ReadNumber(value, port, 0, 65535);
        } else if (arg == "--seed") {
            // The explicit type stops the int literal 0 and UINT64_MAX from deducing conflicting
            // types for Number.
            ok = ReadNumber<std::uint64_t>(value, options.seed, 0, UINT64_MAX);
        } else if (arg == "--latency-ms") {
            ok = ReadNumber(value, options.latencyMs, 0, 600000);
        } else if (arg == "--photo-bytes") {
            // 16 << 20 is 16 MiB, the largest padding accepted.
            ok = ReadNumber(value, options.photoBytes, 0, 16 << 20);
        } else if (arg == "--data") {
            dataPath = value;
        } else {
            std::cerr << "miyoutong-demo-service: unknown option " << arg << "\n";
            PrintUsage(std::cerr);
            return 2;
        }
        if (!ok) {
            std::cerr << "miyoutong-demo-service: bad value for " << arg << ": " << value << "\n";
            return 2;
        }
    }

    std::string error;
    auto regions = demo::LoadDemoRegions(dataPath, &error);
    // The data file is checked first, so its error is reported even when JPEG support is also
    // missing.
    if (!regions) {
        std::cerr << "miyoutong-demo-service: " << error << "\n";
        return 1;
    }

    // Without an application object Qt looks for its plugins only in its own folder: the
    // portable folder keeps the JPEG writer in imageformats beside the program.
    QCoreApplication::addLibraryPath(QString::fromStdString(ExecutableDirectory()));
    // This runs before Bind, so a service that cannot render photos never opens the port.
    if (!demo::PhotosCanBeEncoded()) {
        std::cerr << "miyoutong-demo-service: cannot make JPEG photos: Qt's JPEG plugin "
                     "(imageformats/qjpeg) is neither beside the program nor in Qt's plugin "
                     "folder\n";
        return 1;
    }

    demo::DemoService service(std::move(*regions), options, [](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
    });
    const int bound = service.Bind(port);
    if (bound < 0) {
        // This separates a port held by another program from other bind failures, whose text comes
        // from LastSocketError.
        const bool inUse = BindFoundPortTaken();
        const SystemError error = LastSocketError();
        std::cerr << "miyoutong-demo-service: cannot listen on 127.0.0.1:" << port << ": "
                  << (inUse ? "the port is taken by another program (is another demo "
                              "service running?)"
                            : error.message)
                  << "\n";
        return 1;
    }
    // Prints the port actually bound, which differs from the one asked for when 0 was given. The
    // flush lets a reader of a pipe see it before Serve blocks.
    std::printf("listening on 127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    // Serve blocks until stopped, and nothing here calls Stop; false means the service was not
    // bound.
    return service.Serve() ? 0 : 1;
}
