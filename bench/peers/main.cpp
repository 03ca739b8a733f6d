// bench/peers: our renderer against a bare GLES2 loop and three 2D libraries on one scene.
//
//   peers [--rounds N] [--frames N] [--only name,name] [--baseline OTHER-PEERS-BINARY]
//
// --baseline adds the "ours" renderer of another build of this program (say, of the commit before a
// renderer change) as one more child, so before and after are measured side by side in one run.
//
// Each renderer runs in a child process of its own (this program again, with --child NAME), set up
// once; the driver then runs rounds, asking each child in turn (the order turning every round) to
// draw N frames, so a slow spell of a shared machine falls on every renderer alike. Every frame ends
// with glFinish; glibc's heap trimming is off in every child. Printed per renderer: the median
// ms/frame over the rounds, the ratio to the floor (median, and the range over the rounds, each
// round against the floor's same round), and the draw calls of a frame counted at the GL entry points.
//
// SFML and Allegro make their contexts through GLX and need an X display: when DISPLAY is not set,
// the driver starts Xvfb (when installed) for them. Our renderer, the bare loops and SDL (offscreen
// video driver, an EGL pbuffer) need no display. Rendering is whatever Mesa gives: llvmpipe here.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Peer.hpp"

extern "C" long peersDrawCalls();

namespace peers {

long drawCalls() { return peersDrawCalls(); }

namespace {

struct Entry {
    const char* name;
    const char* label;
    std::unique_ptr<Peer> (*make)();
    bool needsX;
};

const Entry kEntries[] = {
    {"ours", "ours (engine GlRenderer)", &makeOurs, false},
    {"floor", "bare GLES2, batched by texture (the floor)", &makeBareBatched, false},
    {"ordered", "bare GLES2, scene order kept", &makeBareOrdered, false},
#ifdef PEERS_WITH_SDL
    {"sdl", "SDL2 " PEERS_SDL_VERSION " SDL_Renderer (GLES2)", &makeSdl, false},
#endif
#ifdef PEERS_WITH_SFML
    {"sfml", "SFML " PEERS_SFML_VERSION, &makeSfml, true},
#endif
#ifdef PEERS_WITH_ALLEGRO
    {"allegro", "Allegro " PEERS_ALLEGRO_VERSION, &makeAllegro, true},
#endif
};

int runChild(const std::string& name) {
    mallopt(M_TRIM_THRESHOLD, -1);  // no heap trimming, for every renderer alike
    const Entry* entry = nullptr;
    for (const Entry& e : kEntries)
        if (name == e.name) entry = &e;
    if (!entry) {
        std::printf("skip unknown renderer\n");
        return 0;
    }
    PeerScene scene(std::string(TESSALY_SOURCE_DIR) + "/assets");
    std::unique_ptr<Peer> peer = entry->make();
    std::string why;
    if (!peer->init(scene, &why)) {
        std::printf("skip %s\n", why.c_str());
        std::fflush(stdout);
        return 0;
    }
    for (int i = 0; i < 10; ++i) {  // first uploads, caches, shader compiles
        scene.advance();
        peer->drawFrame(scene);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        int frames = std::atoi(line);
        if (frames <= 0) break;
        double ms = 0;
        long draws = drawCalls();
        for (int i = 0; i < frames; ++i) {
            scene.advance();
            auto start = std::chrono::steady_clock::now();
            peer->drawFrame(scene);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%.6f %ld\n", ms / frames, (drawCalls() - draws) / frames);
        std::fflush(stdout);
    }
    return 0;
}

const Entry kBaseline = {"ours", "ours, baseline build (--baseline)", nullptr, false};

struct Child {
    const Entry* entry;
    std::string program;  // the binary to run; empty: this one
    pid_t pid = -1;
    FILE* to = nullptr;
    FILE* from = nullptr;
    std::string skipped;
    std::vector<double> ms;
    long draws = 0;
};

std::string selfPath() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string("peers");
}

std::string drawCountLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&peersDrawCalls), &info) && info.dli_fname) return info.dli_fname;
    return "";
}

// Starts Xvfb on a free display number; returns its pid (or -1) and sets `display`.
pid_t startXvfb(std::string& display) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        int keep = dup(fds[1]);  // without close-on-exec
        std::string fd = std::to_string(keep);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[32] = {};
    ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    if (n <= 0) {
        if (pid > 0) waitpid(pid, nullptr, 0);
        return -1;
    }
    display = ":" + std::to_string(std::atoi(buf));
    return pid;
}

