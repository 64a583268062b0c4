/*
 * Serves each accepted loopback connection on its listener thread. Serve reads the request head
 * and takes its target. It counts a hit under the path without its query, then hands a
 * ScriptedConnection to the script. The connection owns the socket while the script runs and
 * closes it gracefully afterwards, unless the script reset it. Waits and sends watch the server's
 * stop handle, so stopping the listener ends scripts that are still pausing or sending.
 */
#include "support/scripted_http_server.h"

namespace miyoutong::testing_support {

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(5);
constexpr auto kDrainTimeout = std::chrono::seconds(2);

// The request head up to its blank line; a request body (none is expected here) stays unread.
std::string ReadHead(SocketHandle socket, SocketHandle stop) {
    // One deadline covers the whole head, so a client that drips bytes cannot keep this thread
    // reading past five seconds.
    const auto deadline = SocketClock::now() + kRequestTimeout;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos &&
           WaitForSocket(socket, SocketEvent::Readable, stop, deadline)) {
        const long got = ReceiveSome(socket, buffer, sizeof buffer);
        // Zero means the peer closed and a negative value means a failure; either way the bytes
        // read so far are returned.
        if (got <= 0) {
            break;
        }
        head.append(buffer, static_cast<std::size_t>(got));
    }
    return head;
}

// The target of "GET <target> HTTP/1.1".
std::string TargetOf(const std::string& head) {
    const std::size_t begin = head.find(' ');
    const std::size_t end = head.find(' ', begin + 1);
    if (begin == std::string::npos || end == std::string::npos) {
        return {};
    }
    return head.substr(begin + 1, end - begin - 1);
}

}  // namespace

ScriptedConnection::ScriptedConnection(SocketHandle socket, ScriptedHttpServer& server)
    : socket_(socket), server_(server) {}

ScriptedConnection::~ScriptedConnection() {
    if (socket_ != kNoSocket) {
        CloseGracefully(socket_, server_.StopHandle(), kDrainTimeout);
    }
}

bool ScriptedConnection::Send(std::string_view bytes) {
    return socket_ != kNoSocket && SendAll(socket_, bytes, server_.StopHandle());
}

bool ScriptedConnection::SendRepeated(std::string_view pattern, std::size_t count) {
    std::string block;
    // The block holds whole patterns and is at least 256 KiB long, so every chunk cut from its
    // start continues the pattern. For "ab" and a count of 5, the only chunk sent is "ababa".
    while (block.size() < 256 * 1024) {
        block += pattern;
    }
    while (count > 0) {
        const std::size_t part = count < block.size() ? count : block.size();
        if (!Send(std::string_view(block).substr(0, part))) {
            return false;
        }
        count -= part;
    }
    return true;
}

bool ScriptedConnection::Pause(std::chrono::milliseconds duration) {
    return PauseUnlessStopped(server_.StopHandle(), duration);
}

void ScriptedConnection::Reset() {
    if (socket_ == kNoSocket) {
        return;
    }
    CloseWithReset(socket_);
    socket_ = kNoSocket;
}

ScriptedHttpServer::ScriptedHttpServer(Script script)
    : script_(std::move(script)), listener_([this](SocketHandle socket) { Serve(socket); }) {}

ScriptedHttpServer::~ScriptedHttpServer() {
    listener_.Stop();
}

void ScriptedHttpServer::Serve(SocketHandle socket) {
    // The connection is made before the head is read, so its destructor closes the socket on every
    // way out of Serve.
    ScriptedConnection connection(socket, *this);
    const std::string target = TargetOf(ReadHead(socket, StopHandle()));
    {
        std::lock_guard lock(mutex_);
        // The hit is counted before the script runs, so a test can see it while the script is
        // still pausing.
        ++hits_[target.substr(0, target.find('?'))];
    }
    script_(connection, target);
}

int ScriptedHttpServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = hits_.find(path);
    return found == hits_.end() ? 0 : found->second;
}

std::string ScriptedResponse(int status, std::string_view body, std::string_view extraHeaders) {
    // Only the blank line is added after extraHeaders, so each extra header must end with its own
    // CRLF.
    return "HTTP/1.1 " + std::to_string(status) +
           " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           std::string(extraHeaders) + "\r\n" + std::string(body);
}

}  // namespace miyoutong::testing_support
