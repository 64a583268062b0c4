#include "platform/server_socket.h"

#include <sys/socket.h>

#include <cerrno>

namespace miyoutong {

// SO_REUSEADDR alone: SO_REUSEPORT beside it would let a second server bind the same port and
// take a share of its connections.
void KeepPortToItself(std::intptr_t socket) {
    const int yes = 1;
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

bool BindFoundPortTaken() {
    return errno == EADDRINUSE;
}

}  // namespace miyoutong
