// Animations: touch gate, scene change, node animations, geometry and effects.
#include "services/Animations.hpp"

#include <cmath>
#include <vector>

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/ProgramState.hpp"
#include "engine/render/ShaderProgram.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Sprite.hpp"
#include "services/GameRandom.hpp"
#include "services/PixelCollision.hpp"
#include "services/SettingsKeys.hpp"

namespace {

engine::Size winSize() { return engine::Director::instance().designSize(); }

}  // namespace

Animations::Animations() {
    enableSceneTouch();
    hitTester_ = PixelCollision::getInstance();
}

// --- touch gate ---

void Animations::enableSceneTouch() { setting::touchState.set(true); }

void Animations::disableSceneTouch() { setting::touchState.set(false); }

bool Animations::isSceneTouchEnable() { return setting::touchState.get(true); }

// --- scene change ---

void Animations::runScene(engine::Scene* scene) { engine::Director::instance().replaceScene(scene, kSceneFade); }

void Animations::runWithInterScene(engine::Scene* scene) { runScene(scene); }

// --- node animations ---

void Animations::scaleUpDown(engine::Node* node, float t, float s1, float s2) {
    if (!node) return;
    // The easing wraps the whole sequence, so it bends the timing of the two waits as well as the
    // two scalings. A cycle lasts 4t: with t = 0.5 the node takes 2 s to go to s1 and on to s2.
    // The next cycle starts from s2, whatever scale the node had at first.
    engine::IntervalAction* cycle =
        engine::sequence({engine::delay(t), engine::scaleTo(t, s1), engine::delay(t), engine::scaleTo(t, s2)});
    node->runAction(engine::repeatForever(engine::easeBounceInOut(cycle)));
}

void Animations::shakeNodeEase(engine::Node* node, float dx, float dy, float t) {
    if (!node) return;
    // The two opposite moves cancel out, so each full cycle ends where it began. The easing covers
    // both moves together: the node goes slowly near the rest place and fastest around the turning
    // point at (dx, dy).
    engine::IntervalAction* cycle = engine::sequence({engine::moveBy(t, {dx, dy}), engine::moveBy(t, {-dx, -dy})});
    node->runAction(engine::repeatForever(engine::easeExponentialInOut(cycle)));
}

void Animations::shakeNode(engine::Node* node, float dx, float dy, float t) {
    if (!node) return;
    // The moves are relative, so the node shakes about wherever it stands at the start. Stopping
    // the action in mid-cycle leaves it off that place by the part already moved.
    node->runAction(
        engine::repeatForever(engine::sequence({engine::moveBy(t, {dx, dy}), engine::moveBy(t, {-dx, -dy})})));
}

void Animations::shakeNodeRandom(engine::Node* node, float dx, float dy, float t) {
    if (!node) return;
    // The rest after each shake is a fixed 3 s, so with t = 0.1 a new shake starts every 3.2 s.
    node->runAction(engine::repeatForever(
        engine::sequence({engine::moveBy(t, {dx, dy}), engine::moveBy(t, {-dx, -dy}), engine::delay(3.0)})));
}

void Animations::eyeBlink(engine::Node* node, float hold) {
    if (!node) return;
    // The node is the closed-eye picture or the like: it shows for `hold` seconds and stays faded
    // out for 5 s. With hold = 0.1 a cycle takes 5.2 s.
    node->runAction(engine::repeatForever(
        engine::sequence({engine::fadeIn(0.05), engine::delay(hold), engine::fadeOut(0.05), engine::delay(5.0)})));
}

void Animations::reSetNode(engine::Node* node) {
    if (!node) return;
    // The actions must stop first, or a running scale action would overwrite the scale set below.
    // Position, opacity and rotation are not restored, so a node caught in mid-shake or mid-blink
    // stays as it was caught.
    node->stopAllActions();
    node->setColor(engine::Color3B::white());
    node->setScale(1.0f);
}

void Animations::removeNodeFromScreen(engine::Node* node, float delay) {
    if (!node) return;
    node->stopAllActions();
    // The node keeps its parent: after the wait it slides 500 to the right while fading for 0.5 s,
    // then jumps to a parking place off to the left. To show it again, a caller has to restore
    // both position and opacity.
    node->runAction(
        engine::sequence({engine::delay(delay), engine::spawn({engine::moveBy(0.5, {500, 0}), engine::fadeOut(0.5)}),
                          engine::moveTo(0, {-1000, 960})}));
}

void Animations::changeTexture(engine::Sprite* sprite, const std::string& path) {
    if (sprite) sprite->setPicture(path);
}

// --- geometry and hits ---

