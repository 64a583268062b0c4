#pragma once

// The socket calls of the test servers that speak raw bytes, over what differs between BSD
// sockets and Winsock (posix/ or windows/). A socket is a file descriptor or a Winsock SOCKET,
// kept in one integer.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace miyoutong::testing_support {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;
using SocketClock = std::chrono::steady_clock;

// A TCP socket that child processes do not inherit; kNoSocket on failure.
SocketHandle TcpSocket();
// A socket bound to 127.0.0.1 at a free port, which it stores in `port`; kNoSocket on failure.
SocketHandle BoundLoopbackSocket(int& port);
bool ListenOn(SocketHandle socket, int backlog);
bool ConnectToLoopback(SocketHandle socket, int port);
// The next connection of a listening socket; kNoSocket on failure.
SocketHandle AcceptConnection(SocketHandle listener);

// Bytes received (0: the peer closed), or -1 on failure.
long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size);
// Bytes sent, or -1 on failure (a peer that has gone included: no signal is raised).
long SendSome(SocketHandle socket, const char* bytes, std::size_t size);
void ShutdownSending(SocketHandle socket);
void CloseSocket(SocketHandle socket);
// Closes with a reset instead of an orderly close, dropping whatever is still queued.
void CloseWithReset(SocketHandle socket);

enum class SocketEvent { Readable, Writable };
enum class Woken { Socket, Stop, TimeOut, Failure };

// A poll's time-out in milliseconds until `deadline`, a minute at most at a time (the wait goes
// on while the deadline is ahead); -1, none, without a deadline.
inline int PollTimeout(std::optional<SocketClock::time_point> deadline) {
    if (!deadline) {
        return -1;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - SocketClock::now())
            .count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

// Waits until `socket` (none: kNoSocket) has `event` or `stop` is readable, until `deadline` or
// without end. Stop wins when both are ready.
Woken WaitForSocketOrStop(SocketHandle socket, SocketEvent event, SocketHandle stop,
                          std::optional<SocketClock::time_point> deadline);

// A flag any number of waits can watch: once raised, its handle stays readable.
class StopSignal {
public:
    // Aborts when it cannot be made, as no test could go on.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    SocketHandle Watched() const { return watched_; }

private:
    SocketHandle watched_ = kNoSocket;
    SocketHandle raiser_ = kNoSocket;
};

}  // namespace miyoutong::testing_support
