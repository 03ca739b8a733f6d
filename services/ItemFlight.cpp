// ItemFlight: one flight of a chosen item onto its target (see the header).
#include "services/ItemFlight.hpp"

#include <utility>

#include "engine/actions/Actions.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/LevelScene.hpp"

namespace {

using itemflight::kBurstSeconds;
using itemflight::kFlightSeconds;

// The trail travels with the item; the burst waits at the landing point, fires there when the style
// says so, and is stopped a second after the trail arrived. A flight that starts while an earlier
// trail still travels takes the trail over.
void runTrail(LevelScene& scene, engine::Vec2 from, engine::Vec2 to, const ItemFlightStyle& style) {
    engine::ParticleSystem* burst = style.arrivalBurst ? style.arrivalBurst : scene.particle(Fx::ArrivalBurst);
    if (burst) burst->setPosition(to);
    engine::ParticleSystem* trail = scene.particle(Fx::MoveTrail);
    if (!trail) return;
    trail->stopAllActions();
    trail->setPosition(from);
    trail->resetSystem();
    engine::WeakRef<engine::ParticleSystem> weakTrail(trail);
    engine::WeakRef<engine::ParticleSystem> weakBurst(burst);
    bool fires = style.firesArrivalBurst;
    trail->runAction(
        engine::sequence({engine::moveTo(kFlightSeconds, to), engine::callFunc([weakTrail, weakBurst, fires] {
                              if (engine::ParticleSystem* t = weakTrail.get()) t->stopSystem();
                              if (engine::ParticleSystem* b = weakBurst.get(); b && fires) b->resetSystem();
                          }),
                          engine::delay(kBurstSeconds), engine::callFunc([weakBurst] {
                              if (engine::ParticleSystem* b = weakBurst.get()) b->stopSystem();
                          })}));
}

void land(LevelScene& scene, const engine::WeakRef<engine::Sprite>& target,
          const engine::WeakRef<engine::Sprite>& flying, const std::string& picture, FlightGate gate,
          const std::function<void(engine::Sprite*)>& landed) {
    scene.playPraise(Praise::VoiceAndSuccess);
    engine::Sprite* shown = target.get();
    if (shown) {
        shown->setVisible(true);
        shown->setPicture(picture);
    }
    if (gate == FlightGate::ClosedTillLanding) scene.enableSceneTouch();
    if (engine::Sprite* copy = flying.get()) copy->removeFromParent();
    if (landed) landed(shown);
}

}  // namespace

void flyItem(LevelScene& scene, engine::Vec2 from, engine::Vec2 to, const std::string& picture, engine::Sprite* target,
             const ItemFlightStyle& style, std::function<void(engine::Sprite*)> landed) {
    runTrail(scene, from, to, style);
    scene.playEffect("applyItem.mp3");

    engine::Sprite* item = engine::Sprite::create(picture);
    item->setPosition(from);
    item->setScale(style.startScale);
    scene.addChild(item, itemflight::kFlyingZ, itemflight::kFlyingName);
    if (style.gate != FlightGate::Open) scene.disableSceneTouch();
    item->runAction(engine::easeCubicInOut(
        engine::spawn({engine::moveTo(kFlightSeconds, to), engine::scaleTo(kFlightSeconds, style.endScale)})));

    // The landing runs on the scene, so leaving it cancels the landing; it holds the nodes weakly.
    engine::WeakRef<engine::Sprite> weakTarget(target);
    engine::WeakRef<engine::Sprite> weakItem(item);
    FlightGate gate = style.gate;
    LevelScene* on = &scene;
    scene.runAction(
        engine::sequence({engine::delay(kFlightSeconds),
                          engine::callFunc([on, weakTarget, weakItem, picture, gate, landed = std::move(landed)] {
                              land(*on, weakTarget, weakItem, picture, gate, landed);
                          })}));
}
