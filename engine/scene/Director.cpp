// The frame step, scene replacement with its fade, and the view conversion.
#include "engine/scene/Director.hpp"

#include "engine/base/MainQueue.hpp"
#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "engine/render/Texture.hpp"
#include "engine/render/TextureStore.hpp"

namespace engine {
namespace {
void traceScene(const char* ev, Scene* scene) { Trace::instance().emit(ev, {{"name", scene->className()}}); }
}  // namespace

Director& Director::instance() {
    static Director director;
    return director;
}

void Director::reset() {
    if (outgoing_) {
        outgoing_->onExit();
        outgoing_->cleanup();
        outgoing_.reset();
    }
    if (running_) {
        running_->onExitTransitionDidStart();
        running_->onExit();
        running_->cleanup();
        running_.reset();
    }
    dropPending();
    TextureCache::instance().settlePending();
    actions_.purgeStopped();
    for (std::size_t i = 0; i < resetHooks_.size(); ++i) resetHooks_[i]();
    MainQueue::instance().runPending();
    ReleasePool::drain();
    time_ = 0;
    frame_ = 0;
    paused_ = false;
    exitRequested_ = false;
    setDrawsEveryFrame(true);
    fps_ = 30;
    Trace::instance().setClock(0, 0);
}

Vec2 Director::viewToDesign(Vec2 p) const {
    if (viewSize_.width <= 0 || viewSize_.height <= 0) return p;
    return {p.x * designSize_.width / viewSize_.width,
            (viewSize_.height - p.y) * designSize_.height / viewSize_.height};
}

Vec2 Director::designToView(Vec2 p) const {
    return {p.x * viewSize_.width / designSize_.width, viewSize_.height - p.y * viewSize_.height / designSize_.height};
}

void Director::runWithScene(Scene* scene) {
    if (!scene || running_) {
        misuse(scene ? "runWithScene: a scene runs already (replaceScene changes it)" : "runWithScene: no scene");
        return;
    }
    running_ = scene;
    traceScene("scene", scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    traceScene("scene_ready", scene);
}

void Director::replaceScene(Scene* scene, Micros fade) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    if (pending_ != scene) dropPending();
    pending_ = scene;
    pendingFade_ = fade < 0 ? 0 : fade;
}

// A scene that was requested but never shown: its actions would keep it alive for ever.
void Director::dropPending() {
    if (!pending_) return;
    RefPtr<Scene> dropped = std::move(pending_);
    pending_.reset();
    dropped->cleanup();
}

void Director::startPendingReplacement() {
    if (!pending_ || outgoing_) return;
    RefPtr<Scene> next = std::move(pending_);
    pending_.reset();
    outgoing_ = std::move(running_);
    running_ = next;
    fadeDuration_ = pendingFade_;
    fadeElapsed_ = 0;
    transitionStartedThisFrame_ = true;
    traceScene("scene", running_.get());
    outgoing_->onExitTransitionDidStart();
    running_->onEnter();
    if (fadeDuration_ == 0) finishTransition();
}

void Director::advanceTransition(Micros dt) {
    if (!outgoing_) return;
    if (transitionStartedThisFrame_) return;  // like an action, the fade counts from the next frame
    fadeElapsed_ += dt;
    if (fadeElapsed_ >= fadeDuration_) finishTransition();
}

void Director::finishTransition() {
    RefPtr<Scene> old = std::move(outgoing_);
    outgoing_.reset();
    old->onExit();
    old->cleanup();
    old.reset();  // the old scene and its nodes die here, unless something still holds them
    running_->onEnterTransitionDidFinish();
    traceScene("scene_ready", running_.get());
}

void Director::step() {
    ++frame_;
    Micros previous = time_;
    time_ = static_cast<Micros>(frame_) * kMicrosPerSecond / fps_;
    Micros dt = time_ - previous;
    Trace::instance().setClock(time_, frame_);
    transitionStartedThisFrame_ = false;
    actions_.beginFrame();

    if (!paused_) startPendingReplacement();
    MainQueue::instance().runPending();
    if (!paused_) {
        scheduler_.update(dt);
        actions_.update(dt);
        advanceTransition(dt);
        if (!outgoing_) startPendingReplacement();  // a replacement requested during the fade
    }
    if (!newSceneHidden()) TextureCache::instance().settlePending();
    if (drawsEveryFrame_) drawFrame();
    ReleasePool::drain();
    for (std::size_t i = 0; i < frameEndHooks_.size(); ++i) frameEndHooks_[i].second();
}

// A scene built for a replacement is not shown until the fade's second half: until then its
// pictures may still be decoding. The frame it first shows on is fixed by the fade, not by how fast
// the decoders are, so settling there keeps every run the same.
bool Director::newSceneHidden() const {
    if (pending_) return true;
    return outgoing_ && fadeDuration_ > 0 && fadeElapsed_ * 2 < fadeDuration_;
}

void Director::drawFrame() {
    Renderer* renderer = Renderer::display();
    if (!renderer) return;
    renderer->beginFrame();
    queue_.clear();
    // The fade goes through black: the old scene for the first half, the new one for the second.
    float blackness = 0;
    Scene* shown = running_.get();
    if (outgoing_ && fadeDuration_ > 0) {
        float f = static_cast<float>(fadeElapsed_) / static_cast<float>(fadeDuration_);
        if (f < 0.5f) {
            shown = outgoing_.get();
            blackness = f * 2;
        } else {
            blackness = (1 - f) * 2;
        }
    }
    if (shown) shown->visit(queue_, Affine::identity(), 1.0f, Color3B::white());
    renderer->render(queue_);
    if (blackness > 0) renderer->drawFade(blackness);
    renderer->endFrame();
    // What is left of the frame's time goes to pictures that will be drawn soon.
    TextureStore::instance().uploadAhead();
}

void Director::setDrawsEveryFrame(bool every) {
    drawsEveryFrame_ = every;
    TextureCache::instance().setPremultiplyAhead(every);
    TextureStore::instance().setUploadAheadBudget(every ? TextureStore::kUploadAheadBytes : 0);
}

int Director::addFrameEndHook(std::function<void()> hook) {
    int id = nextHook_++;
    frameEndHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removeFrameEndHook(int id) {
    std::erase_if(frameEndHooks_, [id](const auto& h) { return h.first == id; });
}

}  // namespace engine