bool startChild(Child& c, const std::string& display) {
    // Close-on-exec, so no other child holds this one's pipes open.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (c.entry->needsX && !display.empty()) setenv("DISPLAY", display.c_str(), 1);
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string shim = drawCountLibrary();
        if (!shim.empty()) setenv("SDL_VIDEO_EGL_DRIVER", shim.c_str(), 1);
        std::string self = c.program.empty() ? selfPath() : c.program;
        execl(self.c_str(), self.c_str(), "--child", c.entry->name, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c.to = fdopen(in[1], "w");
    c.from = fdopen(out[0], "r");
    char line[512] = {};
    if (!std::fgets(line, sizeof line, c.from)) {
        c.skipped = "the child ended while setting up";
        return false;
    }
    line[std::strcspn(line, "\n")] = 0;
    if (std::strcmp(line, "ready") != 0) {
        c.skipped = std::strncmp(line, "skip ", 5) == 0 ? line + 5 : line;
        return false;
    }
    return true;
}

bool runRound(Child& c, int frames) {
    std::fprintf(c.to, "%d\n", frames);
    std::fflush(c.to);
    double ms = 0;
    long draws = 0;
    if (std::fscanf(c.from, "%lf %ld", &ms, &draws) != 2) return false;
    c.ms.push_back(ms);
    c.draws = draws;
    return true;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void report(const std::vector<Child>& children) {
    const Child* floor = nullptr;
    for (const Child& c : children)
        if (std::strcmp(c.entry->name, "floor") == 0 && c.skipped.empty()) floor = &c;
    std::printf("\n%-46s %9s %8s %17s %11s\n", "renderer", "ms/frame", "x floor", "range", "draw calls");
    double fastestPeer = 0, ours = 0, before = 0;
    const char* fastestName = "";
    for (const Child& c : children) {
        if (!c.skipped.empty()) {
            std::printf("%-46s skipped: %s\n", c.entry->label, c.skipped.c_str());
            continue;
        }
        double m = median(c.ms);
        std::vector<double> ratios;
        for (std::size_t r = 0; floor && r < c.ms.size() && r < floor->ms.size(); ++r)
            ratios.push_back(c.ms[r] / floor->ms[r]);
        std::sort(ratios.begin(), ratios.end());
        if (ratios.empty())
            std::printf("%-46s %9.3f %8s %17s %11ld\n", c.entry->label, m, "-", "-", c.draws);
        else
            std::printf("%-46s %9.3f %8.3f %8.3f - %6.3f %11ld\n", c.entry->label, m, median(ratios), ratios.front(),
                        ratios.back(), c.draws);
        bool peer = std::strcmp(c.entry->name, "sdl") == 0 || std::strcmp(c.entry->name, "sfml") == 0 ||
                    std::strcmp(c.entry->name, "allegro") == 0;
        if (peer && (fastestPeer == 0 || m < fastestPeer)) fastestPeer = m, fastestName = c.entry->label;
        if (c.entry == &kBaseline)
            before = m;
        else if (std::strcmp(c.entry->name, "ours") == 0)
            ours = m;
    }
    if (ours > 0 && fastestPeer > 0)
        std::printf("\nours against the fastest peer (%s): %.3fx faster\n", fastestName, fastestPeer / ours);
    if (ours > 0 && before > 0) std::printf("ours against the baseline build: %.3fx faster\n", before / ours);
}

int runDriver(int rounds, int frames, const std::string& only, const std::string& baseline) {
    signal(SIGPIPE, SIG_IGN);
    std::vector<Child> children;
    for (const Entry& e : kEntries)
        if (only.empty() || ("," + only + ",").find("," + std::string(e.name) + ",") != std::string::npos)
            children.push_back(Child{&e});
    if (!baseline.empty())
        children.insert(children.begin() + std::min<std::ptrdiff_t>(1, std::ssize(children)),
                        Child{&kBaseline, baseline});
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    pid_t xvfb = -1;
    bool wantsX = false;
    for (const Child& ch : children) wantsX = wantsX || ch.entry->needsX;
    if (display.empty() && wantsX) {
        xvfb = startXvfb(display);
        std::printf("X display for SFML and Allegro: %s\n",
                    xvfb > 0 ? ("Xvfb " + display).c_str() : "none (Xvfb not found)");
        std::fflush(stdout);
    }
    std::vector<Child*> ready;
    for (Child& c : children)
        if (startChild(c, display)) ready.push_back(&c);
    std::printf("%d rounds of %d frames, each frame ending in glFinish\n", rounds, frames);
    std::fflush(stdout);
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < ready.size(); ++k) {
            Child& c = *ready[(k + static_cast<std::size_t>(r)) % ready.size()];
            if (c.skipped.empty() && !runRound(c, frames)) c.skipped = "the child stopped answering";
        }
    for (Child& c : children) {
        if (c.to) std::fprintf(c.to, "0\n"), std::fclose(c.to);
        if (c.from) std::fclose(c.from);
        if (c.pid > 0) waitpid(c.pid, nullptr, 0);
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    report(children);
    return 0;
}

}  // namespace
}  // namespace peers

int main(int argc, char** argv) {
    int rounds = 15, frames = 30;
    std::string only, baseline;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--child" && i + 1 < argc) return peers::runChild(argv[i + 1]);
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--frames" && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else if (a == "--only" && i + 1 < argc)
            only = argv[++i];
        else if (a == "--baseline" && i + 1 < argc)
            baseline = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--rounds N] [--frames N] [--only ours,floor,ordered,sdl,sfml,allegro] "
                         "[--baseline PEERS]\n",
                         argv[0]);
            return 2;
        }
    }
    return peers::runDriver(rounds, frames, only, baseline);
}
