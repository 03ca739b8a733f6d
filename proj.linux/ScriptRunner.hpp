// Runs an input script (docs/script-format.md) on the running game, one frame at a time.
//
// The host calls advance() once before every frame step: the runner does the steps that take no
// time and stops at the first one that must wait for frames (a wait, an until, each touch of a
// gesture). Touches and keys are posted to the main-thread queue, so the frame step delivers them
// like the host's own input. A step that cannot be done fails the run: state() becomes Failed and
// error() names the step and the problem (also a `log` line in the trace, and a `warn` for a
// missing node). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {
class Node;
}

namespace host {

class ScriptRunner {
public:
    enum class State { Empty, Running, Passed, Failed };

    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Loads a script and makes it the one to run; false (and error()) when the file cannot be read,
    // is not JSON, or has an invalid step. Loading while a script runs replaces it.
    bool loadFile(const std::string& path);
    bool loadText(const std::string& json, const std::string& name = "script");

    void advance();
    State state() const { return state_; }
    bool finished() const { return state_ == State::Passed || state_ == State::Failed; }
    const std::string& error() const { return error_; }
    const std::string& name() const { return name_; }
    std::size_t stepCount() const;
    // The step running now or the one that failed, counted from 1; 0 when nothing ran.
    std::size_t currentStep() const;

    // Called with the name of a {"screenshot": name} step; the shot is taken after the next frame.
    void setScreenshotHandler(std::function<void(const std::string&)> handler) { screenshot_ = std::move(handler); }

    // For tests and simple hosts: advance and step the display driver until the script ends or
    // maxFrames have passed (then it fails with a time-out); input the last step posted is
    // delivered by one more step.
    State runToEnd(std::uint64_t maxFrames);

private:
    struct Impl;
    enum class Progress { Done, Waiting, Failed };
    void reset(const std::string& name);
    bool fail(const std::string& problem);
    Progress runStep();
    Progress startGesture();
    Progress runGesture();
    Progress runUntil();

    std::unique_ptr<Impl> impl_;
    State state_ = State::Empty;
    std::string name_;
    std::string error_;
    std::size_t index_ = 0;
    std::function<void(const std::string&)> screenshot_;
};

// Resolves a node path in a scene: the first name is searched depth first, the rest are direct
// children. Null when a name is missing; `problem` then says which.
engine::Node* resolveNodePath(engine::Node* scene, const std::string& path, std::string* problem = nullptr);

}  // namespace host
