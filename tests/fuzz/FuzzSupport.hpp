// What the fuzz targets share: a private scratch folder per process (several fuzzers, and
// libFuzzer's -jobs, run side by side), writing an input there as a file, and running the
// display driver's main-thread tasks. Header-only: each target is one program.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/MainQueue.hpp"

namespace fuzzsupport {

// Removed when the process exits normally; a crash leaves it for a look.
inline const std::filesystem::path& scratchDir() {
    static const std::filesystem::path dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::filesystem::path d =
            std::filesystem::path(base && *base ? base : "/tmp") / ("tessaly-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratchDir(), ignored);
        });
        return d;
    }();
    return dir;
}

inline std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    std::string path = (scratchDir() / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// A fault the sanitizers cannot see (a broken promise of the code under test): report and stop,
// so libFuzzer keeps the input.
[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport
