// A small HTTP/1.1 server on 127.0.0.1 for the net tests: it listens on a free port, serves each
// connection on its own thread and answers from a table of scripted handlers keyed by path (the
// query is ignored). The scripted answers cover what a real network does to a game: a body, an
// error status, silence, a dropped connection, an endless or oversized body, a redirect loop, and
// an answer held half-way until the test releases it. Stopping the server interrupts every
// handler, so a test never waits for a scripted delay to run out.
// Header-only: the build compiles only *_test.cpp files of a test folder.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace nettest {

class LoopbackServer;

// One connection as a handler sees it.
class Exchange {
public:
    Exchange(LoopbackServer& server, int fd, std::string path) : server_(server), fd_(fd), path_(std::move(path)) {}
    const std::string& path() const { return path_; }
    // False once the client is gone or the server stops.
    inline bool send(std::string_view bytes);
    // Waits, cut short when the server stops; false then.
    inline bool pause(std::chrono::milliseconds delay);
    // Waits until the test calls release() (or the server stops; false then).
    inline bool waitForRelease();

private:
    LoopbackServer& server_;
    int fd_;
    std::string path_;
};

using Handler = std::function<void(Exchange&)>;

class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
        }
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void stop() {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
        }
        wake_.notify_all();
        acceptor_.join();
        ::close(listener_);
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(connections_);
        }
        for (std::thread& t : threads) t.join();
    }

    void on(const std::string& path, Handler handler) {
        std::lock_guard lock(mutex_);
        routes_[path] = std::move(handler);
    }

    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    int port() const { return port_; }

    // Requests received for a path so far.
    int hits(const std::string& path) {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    // Waits (bounded) until a path has had that many requests.
    bool waitForHits(const std::string& path, int count, std::chrono::seconds limit = std::chrono::seconds(20)) {
        std::unique_lock lock(mutex_);
        return wake_.wait_for(lock, limit, [&] { return hits_[path] >= count; });
    }
    // Body and header bytes sent on a path so far.
    std::uint64_t bytesSent(const std::string& path) {
        std::lock_guard lock(mutex_);
        return sent_[path];
    }
    // Lets every handler waiting in waitForRelease() go on.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }

private:
    friend class Exchange;

    void acceptLoop() {
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            // Short send time-outs let a handler blocked on a full socket notice a stop.
            timeval tv{0, 100 * 1000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            timeval rv{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rv, sizeof rv);
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string path = readRequestPath(fd);
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            ++hits_[path];
            auto it = routes_.find(path);
            if (it != routes_.end()) handler = it->second;
        }
        wake_.notify_all();
        Exchange exchange(*this, fd, path);
        if (handler) {
            handler(exchange);
        } else {
            exchange.send("HTTP/1.1 500 No Route\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }

    static std::string readRequestPath(int fd) {
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16 * 1024) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        // "GET /path?query HTTP/1.1"
        std::size_t start = head.find(' ');
        if (start == std::string::npos) return {};
        std::size_t end = head.find_first_of(" ?", start + 1);
        return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
    }

    bool isStopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void countSent(const std::string& path, std::size_t n) {
        std::lock_guard lock(mutex_);
        sent_[path] += n;
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool released_ = false;
    std::map<std::string, Handler> routes_;
    std::map<std::string, int> hits_;
    std::map<std::string, std::uint64_t> sent_;
    std::vector<std::thread> connections_;
};

bool Exchange::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (server_.isStopping()) return false;
            continue;
        }
        if (n <= 0) return false;
        server_.countSent(path_, static_cast<std::size_t>(n));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Exchange::pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(server_.mutex_);
    return !server_.wake_.wait_for(lock, delay, [&] { return server_.stopping_; });
}

bool Exchange::waitForRelease() {
    std::unique_lock lock(server_.mutex_);
    server_.wake_.wait(lock, [&] { return server_.stopping_ || server_.released_; });
    return !server_.stopping_;
}

// --- scripted answers ------------------------------------------------------------------------

inline std::string head(int status, const std::string& fields) {
    return "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n" + fields + "Connection: close\r\n\r\n";
}

inline std::string lengthField(std::uint64_t length) { return "Content-Length: " + std::to_string(length) + "\r\n"; }

// A complete answer with a Content-Length.
inline Handler reply(int status, std::string body) {
    return [status, body](Exchange& x) { x.send(head(status, lengthField(body.size())) + body); };
}

// The same body sent in chunks, with no Content-Length announced.
inline Handler chunked(std::string body) {
    return [body](Exchange& x) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", body.size());
        x.send(head(200, "Transfer-Encoding: chunked\r\n") + size + body + "\r\n0\r\n\r\n");
    };
}

inline Handler redirect(std::string location) {
    return [location](Exchange& x) { x.send(head(302, "Location: " + location + "\r\n" + lengthField(0))); };
}

// Says nothing for `delay`, then answers.
inline Handler silentFor(std::chrono::milliseconds delay, std::string body) {
    return [delay, body](Exchange& x) {
        if (x.pause(delay)) x.send(head(200, lengthField(body.size())) + body);
    };
}

// Announces `claimed` bytes, sends `sent` of them and hangs up.
inline Handler hangUpAfter(std::uint64_t claimed, std::size_t sent) {
    return [claimed, sent](Exchange& x) { x.send(head(200, lengthField(claimed)) + std::string(sent, 'x')); };
}

// Streams up to `total` bytes, announced or chunked, for as long as the client reads.
inline Handler flood(std::uint64_t total, bool announce) {
    return [total, announce](Exchange& x) {
        if (!x.send(head(200, announce ? lengthField(total) : "Transfer-Encoding: chunked\r\n"))) return;
        const std::string piece(64 * 1024, 'z');
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        for (std::uint64_t done = 0; done < total; done += piece.size()) {
            if (!x.send(announce ? piece : size + piece + "\r\n")) return;
        }
        if (!announce) x.send("0\r\n\r\n");
    };
}

// Sends the first part of `body`, waits for the test's release(), then the rest.
inline Handler heldAfter(std::size_t firstPart, std::string body) {
    return [firstPart, body](Exchange& x) {
        if (!x.send(head(200, lengthField(body.size())) + body.substr(0, firstPart))) return;
        if (x.waitForRelease()) x.send(body.substr(firstPart));
    };
}

}  // namespace nettest
