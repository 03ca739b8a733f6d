// Host screenshots (--screenshots DIR): a PNG of the frame just drawn once each scene has settled
// (Settled.hpp: its fade over, no ad overlay, its entrance done; at the latest kSettlePatience after
// its `scene_ready`, or when the next scene comes first) and wherever a script asks, named
// "<seq>-<scene or name>.png" (seq counts from 001). The pixels come
// from a grabber the window or headless host supplies; with no renderer there is nothing to grab and
// no file is written (said once on standard error). Screenshots stay out of the trace, so a run
// gives the same trace with or without them. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/render/Image.hpp"

namespace host {

// A scene that has not settled this long after its fade ended is taken as it is.
constexpr engine::Micros kSettlePatience = 10 * engine::kMicrosPerSecond;

class Screenshots {
public:
    using Grabber = std::function<std::optional<engine::Image>()>;

    // An empty folder disables screenshots. The folder is created when missing.
    Screenshots(std::string folder, Grabber grabber);
    ~Screenshots();
    Screenshots(const Screenshots&) = delete;
    Screenshots& operator=(const Screenshots&) = delete;

    bool enabled() const { return !folder_.empty(); }
    // Taken after the next frame has been drawn.
    void request(const std::string& name);
    // Called after every frame step, before the frame is shown.
    void afterFrame();
    std::size_t written() const { return written_; }
    const std::vector<std::string>& files() const { return files_; }

private:
    std::string folder_;
    Grabber grabber_;
    int observer_ = 0;
    std::vector<std::string> pending_;
    std::string settling_;  // the scene whose shot waits for it to settle
    engine::Micros readyAt_ = 0;
    std::size_t sequence_ = 0;
    std::size_t written_ = 0;
    bool saidNoPixels_ = false;
    std::vector<std::string> files_;
};

// Creates the folder when missing and checks that files can be written there; false and `error`
// (the folder and the reason) when not. The program checks --screenshots with it before the run,
// so a bad folder is refused at start instead of failing at every shot.
bool prepareScreenshotFolder(const std::string& folder, std::string* error);

// Keeps letters, digits, '-', '_' and '.'; anything else becomes '_'.
std::string screenshotFileName(std::size_t sequence, const std::string& name);

}  // namespace host
