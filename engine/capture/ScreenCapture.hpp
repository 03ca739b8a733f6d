// Screen capture: draws the current frame, reads the screen back and writes it as a PNG into the
// writable folder. The completion is delivered on the main thread at the start of the next frame
// (through MainQueue), never inside the call, and the attempt is traced as `capture` {file, ok}.
// Without a GL renderer, or when the file cannot be written, it reports failure (ok = false).
// Main thread, outside the display driver's drawing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// fileName is relative to the writable folder; `path` in the completion is the full path.
void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& path)> done);

// Reads the screen as drawn now (view pixels, RGBA, rows top to bottom). False without a renderer.
bool readScreen(int& width, int& height, std::vector<std::uint8_t>& rgba);

}  // namespace engine
