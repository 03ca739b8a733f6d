// Test helpers for the storage tests: a fresh folder per test (under $TESSALY_TEST_TMP when the
// build sets it), whole-file reads and writes, and a look at the trace events a test caused.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Trace.hpp"

namespace storage_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TESSALY_TEST_TMP");
        fs::path root = base && base[0] ? fs::path(base) : fs::temp_directory_path();
        fs::create_directories(root);
        std::string pattern = (root / "storage-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed under " << root;
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return path_.string(); }
    std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, std::string_view bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names of the files in a folder, sorted.
inline std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::vector<engine::TraceEvent> eventsOf(std::string_view ev) {
    std::vector<engine::TraceEvent> found;
    for (const auto& e : engine::Trace::instance().events())
        if (e.ev == ev) found.push_back(e);
    return found;
}

// True when some `log` line mentions `text`.
inline bool logged(std::string_view text) {
    for (const auto& e : eventsOf("log"))
        if (e["text"].asString().find(text) != std::string::npos) return true;
    return false;
}

// Records the trace for the length of a test, starting from nothing.
struct RecordTrace {
    RecordTrace() {
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(true);
    }
    ~RecordTrace() {
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }
};

}  // namespace storage_test
