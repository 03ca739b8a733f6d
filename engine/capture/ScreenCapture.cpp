// Frame read-back and the PNG capture.
#include "engine/capture/ScreenCapture.hpp"

#include <GLES2/gl2.h>

#include <algorithm>

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"
#include "engine/capture/RenderTarget.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Image.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {

// Turns the rendered screen into a top-down RGBA buffer and, on request, into an opaque PNG. A
// capture draws a frame on the spot, reads it back and writes the file, and only then queues the
// completion, so the caller waits for the drawing and the disk but not for its call-back. Rows are
// flipped by swapping from both ends towards the middle: with a height of 5, rows 0 and 4 and then
// 1 and 3 change places, and row 2 stays.
bool readScreen(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    GlRenderer* renderer = GlRenderer::active();
    if (!renderer) return false;
    width = renderer->viewWidth();
    height = renderer->viewHeight();
    std::size_t row = static_cast<std::size_t>(width) * 4;
    rgba.resize(row * static_cast<std::size_t>(height));
    readFramebuffer(width, height, 0, 0, width, height, rgba.data());
    // GL reads bottom-up; pictures are stored top-down.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)));
    return true;
}

namespace {

bool captureToFile(const std::string& path) {
    // Tested before drawing, so that a capture with nothing to read from does not run an extra
    // frame.
    if (!GlRenderer::active()) {
        logf("capture %s: no GL renderer, nothing to capture", path.c_str());
        return false;
    }
    Director::instance().drawFrame();
    Image image;
    if (!readScreen(image.width, image.height, image.rgba)) return false;
    // The screen's alpha is whatever blending left there; a photo is opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    std::string error;
    if (!writePngFile(path, image, &error)) {
        logf("capture %s cannot be written: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

void captureScreen(const std::string& fileName, std::function<void(bool ok, const std::string& path)> done) {
    std::string path = FileUtils::instance().writablePath() + fileName;
    // An empty name would leave only the folder as the path, so the short-circuit stops before any
    // drawing or writing; the attempt is still traced and reported with ok = false.
    bool ok = !fileName.empty() && captureToFile(path);
    if (fileName.empty()) logf("capture: no file name given");
    Trace::instance().emit("capture", {{"file", fileName}, {"ok", ok}});
    if (!done) return;
    MainQueue::instance().post([done = std::move(done), ok, path] { done(ok, path); });
}

}  // namespace engine
