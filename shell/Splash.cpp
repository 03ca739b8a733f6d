// Splash: cache markers, the splash animation and jingle, the timed move to the title.
#include "shell/Splash.hpp"

#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "services/SceneCreate.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/MainMenu.hpp"

#include "bridge/Promotion.hpp"

// Shows the splash while the promotion download starts, then moves on to the title. init resets
// the markers, builds the picture paused on its first frame and sets the leave timer;
// onEnterTransitionDidFinish starts the animation and the jingle. The two clocks differ: the leave
// timer counts from entering the stage, the animation from the end of the transition. The timer
// ends in loadNextScene, and nextSceneRequested_ keeps the change from being made twice.
engine::Scene* Splash::createScene() { return createSceneWithLayer<Splash>("Splash"); }

Splash* Splash::create() { return createSceneLayer<Splash>(); }

bool Splash::init() {
    if (!loadAd::init()) return false;
    engine::TextureCache::instance().removeAll();

    // "NULL" stands for nothing cached.
    setting::rulesMetaResponse.set("NULL");
    // These markers are reset before callForLinks starts the download below, so the resets cannot
    // overwrite what it brings.
    setting::rulesExitMetaResponse.set("NULL");
    setting::exitImagePath.set("NULL");
    setting::adImagePath.set("NULL");
    setting::newImagePath.set("NULL");
    setting::loadingImages.set(true);
    setting::downloadAdImageComplete.set(false);
    setting::downloadExitImageComplete.set(false);
    setting::downloadThumbImageComplete.set(false);

    podiumParticles_ = engine::ParticleSystem::create("particles/onPodium.plist");
    podiumParticles_->setPosition(480, 270);
    addChild(podiumParticles_.get(), 6);
    podiumParticles_->stopSystem();  // fired with the jingle

    splashNode_ = engine::loadSceneFile(kSceneFile);
    splashTimeline_ = engine::Timeline::load(kSceneFile);
    // Holds the first frame during the transition, until "timeLineSN" is played.
    splashTimeline_->gotoFrameAndPause(0);
    splashNode_->setPosition(480, 320);
    splashNode_->setAnchor({0.5f, 0.5f});
    addChild(splashNode_.get(), 0);
    splashNode_->runAction(splashTimeline_.get());

    // Starts the promotion metadata download (the singleton is made on first use).
    Promotion::instance()->callForLinks();

    // Runs on the splash node, so it counts from the moment the scene enters the stage.
    splashNode_->runAction(engine::sequence({engine::delay(kLeaveAfterSeconds), engine::callFunc([this] {
                                                 // If something else has already asked for the title,
                                                 // the timer leaves both the HTTP client and the
                                                 // scene alone.
                                                 if (nextSceneRequested_) return;
                                                 // Pending downloads are dropped here, a second
                                                 // before the scene changes: 5.0 s plus the 1.0 s
                                                 // delay puts the title at about 6.0 s.
                                                 engine::HttpClient::destroyShared();
                                                 loadNextScene();
                                             })}));
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    loadAd::onEnterTransitionDidFinish();
    runAction(engine::sequence({engine::callFunc([this] { splashTimeline_->play("timeLineSN", false); }),
                                engine::delay(1.0), engine::callFunc([this] {
                                    // Burst and jingle start in the same step so that they stay
                                    // together.
                                    podiumParticles_->resetSystem();
                                    playEffect(kJingle, false);
                                }),
                                engine::delay(1.66)}));
}

void Splash::loadNextScene() {
    if (nextSceneRequested_) return;
    engine::logf("Splash: loading the next scene");
    // Set before the delay rather than after it, so that a request during the waiting second is
    // turned away as well.
    nextSceneRequested_ = true;
    runAction(engine::sequence({engine::delay(kLeaveFadeDelaySeconds), engine::callFunc([this] {
                                    // This has to come before MainMenu::createScene, whose init
                                    // registers the title's own touch and acceleration listeners;
                                    // in the other order they would be removed and the title would
                                    // not react to taps.
                                    engine::EventDispatcher::instance().removeAllListeners();
                                    runScene(MainMenu::createScene());
                                })}));
}
