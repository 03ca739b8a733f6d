// ToolStrip: a row of lit buttons a level offers one at a time — the tool strip "btns/grid/btn_" + i
// of most levels, and any other such row (level 1's jewellery-box buttons, level 10's table). Each
// button has a child particle system "part". A ready button pulses (Animations::scaleUpDown) and
// sparkles; a tapped one stops both and rests at its rest scale. The strip's own timeline brings it
// in ("inComing") and takes it out ("outGoing"). Each button is tested by the strip's hit rule.
//
// Pulse, the lit target's pulse, is declared here and used by LevelScene::lightUp too. Every button
// becoming ready or being tapped is a log line ("target ready: tool 2", "target tapped: tool 2")
// that scripts wait on. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/Hit.hpp"

class LevelScene;

// scaleUpDown(node, seconds, big, small).
struct Pulse {
    float seconds = 0.5f;
    float big = 1.0f;
    float small = 0.9f;
};
inline constexpr Pulse kToolPulse{0.5f, 1.0f, 0.9f};

class ToolStrip {
public:
    struct Def {
        std::string buttons = "btns/grid/btn_";  // + i, below the scene root; each has a child "part"
        int count = 5;
        Pulse pulse = kToolPulse;  // per button: setPulse()
        float restScale = 0.9f;    // per button: setRestScale()
        HitRule hit = HitRule::LayerThroughParent;
        std::string target = "tool";  // the name in the log lines
    };

    // Finds the buttons and their "part" (each stopped); `timeline` is the strip's own timeline
    // (null where it has none).
    void build(LevelScene& scene, Def def, engine::Timeline* timeline);

    void comeIn();  // the timeline plays "inComing" once
    void goOut();   // the timeline plays "outGoing" once

    // Button i is the target: ready, pulsing, sparkling; "target ready: <target> <i>".
    void ready(int i);
    // The same without the pulse.
    void readyStill(int i);
    // Button i is tapped: not ready, "pick.mp3", pulse ended, rest scale, sparkle stopped;
    // "target tapped: <target> <i>".
    void pick(int i);
    // Button i is no target any more, silently: not ready, pulse ended, rest scale, sparkle stopped.
    void clear(int i);

    bool isReady(int i) const;
    // Ready and hit by the strip's rule.
    bool hit(int i, const TouchPoint& at) const;
    // The first ready button the touch hits, or -1.
    int hitReady(const TouchPoint& at) const;

    void setPulse(int i, Pulse pulse);
    void setRestScale(int i, float scale);
    engine::Node* button(int i) const;
    engine::ParticleSystem* sparkle(int i) const;
    engine::Timeline* timeline() const { return timeline_.get(); }
    int count() const { return static_cast<int>(buttons_.size()); }

private:
    struct Button {
        engine::Node* node = nullptr;  // belongs to the scene root
        engine::ParticleSystem* sparkle = nullptr;
        Pulse pulse;
        float restScale = 0.9f;
        bool ready = false;
    };
    bool valid(int i) const { return i >= 0 && i < count(); }
    std::string targetName(int i) const { return def_.target + " " + std::to_string(i); }

    LevelScene* scene_ = nullptr;
    Def def_;
    engine::RefPtr<engine::Timeline> timeline_;
    std::vector<Button> buttons_;
};
