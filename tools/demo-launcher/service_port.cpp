#include "tools/demo-launcher/service_port.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <charconv>

namespace miyoutong::launcher {

int PortOf(std::string_view hostAndPort) {
    const std::size_t colon = hostAndPort.rfind(':');
    if (colon == std::string_view::npos) {
        return 80;
    }
    const std::string_view digits = hostAndPort.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port < 1 || port > 65535) {
        return 0;
    }
    return port;
}

bool PortTaken(int port) {
    const SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (probe == INVALID_SOCKET) {
        return false;  // the service's own bind will tell
    }
    const BOOL yes = TRUE;
    setsockopt(probe, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool taken =
        bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
    closesocket(probe);
    return taken;
}

}  // namespace miyoutong::launcher
