// The HTTP client and the file downloader against a loopback server whose whole answer is the
// input: status line, headers, chunked or counted body, or plain garbage, then a close. Each input
// is one GET and one download; both must complete (a status or a reason) within their time-outs,
// the download leaves either the complete file or none (never a piece, never a temporary file),
// and a downloaded file goes through the PNG decoder as a promotion picture does.
//
// Only 127.0.0.1 is ever contacted: the server answers on loopback, proxies from the environment
// are dropped, and every "location" in an answer is defaced so no redirect can lead elsewhere.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "FuzzSupport.hpp"
#include "engine/net/Downloader.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Image.hpp"

namespace {

// Serves one connection at a time: reads the request head, sends the answer, closes.
class RawServer {
public:
    RawServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            fuzzsupport::fail("the loopback server could not listen");
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    void setAnswer(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    void loop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            timeval tv{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            readHead(fd);
            std::string answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                ssize_t n = ::send(fd, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
    static void readHead(int fd) {
        std::string head;
        char buffer[2048];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            head.append(buffer, static_cast<std::size_t>(n));
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string answer_;
    std::thread thread_;
};

// No "location" header may survive in any case of letters: a redirect could name another host.
std::string deface(std::string answer) {
    static const char kWord[] = "location";
    for (std::size_t i = 0; i + 8 <= answer.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < 8 && match; ++k) match = (answer[i + k] | 0x20) == kWord[k];
        if (match) answer[i] = 'x';
    }
    return answer;
}

RawServer& server() {
    static RawServer* s = [] {
        for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(v);
        return new RawServer();  // lives as long as the process
    }();
    return *s;
}

bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine::MainQueue::instance().runPending();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void fetch() {
    bool completed = false;
    engine::HttpRequest request;
    request.url = server().url("/quorvelstudio_extra/universal/start_universal_landscape.txt");
    request.connectTimeoutSeconds = 1;
    request.timeoutSeconds = 2;
    request.maxBodyBytes = 64 * 1024;
    request.onComplete = [&completed](const engine::HttpResponse& r) {
        completed = true;
        if (r.succeeded && (r.status < 200 || r.status > 299)) fuzzsupport::fail("success with a non-2xx status");
        if (!r.error.empty() && !r.body.empty()) fuzzsupport::fail("a failed fetch kept a body");
        if (r.body.size() > 64 * 1024) fuzzsupport::fail("a body went past its limit");
    };
    engine::HttpClient::shared()->send(std::move(request));
    if (!pumpUntil([&] { return completed; })) fuzzsupport::fail("a fetch never completed");
}

void download() {
    const std::filesystem::path folder = fuzzsupport::scratchDir() / "downloads";
    const std::string target = (folder / "adImage.png").string();
    int outcomes = 0;
    bool ok = false;
    engine::Downloader downloader;
    downloader.maxBytes = 64 * 1024;
    downloader.connectTimeoutSeconds = 1;
    downloader.timeoutSeconds = 2;
    downloader.onSuccess = [&](const engine::DownloadTask&) {
        ++outcomes;
        ok = true;
    };
    downloader.onError = [&](const engine::DownloadTask&, int, const std::string&) { ++outcomes; };
    downloader.download(server().url("/quorvelstudio_extra/universal/pro.png"), target, "proLoader");
    if (!pumpUntil([&] { return outcomes > 0; })) fuzzsupport::fail("a download never completed");
    if (outcomes != 1) fuzzsupport::fail("a download completed twice");
    std::error_code ignored;
    if (ok != std::filesystem::exists(target, ignored)) fuzzsupport::fail("the file does not match the outcome");
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename() != "adImage.png") fuzzsupport::fail("a download left another file behind");
    if (ok) (void)engine::decodePngFile(target);
    std::filesystem::remove(target, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    server().setAnswer(deface(std::string(reinterpret_cast<const char*>(data), size)));
    fetch();
    download();
    return 0;
}
