// The run: driver selection, stop conditions and the end-of-run summary.
#include "proj.linux/HostSession.hpp"

#include <cstdio>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/Autoplay.hpp"
#include "proj.linux/LevelStart.hpp"
#include "proj.linux/Screenshots.hpp"
#include "proj.linux/ScriptRunner.hpp"

namespace host {

// Keeps its own copy of the options but only a reference to `screenshots`, which must outlive the
// session. The trace observer captures `this` to count scene entries for the summary, so the
// destructor has to remove it.
HostSession::HostSession(const Options& options, std::string sourceRoot, Screenshots& screenshots)
    : options_(options), sourceRoot_(std::move(sourceRoot)), screenshots_(screenshots) {
    if (options_.seconds) stopAt_ = engine::secondsToMicros(*options_.seconds);
    // --level and --scene do not bound a run: `--headless --level 3` alone still gets the default
    // limit of 60 s. The limit cannot overwrite a --seconds value, because --seconds makes the run
    // bounded.
    bool bounded = options_.frames || options_.seconds || options_.autoplay || !options_.scriptFile.empty();
    if (options_.headless && !bounded) stopAt_ = engine::secondsToMicros(kDefaultHeadlessSeconds);
    observer_ = engine::Trace::instance().addObserver([this](const engine::TraceEvent& e) {
        if (e.ev == "scene") {
            ++scenes_;
            lastScene_ = e["name"].asString();
        }
    });
}

HostSession::~HostSession() { engine::Trace::instance().removeObserver(observer_); }

// Sets up one of two drivers. Autoplay takes --level as its own starting level (1 when not given)
// and returns early, so no LevelStartAfterLaunch is made for it; otherwise a level start and a
// script may both exist, and beforeFrame runs them one after the other.
bool HostSession::prepare() {
    auto shot = [this](const std::string& name) { screenshots_.request(name); };
    if (options_.autoplay) {
        autoplay_ = std::make_unique<Autoplay>(defaultAutoplayConfig(sourceRoot_, options_.level.value_or(1)));
        autoplay_->runner().setScreenshotHandler(shot);
        return true;
    }
    if (options_.level) levelStart_ = std::make_unique<LevelStartAfterLaunch>(*options_.level);
    if (options_.scriptFile.empty()) return true;
    script_ = std::make_unique<ScriptRunner>();
    script_->setScreenshotHandler(shot);
    if (!script_->loadFile(options_.scriptFile)) {
        error_ = script_->error();
        return false;
    }
    return true;
}

// While a level start is pending, the script is held back so that its first step meets the level
// and not the launch scenes. In the frame where the level starts, control falls through and the
// script advances at once.
void HostSession::beforeFrame() {
    if (autoplay_) {
        autoplay_->advance();
        return;
    }
    if (levelStart_ && !levelStart_->done()) {
        levelStart_->advance();
        // A script meant to run from the level cannot run anywhere else.
        if (levelStart_->done() && !levelStart_->started() && script_) levelFailed_ = true;
        if (!levelStart_->done()) return;
    }
    if (script_ && !levelFailed_) script_->advance();
}

// Screenshots are handled before any stop condition, so the last frame of a run still gets its
// pictures.
bool HostSession::afterFrame() {
    screenshots_.afterFrame();
    engine::Director& d = engine::Director::instance();
    // A reason already set, for instance by requestStop, is kept and ends the run here.
    if (!stopReason_.empty()) return false;
    // The first condition that holds names the reason. The time test allows one microsecond of
    // rounding: with a limit of 1,000,000 a clock at 999,999 stops instead of running one more
    // frame.
    if (d.exitRequested())
        stopReason_ = "the game asked to exit";
    else if (options_.frames && d.frame() >= *options_.frames)
        stopReason_ = "--frames reached";
    else if (stopAt_ && d.time() + 1 >= *stopAt_)
        stopReason_ = options_.seconds ? "--seconds reached" : "the headless time limit";
    else if (autoplay_ && autoplay_->finished())
        stopReason_ = "autoplay ended";
    else if (script_ && (script_->finished() || levelFailed_))
        stopReason_ = "the script ended";
    return stopReason_.empty();
}

// Only records the reason, and the first one wins; the run ends at the next afterFrame.
void HostSession::requestStop(const std::string& why) {
    if (stopReason_.empty()) stopReason_ = why;
}

// Judges by failures, not by why the run stopped: a script cut short by --frames has not failed
// and gives 0. A level that could not start counts only when a script was waiting for it, since
// only then is `levelFailed_` set.
int HostSession::exitCode() const {
    if (!error_.empty() || levelFailed_) return 1;
    if (autoplay_ && autoplay_->failed()) return 1;
    if (script_ && script_->state() == ScriptRunner::State::Failed) return 1;
    return 0;
}

// Joins the level part and the script part with "; ", as in "--level 3: started; script NAME
// passed (12 steps)". Autoplay replaces both.
std::string HostSession::scriptResult() const {
    if (autoplay_) return "autoplay " + autoplay_->result();
    std::string out;
    if (levelStart_) {
        out = "--level " + std::to_string(levelStart_->level()) + ": ";
        out += !levelStart_->done() ? "not started yet" : levelStart_->started() ? "started" : levelStart_->problem();
        if (script_) out += "; ";
    }
    if (!script_) return out.empty() ? "no script" : out;
    switch (script_->state()) {
        case ScriptRunner::State::Passed:
            return out + "script " + script_->name() + " passed (" + std::to_string(script_->stepCount()) + " steps)";
        case ScriptRunner::State::Failed:
            return out + "script failed: " + script_->error();
        default:
            return out + "script " + script_->name() + " stopped at step " + std::to_string(script_->currentStep()) +
                   " of " + std::to_string(script_->stepCount());
    }
}

std::string HostSession::summary() const {
    engine::Director& d = engine::Director::instance();
    char head[160];
    // Only numbers go into the fixed buffer; text of unknown length, such as the scene name, is
    // appended to the string afterwards.
    std::snprintf(head, sizeof head, "tessaly: %.3f s of virtual time, %llu frames, %zu scenes entered",
                  engine::microsToSeconds(d.time()), static_cast<unsigned long long>(d.frame()), scenes_);
    std::string out = head;
    if (!lastScene_.empty()) out += " (last: " + lastScene_ + ")";
    out += "\n  warns: " + std::to_string(engine::Trace::instance().warningCount());
    out += ", screenshots written: " + std::to_string(screenshots_.written());
    out += "\n  " + scriptResult();
    if (autoplay_)
        for (const std::string& line : autoplay_->levelLines()) out += "\n    " + line;
    out += "\n  stopped: " + (stopReason_.empty() ? std::string("-") : stopReason_);
    out += "; exit code " + std::to_string(exitCode()) + "\n";
    return out;
}

}  // namespace host

namespace host {

void HostSession::printSummary() const { std::fputs(summary().c_str(), options_.traceFile == "-" ? stderr : stdout); }

}  // namespace host
