// RubTask: a tool rubbed over an area changes the opacity of a layer, one step per qualifying move,
// until the layer passes a threshold: level 1's comb and powder, level 5's wiper, level 7's five
// spa tasks. The tool is either held ("dumy", shown under the finger with the task's picture) or a
// node of the scene dragged as it is ("wiper"). A move qualifies when it lies in the area (the touch
// point in the area's box, or the tool's box meeting the area's box). A task has one or two passes
// (level 7's hand raises the layer, then lowers it); letting go before the end flies the tool back
// home and keeps the opacity and the pass reached.
//
// A layer that already stands at its end value (0 for a pass that lowers it, 255 for one that
// raises it) ends its pass on the next qualifying move, rather than never.
//
// The level keeps the sounds, hints and the end of the task (onPhaseDone); the task keeps the
// tool, the move trail (Fx::MoveTrail) and the counting. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"

namespace engine {
class Node;
}
class LevelScene;

class RubTask {
public:
    enum class Tool : std::uint8_t {
        Held,     // at pick-up: opacity 255, scale 1, the picture, shown at the touch
        Dragged,  // at pick-up only its actions stop
    };
    enum class Zone : std::uint8_t {
        Point,  // the touch point (layer space) lies in the area's box
        Boxes,  // the tool's box meets the area's box
    };
    // One pass: the opacity changes by `step` per qualifying move; the pass ends when the new value
    // (old + step as a number, stored clamped to 0 … 255) is above `threshold` (step > 0) or below it
    // (step < 0); the layer is then set to its end value (255 or 0).
    struct Phase {
        int step = -1;
        int threshold = 10;
    };
    struct Def {
        Tool tool = Tool::Held;
        engine::Node* toolNode = nullptr;  // "dumy" or the dragged node
        std::string picture;               // Held: what it shows
        Zone zone = Zone::Point;
        engine::Node* area = nullptr;   // "touchLoc", "water", "frame" …
        engine::Node* layer = nullptr;  // whose opacity the rub changes
        std::vector<Phase> phases;      // one or two, in order
        engine::Node* home = nullptr;   // the tool flies back to this node's position value …
        engine::Vec2 homePoint{};       // … or, without a home node, to this point
        double flySeconds = 0.2;
        // Every qualifying move, after the step and before the threshold test, with the new value.
        std::function<void(int value)> onRub;
        // A pass ended (0, 1 …), after the trail stopped and the layer was set to its end value. After
        // the last pass the task is done and no longer held; otherwise the tool stays in the hand.
        std::function<void(int phase)> onPhaseDone;
    };

    void setup(LevelScene& scene, Def def);
    // The tool is taken at p (layer space): held; its actions stop (a flight back is dropped); a Held
    // tool is prepared; the move trail moves to p and restarts.
    void pickUp(engine::Vec2 p);
    // While held: the tool and the trail follow p; a move in the zone counts unless the task is done.
    void move(engine::Vec2 p);
    // Let go before the end: not held, the trail stops, the tool flies home, then `then`, then a
    // Held tool is hidden.
    void release(std::function<void()> then = {});
    // Let go without a flight: not held, the trail stops, a Held tool is hidden at once.
    void drop();
    // The flight home as the end of a task makes it: then `then`, then a Held tool is hidden.
    void flyHome(std::function<void()> then = {});

    bool held() const { return held_; }
    bool done() const { return done_; }
    int phase() const { return phase_; }
    const Def& def() const { return def_; }

private:
    bool inZone(engine::Vec2 p) const;
    void rub();
    void endPhase(const Phase& phase);

    LevelScene* scene_ = nullptr;
    Def def_;
    bool held_ = false;
    bool done_ = false;
    int phase_ = 0;
};
