#pragma once

// Whether the demo service's port is free for it on this machine.

#include "platform/system_error.h"

namespace miyoutong::launcher {

struct PortCheck {
    enum class Result { Free, Taken, Refused };
    Result result = Result::Free;
    SystemError error;  // why the bind was refused, when it was not for the port being taken
};

// 127.0.0.1:port tried with a bind made as the service makes its own: free, bound by some
// program, or refused for another reason (said in the system's words). Needs Winsock started.
PortCheck CheckPort(int port);

}  // namespace miyoutong::launcher
