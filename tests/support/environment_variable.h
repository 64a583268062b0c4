#pragma once

// An environment variable of the test process, set for as long as the object lives and removed
// then. The system's half is in posix/ or windows/.

#include <string>

namespace miyoutong::testing_support {

class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const std::string& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
};

}  // namespace miyoutong::testing_support