bool Animations::checkCollosion(engine::Sprite* a, engine::Sprite* b) {
    if (!a || !b) return false;
    // Each box is in the space of its own sprite's parent, so the answer means something only when
    // both parents share one space.
    return a->boundingBox().intersects(b->boundingBox());
}

int Animations::getQuardent(engine::Vec2 a, engine::Vec2 b) {
    if (a.x < b.x && a.y < b.y) return 1;
    if (a.x > b.x && a.y < b.y) return 2;
    if (a.x > b.x && a.y > b.y) return 3;
    if (a.x < b.x && a.y > b.y) return 4;
    return 0;
}

float Animations::getAngle(engine::Vec2 p) {
    // The result, modulo 360, turns counterclockwise from straight up: left is 90, down 180, right
    // 270. It is not normalised. With a centre of (480, 320), (580, 420) gives theta 45 and a 135,
    // hence 315; (580, 220) gives -135, (380, 420) gives 405 and (380, 220) gives 135.
    engine::Size win = winSize();
    engine::Vec2 c{static_cast<float>(static_cast<int>(win.width / 2)),
                   static_cast<float>(static_cast<int>(win.height / 2))};
    // A point level with the centre on either axis answers 0; the x test also keeps the division
    // below from dividing by zero.
    if (p.x == c.x || p.y == c.y) return 0;
    float theta = engine::radiansToDegrees(std::fabs(std::atan((p.y - c.y) / (p.x - c.x))));
    float a = theta + 90;
    if (p.x > c.x) return p.y > c.y ? a + 180 : -a;
    return p.y > c.y ? 540 - a : a;
}

engine::Rect Animations::getChildRect(engine::Node* parent, engine::Node* child) {
    if (!parent || !child) return {};
    engine::Rect box = child->boundingBox();
    // Only the origin is carried over, into the space of the parent's own parent; the size stays
    // as measured inside the parent. The rectangle therefore fits only a parent that is neither
    // scaled nor rotated.
    box.origin = parent->nodeToParent().apply(box.origin);
    return box;
}

bool Animations::isPixelTransparentAtLocation(engine::Vec2 point, engine::Sprite* sprite) {
    // Without a sprite or a hit tester the point counts as transparent, so a touch misses.
    if (!sprite || !hitTester_) return true;
    return !hitTester_->collidesWithPoint(sprite, point);
}

engine::Vec2 Animations::randomPoint(engine::Sprite* sprite) {
    if (!sprite) return {};
    engine::Rect box = sprite->boundingBox();
    int w = static_cast<int>(sprite->contentSize().width);
    int h = static_cast<int>(sprite->contentSize().height);
    // The sizes were cut to whole numbers, so a side shorter than 1 becomes 0, and the remainders
    // below would divide by zero.
    if (w <= 0 || h <= 0) return box.center();
    for (int i = 0; i < kRandomPointTries; ++i) {
        // The remainder keeps the sign of the dividend, as the picks always have.
        float x = box.origin.x + 3 + static_cast<float>(static_cast<int>(gameRandom() % w) - 5);
        // With h = 100, a remainder of 0 to 99 lands 2 below the bottom edge up to 97 above it; x
        // works the same way from the left edge.
        float y = box.origin.y + 3 + static_cast<float>(static_cast<int>(gameRandom() % h) - 5);
        if (!isPixelTransparentAtLocation({x, y}, sprite)) return {x, y};
    }
    engine::logf("randomPoint: no opaque pixel found on \"%s\" after %d tries; using its centre",
                 sprite->name().c_str(), kRandomPointTries);
    return box.center();
}

void Animations::iMover(float k, engine::Node* node, engine::Vec2 rest, engine::Vec2 target) {
    if (!node) return;
    // A move still running would overwrite the position set below.
    node->stopAllActions();
    engine::Vec2 w = node->toWorldSpace(node->position());
    if (getQuardent(w, target) == 0) {
        node->setPosition(w);
        return;
    }
    // A node at the right or top edge of the screen would divide by zero: it keeps its rest place.
    float spanX = 960 - w.x, spanY = 640 - w.y;
    // The offset from rest is k times the target's distance as a share of the distance to the
    // right edge. With k = 10, w.x = 460 and target.x = 710 it is 10 * 250 / 500 = 5. A target on
    // the right edge gives the full k; one far to the left can give more than k, negative.
    float x = spanX != 0 ? rest.x + k * (target.x - w.x) / spanX : rest.x;
    float y = spanY != 0 ? rest.y + k * (target.y - w.y) / spanY : rest.y;
    node->setPosition(x, y);
}

// --- effects ---

