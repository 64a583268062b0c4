#pragma once

// What a server's listening socket does differently on each system (linux/ or windows/). A
// socket is a file descriptor or a Winsock SOCKET, kept in one integer.

#include <cstdint>

namespace miyoutong {

// Set on a server's socket before it binds: the port stays the server's alone while it listens
// (no second server binds beside it), yet a restarted server binds while the connections of the
// one before it linger.
void KeepPortToItself(std::intptr_t socket);

// Whether the bind that just failed on this thread found the port taken.
bool BindFoundPortTaken();

}  // namespace miyoutong
