#pragma once

// Runs a program with the given arguments, standard input and added environment, and collects
// its standard output, standard error and exit code; optionally stops it after a time limit.
// Files in a temporary folder carry the streams, so a large output cannot block the child.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/launcher.h"
#include "support/temp_directory.h"

namespace miyoutong::testing_support {

struct ProgramResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
    bool started = false;
    bool stopped = false;  // still running at the end of its time limit, and stopped then
};

// The lines of a program's output, without their line feeds.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `program` with `input` on standard input and `environment` added as ChildProcess does.
// With a time limit, a program still running at its end is stopped and `stopped` is set.
inline ProgramResult RunProgramWith(const std::string& program,
                                    const std::vector<std::string>& args, const std::string& input,
                                    const std::vector<std::string>& environment,
                                    std::optional<std::chrono::milliseconds> timeLimit) {
    TempDirectory dir;
    const std::filesystem::path in = dir.path() / "in", out = dir.path() / "out",
                                err = dir.path() / "err";
    WriteWholeFile(in, input);

    ProgramResult result;
    ChildProcess child(program, args, ChildStreams().In(in).Out(out).Err(err), environment);
    if (!child.Started()) {
        return result;
    }
    result.started = true;
    const std::optional<int> exitCode =
        timeLimit ? child.WaitFor(*timeLimit) : std::optional<int>(child.Wait());
    if (exitCode) {
        result.exitCode = *exitCode;
    } else {
        child.Kill();
        result.stopped = true;
    }
    result.out = ReadWholeFile(out);
    result.err = ReadWholeFile(err);
    return result;
}

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input = {}) {
    return RunProgramWith(program, args, input, {}, std::nullopt);
}

}  // namespace miyoutong::testing_support
