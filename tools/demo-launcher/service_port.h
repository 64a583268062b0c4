#pragma once

// Whether another program holds the demo service's port on this machine.

namespace miyoutong::launcher {

// Whether 127.0.0.1:port is bound by some program: tried with a bind made as the service makes
// its own. Needs Winsock started.
bool PortTaken(int port);

}  // namespace miyoutong::launcher
