#include "tools/demo-launcher/service_port.h"

#include <winsock2.h>

#include "platform/server_socket.h"

namespace miyoutong::launcher {

PortCheck CheckPort(int port) {
    PortCheck check;
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) {
        check.result = PortCheck::Result::Refused;
        check.error = LastSocketError();
        return check;
    }
    KeepPortToItself(static_cast<std::intptr_t>(probe));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // BindFoundPortTaken decides from the failed bind whether another program holds the port
        // or the bind was refused for another reason.
        check.result = BindFoundPortTaken() ? PortCheck::Result::Taken : PortCheck::Result::Refused;
        check.error = LastSocketError();
    }
    closesocket(probe);
    return check;
}

}  // namespace miyoutong::launcher
