#include "tools/demo-launcher/service_port.h"

#include <winsock2.h>

#include "platform/server_socket.h"

namespace miyoutong::launcher {

bool PortTaken(int port) {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) {
        return false;  // the service's own bind will tell
    }
    KeepPortToItself(static_cast<std::intptr_t>(probe));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Any other refusal of the bind is the service's to say, in its log.
    const bool taken =
        bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        BindFoundPortTaken();
    closesocket(probe);
    return taken;
}

}  // namespace miyoutong::launcher
