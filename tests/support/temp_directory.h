#pragma once

// A fresh directory under the system's temporary folder, removed with everything in it at the
// end of the test.

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace miyoutong::testing_support {

class TempDirectory {
public:
    TempDirectory() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("miyoutong-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path in UTF-8, as the program takes paths.
    std::string str() const { return Utf8Path(path_); }

    // Every regular file below the directory, as paths relative to it with '/' between their
    // parts whatever the system, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        // Lexical only: a file the program renames meanwhile must not end the listing.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) {
            std::error_code gone;
            if (entry.is_regular_file(gone)) {
                const std::u8string name =
                    entry.path().lexically_relative(path_).generic_u8string();
                files.emplace_back(name.begin(), name.end());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

private:
    std::filesystem::path path_;
};

}  // namespace miyoutong::testing_support
