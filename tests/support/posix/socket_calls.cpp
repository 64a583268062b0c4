/*
 * Wraps POSIX socket calls for loopback TCP tests behind SocketHandle. BoundLoopbackSocket takes a
 * free port, ListenOn and AcceptConnection serve it, and ConnectToLoopback reaches it. ReceiveSome
 * and SendSome move bytes, and both retry when a signal interrupts them. WaitForSocketOrStop
 * blocks on a socket and a StopSignal's pipe together, so raising the signal from another thread
 * cuts any such wait short.
 */
#include "support/socket_calls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace miyoutong::testing_support {

namespace {

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

sockaddr_in LoopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

}  // namespace

SocketHandle TcpSocket() {
    // SOCK_CLOEXEC keeps the socket out of spawned child processes.
    return socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

SocketHandle BoundLoopbackSocket(int& port) {
    const SocketHandle fd = TcpSocket();
    if (fd < 0) {
        return kNoSocket;
    }
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back; on
    // failure the socket is closed and port is left unchanged.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(Fd(fd), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(Fd(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(Fd(fd));
        return kNoSocket;
    }
    // sin_port is in network byte order, so it is converted before being handed out.
    port = ntohs(address.sin_port);
    return fd;
}

bool ListenOn(SocketHandle socket, int backlog) {
    return listen(Fd(socket), backlog) == 0;
}

bool ConnectToLoopback(SocketHandle socket, int port) {
    const sockaddr_in address = LoopbackAddress(port);
    return connect(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

SocketHandle AcceptConnection(SocketHandle listener) {
    // accept4 sets close-on-exec on the accepted socket in the same call.
    const int socket = accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return socket < 0 ? kNoSocket : socket;
}

long ReceiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    while (true) {
        // Returns 0 when the peer has closed its sending side and -1 on any error but EINTR, which
        // is retried.
        const ssize_t got = recv(Fd(socket), buffer, size, 0);
        if (got >= 0 || errno != EINTR) {
            return got < 0 ? -1 : static_cast<long>(got);
        }
    }
}

long SendSome(SocketHandle socket, const char* bytes, std::size_t size) {
    while (true) {
        // MSG_NOSIGNAL makes sending to a closed peer fail with EPIPE instead of raising SIGPIPE
        // in the test process.
        const ssize_t sent = send(Fd(socket), bytes, size, MSG_NOSIGNAL);
        if (sent >= 0 || errno != EINTR) {
            return sent < 0 ? -1 : static_cast<long>(sent);
        }
    }
}

void ShutdownSending(SocketHandle socket) {
    // Sends FIN while the socket stays open for reading.
    shutdown(Fd(socket), SHUT_WR);
}

void CloseSocket(SocketHandle socket) {
    close(Fd(socket));
}

void CloseWithReset(SocketHandle socket) {
    // A zero linger time makes close() send RST and drop whatever is still queued.
    linger hard{1, 0};
    setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(Fd(socket));
}

Woken WaitForSocketOrStop(SocketHandle socket, SocketEvent event, SocketHandle stop,
                          std::optional<SocketClock::time_point> deadline) {
    // poll() passes over negative descriptors.
    const short wanted = event == SocketEvent::Readable ? POLLIN : POLLOUT;
    // The stop descriptor is first and is checked first, so a raised stop wins when both are
    // ready.
    pollfd fds[2] = {{Fd(stop), POLLIN, 0}, {Fd(socket), wanted, 0}};
    while (true) {
        const int ready = poll(fds, 2, PollTimeout(deadline));
        if (ready > 0) {
            return (fds[0].revents & POLLIN) != 0 ? Woken::Stop : Woken::Socket;
        }
        // A zero result counts as a timeout only once the deadline has passed; EINTR and early
        // returns loop and poll again.
        if (ready == 0 && SocketClock::now() >= *deadline) {
            return Woken::TimeOut;
        }
        if (ready < 0 && errno != EINTR) {
            return Woken::Failure;
        }
    }
}

StopSignal::StopSignal() {
    int ends[2] = {-1, -1};
    // Without the pipe no wait could be stopped, so the process aborts.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        std::abort();
    }
    // watched_ is the read end that waiters poll; raiser_ is the write end.
    watched_ = ends[0];
    raiser_ = ends[1];
}

StopSignal::~StopSignal() {
    close(Fd(watched_));
    close(Fd(raiser_));
}

void StopSignal::Raise() {
    // The one byte makes the watched end poll as readable, which WaitForSocketOrStop reports as
    // Woken::Stop.
    const char stop = 's';
    (void)!write(Fd(raiser_), &stop, 1);
}

}  // namespace miyoutong::testing_support
