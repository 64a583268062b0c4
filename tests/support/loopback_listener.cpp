/*
 * Runs the listener's acceptor thread and one thread per connection, plus the socket helpers its
 * servers share. Every wait goes through WaitForSocketOrStop with the stop handle, so raising the
 * StopSignal wakes each of them and Stop can join them all.
 */
#include "support/loopback_listener.h"

#include <cstdlib>

namespace miyoutong::testing_support {

LoopbackListener::LoopbackListener(OnConnection onConnection)
    : onConnection_(std::move(onConnection)) {
    // BoundLoopbackSocket writes the port it bound into port_, as UnusedPort also relies on.
    listener_ = BoundLoopbackSocket(port_);
    if (listener_ == kNoSocket || !ListenOn(listener_, 64)) {
        std::abort();
    }
    // The thread starts only once listener_ is listening, because AcceptLoop waits on it at once.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackListener::~LoopbackListener() {
    Stop();
    CloseSocket(listener_);
}

void LoopbackListener::Stop() {
    if (stopped_) {
        return;
    }
    // stopped_ makes a second call, such as the destructor's after a server's own Stop, return at
    // once, since joining a thread twice throws.
    stopped_ = true;
    stop_.Raise();
    acceptor_.join();
    // The acceptor has ended: nobody adds to the list any more.
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

std::string LoopbackListener::Url(std::string_view target) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(target);
}

void LoopbackListener::AcceptLoop() {
    // The loop ends once the wait wakes for stop rather than the socket. A failed accept is
    // skipped, and each accepted socket goes to a new thread that owns it.
    while (WaitForSocketOrStop(listener_, SocketEvent::Readable, stop_.Watched(), std::nullopt) ==
           Woken::Socket) {
        const SocketHandle socket = AcceptConnection(listener_);
        if (socket != kNoSocket) {
            connections_.emplace_back([this, socket] { onConnection_(socket); });
        }
    }
}

int UnusedPort() {
    int port = 0;
    const SocketHandle socket = BoundLoopbackSocket(port);
    if (socket == kNoSocket) {
        std::abort();
    }
    CloseSocket(socket);
    return port;
}

bool WaitForSocket(SocketHandle socket, SocketEvent event, SocketHandle stop,
                   SocketClock::time_point deadline) {
    return WaitForSocketOrStop(socket, event, stop, deadline) == Woken::Socket;
}

bool SendAll(SocketHandle socket, std::string_view bytes, SocketHandle stop,
             std::chrono::milliseconds patience) {
    while (!bytes.empty()) {
        // patience applies to each wait, not to the whole send: every partial send gets a fresh
        // deadline.
        if (!WaitForSocket(socket, SocketEvent::Writable, stop, SocketClock::now() + patience)) {
            return false;
        }
        const long sent = SendSome(socket, bytes.data(), bytes.size());
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool PauseUnlessStopped(SocketHandle stop, std::chrono::milliseconds duration) {
    // Passing kNoSocket leaves only stop and the deadline to wake it, so a plain timeout returns
    // true.
    return WaitForSocketOrStop(kNoSocket, SocketEvent::Readable, stop,
                               SocketClock::now() + duration) != Woken::Stop;
}

bool DrainUntilClientCloses(SocketHandle socket, SocketHandle stop,
                            SocketClock::time_point deadline) {
    char buffer[4096];
    while (WaitForSocket(socket, SocketEvent::Readable, stop, deadline)) {
        // A receive of zero or an error means the client closed or reset, which counts as done.
        if (ReceiveSome(socket, buffer, sizeof buffer) <= 0) {
            return true;
        }
    }
    return false;
}

void CloseGracefully(SocketHandle socket, SocketHandle stop, std::chrono::milliseconds patience) {
    ShutdownSending(socket);
    DrainUntilClientCloses(socket, stop, SocketClock::now() + patience);
    CloseSocket(socket);
}

}  // namespace miyoutong::testing_support
