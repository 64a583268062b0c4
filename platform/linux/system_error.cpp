#include "platform/system_error.h"

#include <cerrno>
#include <system_error>

namespace miyoutong {

// strerror() is not safe beside other threads; the category's message is.
SystemError SystemErrorOf(long code) {
    return {code,
            code == 0 ? "unknown error" : std::generic_category().message(static_cast<int>(code))};
}

SystemError LastSystemError() {
    return SystemErrorOf(errno);
}

SystemError LastSocketError() {
    return SystemErrorOf(errno);
}

bool IsMissingFolder(const SystemError& error) {
    return error.code == ENOENT;
}

}  // namespace miyoutong
