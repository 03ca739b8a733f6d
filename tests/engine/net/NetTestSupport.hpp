// What the net tests share: pumping the main queue as the frame loop would, scratch folders, and
// reading files back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"

namespace nettest {

namespace fs = std::filesystem;

// Runs main-thread tasks until `done` holds; false if it still does not after a generous deadline.
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        engine::MainQueue::instance().runPending();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Waits without running main-thread tasks.
inline bool waitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A fresh folder per test under the build tree's test-tmp (or the system's).
inline fs::path scratchDir() {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    fs::path dir = fs::path(base ? base : fs::temp_directory_path().string()) / "net" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::set<std::string> listDir(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Bytes that show a reordered or shifted piece, unlike a run of one letter.
inline std::string pattern(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// The recorded trace events of one kind.
inline std::vector<engine::TraceEvent> traced(const std::string& ev) {
    std::vector<engine::TraceEvent> found;
    for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
        if (e.ev == ev) found.push_back(e);
    }
    return found;
}

inline void startRecordingTrace() {
    engine::Trace::instance().setRecording(true);
    engine::Trace::instance().clear();
}

inline std::string show(const std::set<std::string>& names) {
    std::string s = "{";
    for (const std::string& n : names) s += (s.size() > 1 ? ", " : "") + n;
    return s + "}";
}

}  // namespace nettest
