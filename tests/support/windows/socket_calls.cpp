/*
 * Wraps Winsock behind SocketHandle for the test helpers. Native and Handle convert each way, so
 * callers see kNoSocket for INVALID_SOCKET and -1 for SOCKET_ERROR. TcpSocket starts Winsock on
 * first use and makes sockets that child processes do not inherit, and accepted sockets get the
 * same flag afterwards. StopSignal builds a connected loopback pair from these calls, so the byte
 * Raise sends makes the other end readable: the kind of stop socket WaitForSocketOrStop polls
 * ahead of the socket it waits on.
 */
#include "support/socket_calls.h"

// winsock2.h before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstdlib>

namespace miyoutong::testing_support {

namespace {

SOCKET Native(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

SocketHandle Handle(SOCKET socket) {
    return socket == INVALID_SOCKET ? kNoSocket : static_cast<SocketHandle>(socket);
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    return address;
}

// Winsock is started once, before the first socket, and left to the end of the process.
bool WinsockStarted() {
    // A function-local static runs WSAStartup at most once; a failed start is remembered, so every
    // later TcpSocket returns kNoSocket.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

int Length(std::size_t size) {
    // send and recv take an int length, and capping it at 2^30 keeps the cast positive; a larger
    // buffer is handled only in part, and the caller sees the shorter count.
    return static_cast<int>(std::min<std::size_t>(size, 1 << 30));
}

}  // namespace

SocketHandle TcpSocket() {
    if (!WinsockStarted()) {
        return kNoSocket;
    }
    return Handle(
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
}

SocketHandle BoundLoopbackSocket(int& port) {
    const SocketHandle socket = TcpSocket();
    if (socket == kNoSocket) {
        return kNoSocket;
    }
    // Port 0 lets the system pick a free port, and getsockname reads it back into the same
    // address.
    sockaddr_in address = LoopbackAddress(0);
    int length = sizeof address;
    if (bind(Native(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(Native(socket));
        return kNoSocket;
    }
    port = ntohs(address.sin_port);
    return socket;
}

bool ListenOn(SocketHandle socket, int backlog) {
    return listen(Native(socket), backlog) == 0;
}

bool ConnectToLoopback(SocketHandle socket, int port) {
    const sockaddr_in address = LoopbackAddress(port);
    return connect(Native(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
           0;
}

SocketHandle AcceptConnection(SocketHandle listener) {
    const SOCKET socket = accept(Native(listener), nullptr, nullptr);
    if (socket != INVALID_SOCKET) {
        // accept has no inherit option, so the flag is cleared afterwards to match
        // WSA_FLAG_NO_HANDLE_INHERIT in TcpSocket.
        SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    }
    return Handle(socket);
}

long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    const int got = recv(Native(socket), buffer, Length(size), 0);
    return got == SOCKET_ERROR ? -1 : got;
}

long SendSome(SocketHandle socket, const char* bytes, std::size_t size) {
    const int sent = send(Native(socket), bytes, Length(size), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

void ShutdownSending(SocketHandle socket) {
    shutdown(Native(socket), SD_SEND);
}

void CloseSocket(SocketHandle socket) {
    closesocket(Native(socket));
}

void CloseWithReset(SocketHandle socket) {
    // A zero linger time makes closesocket() send RST and drop whatever is still queued.
    linger hard{1, 0};
    setsockopt(Native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
               sizeof hard);
    closesocket(Native(socket));
}

Woken WaitForSocketOrStop(SocketHandle socket, SocketEvent event, SocketHandle stop,
                          std::optional<SocketClock::time_point> deadline) {
    // WSAPoll takes only sockets, valid ones.
    const short wanted = event == SocketEvent::Readable ? POLLRDNORM : POLLWRNORM;
    WSAPOLLFD fds[2] = {{Native(stop), POLLRDNORM, 0}, {Native(socket), wanted, 0}};
    // With no socket, only the stop entry is polled, so the wait ends on the stop or the deadline.
    const ULONG count = socket == kNoSocket ? 1 : 2;
    while (true) {
        const int ready = WSAPoll(fds, count, PollTimeout(deadline));
        if (ready > 0) {
            // The stop entry is checked first, so when both are ready, Stop wins.
            return fds[0].revents != 0 ? Woken::Stop : Woken::Socket;
        }
        if (ready < 0) {
            return Woken::Failure;
        }
        // A zero return means the poll timed out; the clock is checked again, so a wake before the
        // deadline polls once more.
        if (SocketClock::now() >= *deadline) {
            return Woken::TimeOut;
        }
    }
}

// A connected pair of loopback sockets: Winsock waits on sockets only, so the flag is one.
StopSignal::StopSignal() {
    int port = 0;
    const SocketHandle listener = BoundLoopbackSocket(port);
    raiser_ = TcpSocket();
    if (listener == kNoSocket || raiser_ == kNoSocket || !ListenOn(listener, 1) ||
        !ConnectToLoopback(raiser_, port) || (watched_ = AcceptConnection(listener)) == kNoSocket) {
        std::abort();
    }
    // Only the connected pair is kept; the listener was needed just to make it.
    CloseSocket(listener);
}

StopSignal::~StopSignal() {
    CloseSocket(watched_);
    CloseSocket(raiser_);
}

void StopSignal::Raise() {
    const char stop = 's';
    SendSome(raiser_, &stop, 1);
}

}  // namespace miyoutong::testing_support
