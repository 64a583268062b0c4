#pragma once

// The listening end of the test servers that speak raw bytes: a socket on 127.0.0.1 at a free
// port, an acceptor that hands every connection to a thread of its own, and a stop signal that
// every wait of those threads watches, so that stopping the server ends them all at once.
// Also the socket steps those servers share.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/socket_calls.h"

namespace miyoutong::testing_support {

class LoopbackListener {
public:
    // Runs on the connection's own thread; the socket is the callee's to close.
    using OnConnection = std::function<void(SocketHandle socket)>;

    // Listens and starts accepting; aborts when it cannot, as no test could go on.
    explicit LoopbackListener(OnConnection onConnection);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Stops accepting, wakes every wait on StopHandle() and joins every thread. A server calls it
    // first in its own destructor, while what its connection threads use is still there.
    void Stop();

    int Port() const { return port_; }
    SocketHandle StopHandle() const { return stop_.Watched(); }
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string Url(std::string_view target) const;

private:
    void AcceptLoop();

    OnConnection onConnection_;
    SocketHandle listener_ = kNoSocket;
    StopSignal stop_;
    int port_ = 0;
    bool stopped_ = false;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

// A port on 127.0.0.1 where nothing listens: bound by a socket that is closed again.
int UnusedPort();

// Waits until `socket` has `event` or the listener stops: true for the socket, false when it
// stopped or the deadline passed.
bool WaitForSocket(SocketHandle socket, SocketEvent event, SocketHandle stop,
                   SocketClock::time_point deadline);

// Sends every byte, waiting as long as `patience` for room each time; false when the client has
// gone, it waited too long or the listener stopped.
bool SendAll(SocketHandle socket, std::string_view bytes, SocketHandle stop,
             std::chrono::milliseconds patience = std::chrono::seconds(30));

// Sleeps; false when the listener stopped meanwhile.
bool PauseUnlessStopped(SocketHandle stop, std::chrono::milliseconds duration);

// Reads and drops what the client sends until it closes; false when the deadline passed or the
// listener stopped first.
bool DrainUntilClientCloses(SocketHandle socket, SocketHandle stop,
                            SocketClock::time_point deadline);

// Closing with unread bytes would reset the connection, which can destroy the answer before the
// client read it: half-close, let the client finish (at most `patience`), then close.
void CloseGracefully(SocketHandle socket, SocketHandle stop, std::chrono::milliseconds patience);

}  // namespace miyoutong::testing_support
