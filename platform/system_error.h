#pragma once

// The system's own word on why a call failed: errno on Linux, GetLastError() or Winsock's error
// on Windows, with the message the system gives for it in its own language (a Chinese Windows
// says it in Chinese).

#include <string>

namespace miyoutong {

struct SystemError {
    long code = 0;
    std::string message;  // UTF-8, without a line end
};

// The system's message for an error code it gave (errno, GetLastError(), a Winsock error).
SystemError SystemErrorOf(long code);

// The error the last failed system call of this thread left; read it before any other call.
SystemError LastSystemError();

// The same for a socket call: Winsock keeps its errors apart from GetLastError()'s on Windows.
SystemError LastSocketError();

// Whether the error says that a folder on the way does not exist.
bool IsMissingFolder(const SystemError& error);

}  // namespace miyoutong
