// The concrete actions: waits, moves, scales, fades, tints, rotations, call-backs, frame animations,
// the composites (sequence, spawn, repeat) and the in-out eases. Each factory returns an object owned
// by the release pool, as node code expects: runAction() or a composite takes it over.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Action.hpp"

namespace engine {

class Texture;

// --- waits and call-backs ---
IntervalAction* delay(double seconds);
InstantAction* callFunc(std::function<void()> fn);
InstantAction* show();
InstantAction* hide();
InstantAction* removeSelf();

// --- motion and looks ---
IntervalAction* moveTo(double seconds, Vec2 to);
IntervalAction* moveBy(double seconds, Vec2 by);
IntervalAction* scaleTo(double seconds, float scale);
IntervalAction* scaleTo(double seconds, float sx, float sy);
IntervalAction* scaleBy(double seconds, float scale);
IntervalAction* fadeTo(double seconds, std::uint8_t opacity);
IntervalAction* fadeIn(double seconds);
IntervalAction* fadeOut(double seconds);
IntervalAction* tintTo(double seconds, Color3B color);
IntervalAction* rotateBy(double seconds, float degrees);
IntervalAction* rotateTo(double seconds, float degrees);
IntervalAction* jumpBy(double seconds, Vec2 by, float height, int jumps);
// Shows the pictures in turn on a sprite, each for frameSeconds; restores the first picture when
// restoreOriginal is set.
IntervalAction* animate(std::vector<RefPtr<Texture>> frames, double frameSeconds, bool restoreOriginal = false);

// --- composites ---
IntervalAction* sequence(std::initializer_list<Action*> steps);
IntervalAction* sequence(const std::vector<Action*>& steps);
IntervalAction* spawn(std::initializer_list<Action*> parts);
Action* repeatForever(Action* action);
Action* repeat(Action* action, int times);

// --- eases on any interval action ---
IntervalAction* easeCubicInOut(IntervalAction* inner);
IntervalAction* easeExponentialInOut(IntervalAction* inner);
IntervalAction* easeBounceInOut(IntervalAction* inner);
IntervalAction* easeSineInOut(IntervalAction* inner);
IntervalAction* easeBackOut(IntervalAction* inner);

// The curves themselves, progress in [0, 1] to [0, 1].
namespace ease {
float cubicInOut(float t);
float exponentialInOut(float t);
float bounceInOut(float t);
float sineInOut(float t);
float backOut(float t);
}  // namespace ease

}  // namespace engine
