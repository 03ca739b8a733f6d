// The recording: inputs grouped into gestures, gestures written as script steps.
#include "proj.linux/Recorder.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/storage/FileUtils.hpp"

namespace host {
namespace {

// One step's inputs: a touch from down to up, or the key from press to release.
struct Gesture {
    bool key = false;
    std::vector<RecordedInput> inputs;
};

// Splits the inputs into gestures. A key pressed while the finger is down becomes a gesture after
// the touch (steps run one at a time); an unfinished gesture is closed on the last frame.
std::vector<Gesture> gesturesOf(const std::vector<RecordedInput>& inputs, std::uint64_t lastFrame) {
    std::vector<Gesture> done;
    Gesture touch, key;
    auto close = [&](Gesture& g, RecordedInput::Kind end) {
        if (g.inputs.empty()) return;
        if (g.inputs.back().kind != end)
            g.inputs.push_back({end, std::max(lastFrame, g.inputs.back().frame), g.inputs.back().at});
        done.push_back(std::move(g));
        g = Gesture{};
    };
    for (const RecordedInput& in : inputs) {
        bool isKey = in.kind == RecordedInput::KeyDown || in.kind == RecordedInput::KeyUp;
        Gesture& g = isKey ? key : touch;
        g.key = isKey;
        if ((in.kind == RecordedInput::Down || in.kind == RecordedInput::KeyDown) && !g.inputs.empty())
            close(g, isKey ? RecordedInput::KeyUp : RecordedInput::Up);
        if (g.inputs.empty() && in.kind != RecordedInput::Down && in.kind != RecordedInput::KeyDown)
            continue;  // a move or a release with nothing down: the game saw it as nothing to track
        g.inputs.push_back(in);
        if (in.kind == RecordedInput::Up) close(touch, RecordedInput::Up);
        bool keyDone = !key.inputs.empty() && key.inputs.back().kind == RecordedInput::KeyUp;
        if (keyDone && touch.inputs.empty()) close(key, RecordedInput::KeyUp);
    }
    close(touch, RecordedInput::Up);
    close(key, RecordedInput::KeyUp);
    return done;
}

std::string point(engine::Vec2 p) { return "[" + shortestFloat(p.x) + ", " + shortestFloat(p.y) + "]"; }

// The step of one gesture, its frames counted from its first input.
std::string stepOf(const Gesture& g) {
    const std::vector<RecordedInput>& in = g.inputs;
    std::string at = "\"at\": [";
    for (std::size_t i = 0; i < in.size(); ++i) at += (i ? ", " : "") + std::to_string(in[i].frame - in.front().frame);
    at += "]";
    if (g.key) return "{\"key\": \"back\", " + at + "}";
    const RecordedInput& down = in.front();
    const RecordedInput& up = in.back();
    if (in.size() == 2 && down.at == up.at) return "{\"tap\": " + point(down.at) + ", " + at + "}";
    std::string path;
    for (std::size_t i = 1; i + 1 < in.size(); ++i) path += (i > 1 ? ", " : "") + point(in[i].at);
    return "{\"drag\": " + point(down.at) + ", \"path\": [" + path + "], \"to\": " + point(up.at) + ", " + at + "}";
}

}  // namespace

std::string shortestFloat(float value) {
    char text[64];
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) return text;
    }
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

void Recorder::add(RecordedInput::Kind kind, std::uint64_t frame, engine::Vec2 at) {
    inputs_.push_back({kind, frame, at});
}

// Each step starts where the one before ended (a timed gesture ends with its last input), so the
// frames between them are the gap from the last input of one to the first of the next.
std::string Recorder::script(std::uint64_t frames) const {
    std::uint64_t last = frames > 0 ? frames - 1 : 0;  // the last frame the run handed input over in
    std::string out = "[\n";
    std::uint64_t cursor = 0;
    auto line = [&out](const std::string& step) { out += (out.size() > 2 ? ",\n  " : "  ") + step; };
    for (const Gesture& g : gesturesOf(inputs_, last)) {
        std::uint64_t first = g.inputs.front().frame;
        if (first > cursor) line("{\"frames\": " + std::to_string(first - cursor) + "}");
        line(stepOf(g));
        // A key that went down under the finger starts late, where the touch ended, and keeps its length.
        cursor = std::max(first, cursor) + (g.inputs.back().frame - first);
    }
    if (last > cursor) line("{\"frames\": " + std::to_string(last - cursor) + "}");
    return out + "\n]\n";
}

bool Recorder::write(std::uint64_t frames, std::string* error) const {
    return engine::FileUtils::writeFileAtomically(path_, script(frames), error);
}

bool checkRecordFile(const std::string& path, std::string* problem) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *problem = path + " is a folder, not a file";
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::string probe = (folder.empty() ? std::string(".") : folder.string()) + "/.tessaly-record-XXXXXX";
    int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        *problem = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace host
