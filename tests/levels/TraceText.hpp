// Small text helpers the level playthrough tests share: prefix and suffix tests, and a list printed
// for a failure message. Frames from seconds are gametest::framesFor (tests/support/GameFixture.hpp).
#pragma once

#include <string>
#include <vector>

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

inline bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

inline std::string join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return "[" + out + "]";
}
