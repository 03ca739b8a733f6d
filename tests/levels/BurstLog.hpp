// BurstLog: which of a level's shared particle systems restart, and on which frame, for the
// playthrough tests; particles leave no trace event, so a burst fired at the wrong step (or not at
// all) would otherwise go unseen. A restart shows at the end of its frame: the emitter's time since
// its last fire has not grown by the frame's time. Each burst is then named after the last anchor
// before it (a log line the test picks, such as "target tapped: …", or the level's entry), with the
// frames since that anchor: "note 0 +115 StepBurst". Main thread only.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "services/LevelScene.hpp"

// The shared systems a level fires at its steps (the tap burst and the finger's trail, which fire
// at every touch, are left out).
inline const std::vector<std::pair<Fx, const char*>> kStepBursts = {{Fx::ArrivalBurst, "ArrivalBurst"},
                                                                    {Fx::StepBurst, "StepBurst"},
                                                                    {Fx::ChangeBurst, "ChangeBurst"},
                                                                    {Fx::MoveTrail, "MoveTrail"},
                                                                    {Fx::HeartRain, "HeartRain"}};

// A burst as a level's table states it: `seconds` after the anchor `after`.
struct BurstRow {
    const char* after;
    double seconds;
    const char* system;
};

// The rows as BurstLog::read() words them, the seconds in frames at 30 a second.
inline std::vector<std::string> burstLines(const std::vector<BurstRow>& rows) {
    std::vector<std::string> out;
    for (const BurstRow& r : rows) {
        auto frames = static_cast<long>(std::ceil(r.seconds * 30 - 1e-6));
        out.push_back(std::string(r.after) + " +" + std::to_string(frames) + " " + r.system);
    }
    return out;
}

// "target tapped: note 0" → "note 0"; "" for other lines.
inline std::string tappedTarget(const std::string& line) {
    const std::string prefix = "target tapped: ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : std::string();
}

class BurstLog {
public:
    // The anchor a log line stands for, "" when it is none.
    using Anchor = std::function<std::string(const std::string& logLine)>;

    // Watches `systems` of `level` from now on; the level must outlive the log.
    explicit BurstLog(const LevelScene& level, std::vector<std::pair<Fx, const char*>> systems = kStepBursts)
        : level_(&level), systems_(std::move(systems)) {
        engine::Director& d = engine::Director::instance();
        for (const auto& system : systems_)
            last_.push_back(level.particle(system.first) ? elapsed(level, system.first) : 0);
        lastTime_ = d.time();
        hook_ = d.addFrameEndHook([this] { look(*level_); });
    }
    ~BurstLog() { engine::Director::instance().removeFrameEndHook(hook_); }
    BurstLog(const BurstLog&) = delete;
    BurstLog& operator=(const BurstLog&) = delete;

    // Every burst seen, in order, as "<anchor> +<frames> <name>"; `entry` is the frame the level's
    // entry transition finished (the first anchor, named "entry").
    std::vector<std::string> read(std::uint64_t entry, const Anchor& anchor) const {
        std::vector<std::pair<std::uint64_t, std::string>> anchors = {{entry, "entry"}};
        for (const engine::TraceEvent& e : engine::Trace::instance().events()) {
            if (e.ev != "log" || e.frame < entry) continue;
            std::string name = anchor(e["text"].asString());
            if (!name.empty()) anchors.emplace_back(e.frame, name);
        }
        std::vector<std::string> out;
        for (const auto& [frame, name] : seen_) {
            if (frame < entry) continue;
            std::size_t a = 0;
            for (std::size_t i = 0; i < anchors.size(); ++i)
                if (anchors[i].first <= frame) a = i;
            out.push_back(anchors[a].second + " +" + std::to_string(frame - anchors[a].first) + " " + name);
        }
        return out;
    }

private:
    static engine::Micros elapsed(const LevelScene& level, Fx fx) { return level.particle(fx)->emitter().elapsed(); }

    void look(const LevelScene& level) {
        engine::Director& d = engine::Director::instance();
        engine::Micros dt = d.time() - lastTime_;
        lastTime_ = d.time();
        for (std::size_t i = 0; i < systems_.size(); ++i) {
            if (!level.particle(systems_[i].first)) continue;
            engine::Micros now = elapsed(level, systems_[i].first);
            if (now != last_[i] + dt) seen_.emplace_back(d.frame(), systems_[i].second);
            last_[i] = now;
        }
    }

    const LevelScene* level_;
    std::vector<std::pair<Fx, const char*>> systems_;
    std::vector<engine::Micros> last_;
    engine::Micros lastTime_ = 0;
    std::vector<std::pair<std::uint64_t, std::string>> seen_;
    int hook_ = 0;
};
