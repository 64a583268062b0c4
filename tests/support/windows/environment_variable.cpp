#include "support/environment_variable.h"

#include <stdlib.h>

#include <utility>

namespace miyoutong::testing_support {

// The C runtime's copy of the environment, which getenv reads, and the process's own together.
EnvironmentVariable::EnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    _putenv_s(name_.c_str(), value.c_str());
}

// An empty value removes the variable.
EnvironmentVariable::~EnvironmentVariable() {
    _putenv_s(name_.c_str(), "");
}

}  // namespace miyoutong::testing_support
