// The recording of a person's play in the window (--record FILE): every touch and Back key the
// window hands to the game, with the frame it reached the game in, written at the end of the run
// as an input script (docs/script-format.md) that plays the same input on the same frames:
//   - the time between two gestures becomes {"frames": N};
//   - a press and release at one point with no move becomes {"tap": [x, y], "at": [0, k]};
//   - anything that moved (a drag, a rub) becomes {"drag": [x, y], "path": [...], "to": [x, y],
//     "at": [...]}: the finger's every move in design space, several in one frame where the window
//     had several;
//   - the Back key becomes {"key": "back", "at": [0, k]} (pressed, released k frames later);
//   - a last {"frames": N} lets the replay run to the frame the recording ended on.
// Points are written with the fewest digits that read back as the same float, so a replay touches
// exactly where the person did. Limits (a script runs one step at a time): a Back key pressed while
// the finger is down is played when the finger lifts; a touch or key still down when the run ends
// is let go on its last frame. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"

namespace host {

struct RecordedInput {
    enum Kind : std::uint8_t { Down, Move, Up, KeyDown, KeyUp };
    Kind kind = Down;
    std::uint64_t frame = 0;  // the director's frame count when it was handed over: its step delivers it
    engine::Vec2 at;          // design space (touches only)
};

class Recorder {
public:
    explicit Recorder(std::string path) : path_(std::move(path)) {}

    void add(RecordedInput::Kind kind, std::uint64_t frame, engine::Vec2 at = {});
    const std::vector<RecordedInput>& inputs() const { return inputs_; }
    const std::string& path() const { return path_; }

    // The script of everything recorded, for a run that stepped `frames` frames.
    std::string script(std::uint64_t frames) const;
    // Writes script(frames) to the file atomically (a temporary file renamed over it). False and
    // `error` when it cannot be written.
    bool write(std::uint64_t frames, std::string* error) const;

private:
    std::string path_;
    std::vector<RecordedInput> inputs_;
};

// Whether a recording can later be written to `path`: not a folder, and its folder exists and takes
// a new file. Checked at start, so a long play is never lost to a bad path at the end.
bool checkRecordFile(const std::string& path, std::string* problem);

// The shortest decimal text that reads back as the same float ("480", "123.5", "0.1").
std::string shortestFloat(float value);

}  // namespace host
