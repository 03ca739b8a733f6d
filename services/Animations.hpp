// Animations: the common base of every scene layer (engine layer → loadBanner → Animations →
// loadAd → scene; the end-of-level overlay derives from it too). It supplies:
//  - the scene touch gate: the persisted flag "touchState" that every touch handler asks first.
//    It is one global flag, not per scene; constructing any Animations re-opens it, so a gate left
//    closed never survives a scene change;
//  - the standard scene change (a 0.5 s fade);
//  - repeating node animations (pulse, shakes, blink), node reset and removal;
//  - geometry and hit helpers for touch logic, random sparkles, frame animations and a blur shader.
// Main thread only.
#pragma once

#include <string>

#include "bridge/loadBanner.hpp"
#include "engine/base/Geometry.hpp"
#include "engine/base/Time.hpp"
#include "services/Music.hpp"

namespace engine {
class Scene;
class Sprite;
}  // namespace engine
class PixelCollision;

class Animations : public loadBanner {
public:
    static constexpr engine::Micros kSceneFade = engine::kMicrosPerSecond / 2;
    // randomPoint gives up after this many transparent picks (a sprite with no opaque pixel would
    // otherwise hang the game) and answers the sprite's centre.
    static constexpr int kRandomPointTries = 64;

    Animations();

    // --- touch gate ---
    void enableSceneTouch();
    void disableSceneTouch();
    bool isSceneTouchEnable();

    // --- scene change ---
    void runScene(engine::Scene* scene);
    void runWithInterScene(engine::Scene* scene);

    // --- node animations ---
    void scaleUpDown(engine::Node* node, float t, float s1, float s2);
    void shakeNodeEase(engine::Node* node, float dx, float dy, float t);
    void shakeNode(engine::Node* node, float dx, float dy, float t);
    void shakeNodeRandom(engine::Node* node, float dx, float dy, float t);
    void eyeBlink(engine::Node* node, float hold);
    void reSetNode(engine::Node* node);
    void removeNodeFromScreen(engine::Node* node, float delay);
    void changeTexture(engine::Sprite* sprite, const std::string& path);

    // --- geometry and hits (design points) ---
    static bool checkCollosion(engine::Sprite* a, engine::Sprite* b);
    // 1 … 4: where a lies from b (below-left, below-right, above-right, above-left); 0 on a shared
    // x or y.
    static int getQuardent(engine::Vec2 a, engine::Vec2 b);
    static float getAngle(engine::Vec2 p);
    static engine::Rect getChildRect(engine::Node* parent, engine::Node* child);
    bool isPixelTransparentAtLocation(engine::Vec2 point, engine::Sprite* sprite);
    engine::Vec2 randomPoint(engine::Sprite* sprite);
    void iMover(float k, engine::Node* node, engine::Vec2 rest, engine::Vec2 target);

    // --- effects ---
    void randomSparkle(engine::Sprite* sparkle);
    void randomSparkleOnSprite(engine::Sprite* sparkle, engine::Sprite* area);
    void playRandomExpression(engine::Node* layer);
    void playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int repeat, bool reverse);
    void initGLProgram(engine::Node* node);
    void makeNodeBlur(engine::Node* node, float radius);

protected:
    Music expressionSound_;                // plays the random expressions only
    PixelCollision* hitTester_ = nullptr;  // the process-wide singleton, not owned
};