void Animations::randomSparkle(engine::Sprite* sparkle) {
    if (!sparkle) return;
    engine::Size win = winSize();
    // The lower bound of 1 keeps the remainder valid for a tiny design size. At 960 by 640 the
    // spans are 860 and 540, so x falls in 50 to 909 and y in 75 to 614.
    long spanX = std::max(1, static_cast<int>(win.width - 100));
    long spanY = std::max(1, static_cast<int>(win.height - 100));
    sparkle->setPosition(static_cast<float>(gameRandom() % spanX + 50), static_cast<float>(gameRandom() % spanY + 75));
    // The loop runs on the sparkle; it stops when the sparkle's actions do or this layer is gone.
    engine::WeakRef<engine::Node> self(this);
    // One round takes 0.6 s and ends at scale 0, so the next round's jump to a new place is not
    // seen.
    sparkle->runAction(
        engine::sequence({engine::spawn({engine::scaleTo(0.2, 1.1f), engine::rotateBy(0.2, 180)}),
                          engine::scaleTo(0.2, 0.0f), engine::delay(0.2), engine::callFunc([self, sparkle] {
                              if (auto* layer = static_cast<Animations*>(self.get())) layer->randomSparkle(sparkle);
                          })}));
}

void Animations::randomSparkleOnSprite(engine::Sprite* sparkle, engine::Sprite* area) {
    if (!sparkle || !area) return;
    // randomPoint answers in the space of the area's parent, so the sparkle has to live in that
    // same space.
    sparkle->setPosition(randomPoint(area));
    engine::WeakRef<engine::Node> self(this);
    // The area may go before the sparkle does; the loop then ends at its next round.
    engine::WeakRef<engine::Sprite> weakArea(area);
    sparkle->runAction(
        engine::sequence({engine::spawn({engine::scaleTo(0.2, 1.1f), engine::rotateBy(0.2, 180)}),
                          engine::scaleTo(0.2, 0.0f), engine::delay(0.2), engine::callFunc([self, sparkle, weakArea] {
                              auto* layer = static_cast<Animations*>(self.get());
                              if (layer && weakArea.get()) layer->randomSparkleOnSprite(sparkle, weakArea.get());
                          })}));
}

void Animations::playRandomExpression(engine::Node* layer) {
    if (!layer) return;
    double wait = static_cast<double>(gameRandom() % 2);
    engine::WeakRef<engine::Node> self(this);
    layer->runAction(engine::sequence({engine::delay(wait), engine::callFunc([self] {
                                           auto* owner = static_cast<Animations*>(self.get());
                                           // The sound plays one time in three, after a wait of 0
                                           // or 1 s. The layer running the action may outlive this
                                           // object, hence the weak reference.
                                           if (!owner || gameRandom() % 3 != 0) return;
                                           std::string name =
                                               "sounds/ex_" + std::to_string(gameRandom() % 4 + 1) + ".mp3";
                                           owner->expressionSound_.playEffect(name, false);
                                       })}));
}

void Animations::playAnimation(engine::Node* node, int count, const std::string& prefix, float delay, int repeat,
                               bool reverse) {
    if (!node || count <= 0) return;
    std::vector<engine::RefPtr<engine::Texture>> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Files are numbered from 0: a count of 3 loads 0, 1, 2, or 2, 1, 0 in reverse.
        int index = reverse ? count - 1 - i : i;
        frames.emplace_back(engine::TextureCache::instance().get(prefix + std::to_string(index) + ".png"));
    }
    node->runAction(engine::repeat(engine::animate(std::move(frames), delay), repeat));
}

void Animations::initGLProgram(engine::Node* node) {
    // The cast also yields null for a null node, so both cases end in the log line.
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite) {
        engine::logf("initGLProgram: \"%s\" is not a sprite; no blur", node ? node->name().c_str() : "(null)");
        return;
    }
    engine::ShaderProgram* program = engine::ShaderProgram::createWithStandardVertex("Shaders/Blur.fsh", false);
    engine::ProgramState* state = engine::ProgramState::create(program);
    // The size is read once, here; a picture of another size set later leaves the old resolution
    // in the shader.
    state->setUniformVec2("resolution", {sprite->contentSize().width, sprite->contentSize().height});
    state->setUniformFloat("blurRadius", 1.0f);
    state->setUniformFloat("sampleNum", 7.0f);
    sprite->setProgramState(state);
}

void Animations::makeNodeBlur(engine::Node* node, float) {
    // This attaches a new state with blurRadius 1 on each call, so the stronger radius has to be
    // set after it.
    initGLProgram(node);
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    auto* state = sprite ? sprite->programState() : nullptr;
    if (state) state->setUniformFloat("blurRadius", 10.0f);
}
