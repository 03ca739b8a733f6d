// One run of the program, shared by the window and the headless host: what drives the game
// (autoplay, a script, a --level start), the frame step, screenshots, the stop conditions and the
// summary printed at the end.
//
// A frame, in order: the driver does the steps that take no time (posting input for this frame),
// the display driver steps (tasks, input, actions, transition, draw, frame-end hooks: the settings
// flush and the simulated host), then the host may draw its overlay and screenshots are taken.
// The run ends after --frames / --seconds, when the script or autoplay ends, when the game asks to
// exit, or when the host is closed; headless with nothing to bound it stops after
// kDefaultHeadlessSeconds. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Time.hpp"
#include "proj.linux/Options.hpp"

namespace host {

class Autoplay;
class LevelStartAfterLaunch;
class ScriptRunner;
class Screenshots;

constexpr double kDefaultHeadlessSeconds = 60;

class HostSession {
public:
    // `sourceRoot` is where the playthrough scripts live.
    HostSession(const Options& options, std::string sourceRoot, Screenshots& screenshots);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Loads the script (false and error() when it is malformed). Call before the game launches,
    // so that the script sees every event from the first frame.
    bool prepare();
    // The driver's part of a frame; call before the frame step.
    void beforeFrame();
    // After the frame step and the host's own drawing: screenshots and the stop conditions.
    // False when the run is over.
    bool afterFrame();
    // The host was closed (window quit).
    void requestStop(const std::string& why);

    // 0 for a normal end, 1 when a script failed or could not be loaded.
    int exitCode() const;
    std::string summary() const;
    // To standard output, or to standard error when the trace goes to standard output.
    void printSummary() const;
    const std::string& error() const { return error_; }

private:
    void countEvent(const std::string& ev);
    std::string scriptResult() const;

    Options options_;
    std::string sourceRoot_;
    Screenshots& screenshots_;
    std::unique_ptr<Autoplay> autoplay_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<LevelStartAfterLaunch> levelStart_;
    std::optional<engine::Micros> stopAt_;
    int observer_ = 0;
    std::size_t scenes_ = 0;
    std::string lastScene_;
    std::string stopReason_;
    std::string error_;
    bool levelFailed_ = false;
};

}  // namespace host
