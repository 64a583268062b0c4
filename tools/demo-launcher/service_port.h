#pragma once

// The port the program searches on, and whether another program holds it on this machine.

#include <string_view>

namespace miyoutong::launcher {

// The port of a "host[:port]" address; 80 without one, 0 when it is no port.
int PortOf(std::string_view hostAndPort);

// Whether 127.0.0.1:port is bound by some program: tried with an exclusive bind, as the
// service itself binds. Needs Winsock started.
bool PortTaken(int port);

}  // namespace miyoutong::launcher
