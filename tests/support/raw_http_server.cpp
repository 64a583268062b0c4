/*
 * Serves raw TCP connections for HTTP client tests. The listener's callback counts each accepted
 * socket, wraps it in a RawConnection and runs the test's handler, and the connection's destructor
 * closes the socket afterwards. ReadRequest frames one request by its head and Content-Length,
 * then records it with the server under a mutex, because handlers run on their own threads. Every
 * wait of a connection also watches the server's stop handle, so stopping the listener ends each
 * wait early.
 */
#include "support/raw_http_server.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace miyoutong::testing_support {

namespace {

// The Content-Length value of a request head, 0 when there is none.
std::size_t ContentLength(std::string_view head) {
    // Lower-casing the copy lets the header name match in any letter case.
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading CRLF limits the match to header lines; the head passed in ends with the last
    // header's CRLF, so that header matches too.
    const std::size_t name = lower.find("\r\ncontent-length:");
    if (name == std::string::npos) {
        return 0;
    }
    // 17 is the length of the searched text; strtoull skips spaces after the colon and gives 0 for
    // a value that is not a number.
    return static_cast<std::size_t>(std::strtoull(lower.c_str() + name + 17, nullptr, 10));
}

}  // namespace

RawConnection::RawConnection(SocketHandle socket, RawHttpServer& server)
    : socket_(socket), server_(server) {}

RawConnection::~RawConnection() {
    Close();
}

std::string RawConnection::ReadRequest(std::chrono::milliseconds timeout) {
    const auto deadline = SocketClock::now() + timeout;
    std::string request;
    std::size_t wanted = std::string::npos;  // total size, known once the head is complete
    char buffer[4096];
    while (socket_ != kNoSocket && request.size() != wanted &&
           WaitForSocket(socket_, SocketEvent::Readable, server_.StopHandle(), deadline)) {
        // Once the total is known, each read asks only for the bytes still missing, so nothing of
        // a following request is consumed.
        const std::size_t room = wanted == std::string::npos
                                     ? sizeof buffer
                                     : std::min(sizeof buffer, wanted - request.size());
        const long got = ReceiveSome(socket_, buffer, room);
        // 0 means the client closed and a negative value an error; either ends the read with
        // whatever arrived.
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<std::size_t>(got));
        if (wanted == std::string::npos) {
            const std::size_t headEnd = request.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                // Example: "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello" has headEnd 34, so
                // wanted is 34 + 4 + 5 = 43.
                wanted =
                    headEnd + 4 + ContentLength(std::string_view(request).substr(0, headEnd + 2));
            }
        }
    }
    // Partial and empty reads are recorded too, so a test sees what the client sent before closing
    // or timing out.
    server_.Record(request);
    return request;
}

bool RawConnection::Send(std::string_view bytes) {
    return socket_ != kNoSocket && SendAll(socket_, bytes, server_.StopHandle());
}

bool RawConnection::WaitForClientClose(std::chrono::milliseconds timeout) {
    return socket_ != kNoSocket &&
           DrainUntilClientCloses(socket_, server_.StopHandle(), SocketClock::now() + timeout);
}

bool RawConnection::Pause(std::chrono::milliseconds duration) {
    return PauseUnlessStopped(server_.StopHandle(), duration);
}

void RawConnection::Close() {
    if (socket_ == kNoSocket) {
        return;
    }
    CloseGracefully(socket_, server_.StopHandle(), std::chrono::seconds(2));
    // Clearing the handle makes the destructor's Close do nothing after an explicit one.
    socket_ = kNoSocket;
}

RawHttpServer::RawHttpServer(Handler handler)
    : handler_(std::move(handler)), listener_([this](SocketHandle socket) {
          // Runs on the connection's own thread, which is why connections_ is atomic; the
          // RawConnection closes its socket when the handler returns.
          ++connections_;
          RawConnection connection(socket, *this);
          handler_(connection);
      }) {}

RawHttpServer::~RawHttpServer() {
    listener_.Stop();
}

std::vector<std::string> RawHttpServer::Requests() const {
    // Returns a copy taken under the lock, so the caller can use it while handlers keep recording.
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string RawHttpServer::LastRequest() const {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? std::string() : requests_.back();
}

void RawHttpServer::Record(std::string request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(request));
}

RawHttpServer::Handler RawHttpServer::Reply(std::string response) {
    return [response = std::move(response)](RawConnection& connection) {
        connection.ReadRequest();
        connection.Send(response);
    };
}

std::string HttpResponse(int status, std::string_view body, std::string_view extraHeaders) {
    // Statuses other than 200 and 404 get the reason "Status". Example: HttpResponse(200, "hi")
    // gives "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi". Each extra header must end with its
    // own CRLF.
    const char* reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Status";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}

RefusingPort::RefusingPort() {
    // Bound but not listening: the kernel answers every connection attempt with a reset.
    socket_ = BoundLoopbackSocket(port_);
    if (socket_ == kNoSocket) {
        // A test cannot proceed without the port, so failure aborts.
        std::abort();
    }
}

RefusingPort::~RefusingPort() {
    CloseSocket(socket_);
}

UnansweredPort::UnansweredPort() {
    listener_ = BoundLoopbackSocket(port_);
    // The filler's connection takes the one place in the accept queue and is never accepted, so
    // later attempts get no answer.
    filler_ = TcpSocket();
    if (listener_ == kNoSocket || filler_ == kNoSocket || !ListenOn(listener_, 0) ||
        !ConnectToLoopback(filler_, port_)) {
        std::abort();
    }
}

UnansweredPort::~UnansweredPort() {
    CloseSocket(filler_);
    CloseSocket(listener_);
}

}  // namespace miyoutong::testing_support
