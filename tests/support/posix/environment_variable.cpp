/*
 * Sets an environment variable for the object's lifetime, overwriting any current value, and
 * removes it on destruction instead of restoring an earlier value.
 */
#include "support/environment_variable.h"

#include <stdlib.h>

#include <utility>

namespace miyoutong::testing_support {

EnvironmentVariable::EnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
    setenv(name_.c_str(), value.c_str(), 1);
}

EnvironmentVariable::~EnvironmentVariable() {
    unsetenv(name_.c_str());
}

}  // namespace miyoutong::testing_support
