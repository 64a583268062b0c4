#include "platform/server_socket.h"

#include <winsock2.h>

namespace miyoutong {

// SO_REUSEADDR would let any other program take the port on Windows: the exclusive use instead.
void KeepPortToItself(std::intptr_t socket) {
    const int yes = 1;
    setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&yes), sizeof yes);
}

// Winsock keeps its errors apart from errno.
bool BindFoundPortTaken() {
    return WSAGetLastError() == WSAEADDRINUSE;
}

}  // namespace miyoutong
