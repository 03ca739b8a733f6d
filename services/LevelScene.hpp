// LevelScene: the skeleton every level scene and the level map are built on (engine layer →
// loadBanner → Animations → loadAd → LevelScene → the level class).
//
// It does, once for all of them, in parts a newcomer finds by file name:
//  - build and stage (LevelScene.cpp): create / createScene, the common initialiser (texture purge,
//    accelerometer, the swallowing touch listener, the black band, the interstitial, the shared
//    particle systems, the main scene file with its two timelines, the home, next and capture
//    buttons, the photo frame, the hint hand), the lookups, entering the stage, the intro voice;
//  - touch head (LevelSceneTouch.cpp): gate, tap burst and finger trail, home, next, capture;
//  - photo path (LevelScenePhoto.cpp): takePhoto and its completion onScreenShot;
//  - flights (LevelSceneFlight.cpp, services/ItemFlight): the fly-to-target routine updateTexture;
//  - overlay end (LevelSceneEnd.cpp): the end of a level with the LevelUp overlay;
//  - level verbs (LevelSceneChain.cpp): the chain runner, praise and bursts, lit targets, the
//    "target ready" log lines.
// What differs between scenes is data: its row of the departures table (services/LevelLayout.hpp).
// A level adds its own build, opening sequence and touch logic through the hooks below, with the
// shared pieces of services/ (Chain, Hit, ToolStrip, RubTask, ItemFlight …);
// docs/level-skeleton.md shows how.
//
// Every member starts at zero, false or null through its declaration (no memory is cleared: the
// class has virtual functions and strings). Main thread only.
#pragma once

#include "engine/base/Trace.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/Chain.hpp"
#include "services/Hit.hpp"
#include "services/ItemFlight.hpp"
#include "services/LevelLayout.hpp"
#include "services/RubTask.hpp"
#include "services/SceneCreate.hpp"
#include "services/ToolStrip.hpp"

class LevelUp;

class LevelScene : public loadAd {
public:
    static constexpr const char* kPhotoFile = "GalleryImageName.png";
    static constexpr const char* kSelectionSound = "sounds/selection.mp3";
    static constexpr const char* kMusic = "bg.mp3";
    static constexpr double kPhotoToSnapshotSeconds = 3.5;
    static constexpr double kFailedPhotoSeconds = 0.2;

    // create() and createScene() of a level class: `static X* create() { return
    // LevelScene::create<X>(); }` and `static engine::Scene* createScene() { return
    // LevelScene::createScene<X>(); }`.
    template <class Level>
    static Level* create() {
        return createSceneLayer<Level>();
    }
    template <class Level>
    static engine::Scene* createScene() {
        return createSceneWithLayer<Level>(levelLayout(Level::kLayoutRow).className);
    }

    // --- hooks the engine calls ---
    // The common initialiser, then buildLevel(). False when either fails.
    bool init() final;
    void onEnter() override;
    // The intro voice, then startLevel().
    void onEnterTransitionDidFinish() override;
    // The common head, then levelTouchBegan().
    virtual bool onTouchBegan(const engine::Touch& touch);
    virtual void onTouchMoved(const engine::Touch& touch);
    virtual void onTouchEnded(const engine::Touch& touch);
    void onTouchCancelled(const engine::Touch& touch) { onTouchEnded(touch); }
    void onAcceleration(const engine::Acceleration&) {}

    // --- shared routines ---
    // Fly-to-target (services/ItemFlight.hpp): a copy of `picture` flies from `from` to `to`, which
    // then shows it, and the level's itemArrived() follows. With the default style the gate stays
    // closed until itemArrived() opens it.
    void updateTexture(int value, const std::string& picture, engine::Sprite* from, engine::Sprite* to, int extra,
                       const ItemFlightStyle& style = {});
    // The photo path: hides the buttons and captures the screen into kPhotoFile; onScreenShot
    // follows on a later frame.
    void takePhoto();
    void onScreenShot(bool succeeded, const std::string& file);
    // The end of a level with the overlay: the row's overlay number, and showGameEnd where the row
    // ends the day (else showLevelEnd); returns the overlay.
    LevelUp* endWithOverlay();
    // Home and next, as the touch head does them.
    void goHome();
    void goNext();
    // The clean-up before every change away from this scene: every listener of the dispatcher
    // removed, the scene's actions and all effects stopped, the selection sound.
    void leaveScene();

    // --- what a level uses ---
    const LevelLayout& layout() const { return *layout_; }
    engine::Node* sceneRoot() const { return sceneRoot_.get(); }
    engine::Timeline* sceneTimelineA() const { return sceneTimelineA_.get(); }
    engine::Timeline* sceneTimelineB() const { return sceneTimelineB_.get(); }
    engine::Sprite* homeButton() const { return homeButton_.get(); }
    engine::Sprite* nextButton() const { return nextButton_.get(); }
    // Null where the row has no capture button. Level 10 replaces it with the overlay's.
    engine::Node* captureButton() const { return captureButton_.get(); }
    void setCaptureButton(engine::Node* button) { captureButton_ = button; }
    engine::Node* photoFrame() const { return photoFrame_.get(); }
    engine::Timeline* photoFrameTimeline() const { return photoFrameTimeline_.get(); }
    engine::Sprite* photoSprite() const { return photoSprite_; }
    engine::Node* hintHand() const { return hintHand_; }
    // Never null: without a hint hand it is a timeline that no node runs.
    engine::Timeline* hintTimeline() const { return hintTimeline_.get(); }
    engine::Node* touchLoc() const { return touchLoc_; }
    engine::Node* dumy() const { return dumy_; }
    engine::Sprite* blackBand() const { return blackBand_.get(); }
    engine::Node* exitPopup() const { return exitPopup_.get(); }
    // Null where the row does not build that system.
    engine::ParticleSystem* particle(Fx fx) const { return particles_[static_cast<std::size_t>(fx)].get(); }
    // Restarts a shared system (at `at`, in the layer's space, when given); nothing where it is absent.
    void fire(Fx fx);
    void fire(Fx fx, engine::Vec2 at);
    void stop(Fx fx);
    // A particle system of the level's own beyond the shared ones, built the same way: placed at
    // (480, 320), added at z 6 and stopped when the scene enters the stage. Owned by the scene.
    engine::ParticleSystem* addParticles(const std::string& file);
    // The hint hand plays a named looping animation (it points at the next thing to touch).
    void pointHint(const std::string& animation);

    // --- chains (services/LevelSceneChain.cpp) ---
    // Runs the rows as one sequence of waits and call-backs on the scene layer. Rows due at 0 s at
    // the start run at once, inside this call ("on the tap" is row {0, …}). Home, next and the
    // photo path stop the scene's actions, which cuts every chain run on the scene short; two
    // chains at the same time are two calls. Returns the running action, or null when every row
    // ran at once.
    engine::Action* runChain(Timing timing, Chain rows);
    // The same on another node (home does not stop it; it goes with its node).
    engine::Action* runChainOn(engine::Node* node, Timing timing, Chain rows);
    // What a row does, now.
    void perform(const ChainStep& step);
    void perform(const std::vector<ChainStep>& steps);

    // --- praise and bursts ---
    // (Named apart from the chain verbs praise(), voice() and stepBurst(), which a level's member
    // functions would otherwise hide.)
    void playPraise(Praise kind = Praise::Success);
    // "nEx_" + (r mod 6) + ".mp3".
    void playVoice();
    // prefix + (r mod count) + ".mp3", e.g. playRandom("sounds/star_", 2).
    void playRandom(const std::string& prefix, int count);
    // stepBurst and changeBurst.
    void fireStepBurst();

    // --- lit targets ---
    // Lights a target: `node` starts its pulse and `sparkle` (its "part", may be null) restarts.
    void lightUp(engine::Node* node, engine::ParticleSystem* sparkle, Pulse pulse = kToolPulse);
    // Lights it without the pulse (the sparkle only).
    void lightUpStill(engine::ParticleSystem* sparkle);
    // Puts it out on the tap: the node's actions stop (the pulse ends), it rests at `restScale`, the
    // sparkle stops.
    void putOut(engine::Node* node, engine::ParticleSystem* sparkle, float restScale);
    // The log lines scripts wait on: "target ready: <name>" and "target tapped: <name>".
    void targetReady(const std::string& name);
    void targetTapped(const std::string& name);

    // A node of sceneRoot by name (a direct child, else anywhere below); null with a `warn`.
    engine::Node* findNode(const std::string& name) const;
    // The same without the `warn`, for nodes a scene may lack.
    engine::Node* findOptionalNode(const std::string& name) const;
    // The node at that path below the scene root ("btns/grid/btn_0"), of that kind. A missing one is
    // a `warn` and a detached stand-in the scene keeps, so the level plays on without it.
    template <class T>
    T* need(const std::string& path) {
        engine::Node* node = sceneRoot_ ? sceneRoot_->childByPath(path) : nullptr;
        if (T* found = dynamic_cast<T*>(node)) return found;
        engine::warn("node", std::string(layout_->sceneFile) + ":" + path);
        T* standIn = engine::make<T>();
        standIns_.emplace_back(standIn);
        return standIn;
    }
    // The same below `under` instead of the scene root.
    template <class T>
    T* need(engine::Node* under, const std::string& path) {
        engine::Node* node = under ? under->childByPath(path) : nullptr;
        if (T* found = dynamic_cast<T*>(node)) return found;
        engine::warn("node", std::string(layout_->sceneFile) + ":" + (under ? under->name() + "/" : "") + path);
        T* standIn = engine::make<T>();
        standIns_.emplace_back(standIn);
        return standIn;
    }
    // The node at that path of that kind, or null (no `warn`): for nodes a scene may lack.
    template <class T>
    T* optional(const std::string& path) const {
        return dynamic_cast<T*>(sceneRoot_ ? sceneRoot_->childByPath(path) : nullptr);
    }
    // A particle system found with need<> and stopped (the "part" children and the like).
    engine::ParticleSystem* needStopped(const std::string& path);
    // A timeline of `file` run by `node` (when there is one) from the moment the scene is on stage;
    // never null.
    engine::Timeline* runTimeline(engine::Node* node, const std::string& file);
    // `node` runs `action` once the scene is on stage (at once when it is).
    void startWhenOnStage(engine::Node* node, engine::Action* action);

protected:
    explicit LevelScene(int layoutRow);
    // A scene on a row of its own (which must outlive it): tests, and scenes beyond the table.
    explicit LevelScene(const LevelLayout& layout) : layout_(&layout) {}

    // The level's own build, after the common initialiser; false fails create().
    virtual bool buildLevel() { return true; }
    // The level's opening sequence, when the entry transition has finished (after the intro voice).
    virtual void startLevel() {}
    // A level's own reason to refuse touches (a busy flag), asked right after the gate.
    virtual bool isBusy() const { return false; }
    // The level's part of the touch handlers, after the common head; the result claims the touch.
    virtual bool levelTouchBegan(const TouchPoint& at) {
        (void)at;
        return true;
    }
    virtual void levelTouchMoved(const TouchPoint& at) { (void)at; }
    virtual void levelTouchEnded(const TouchPoint& at) { (void)at; }
    // The level's part of the fly-to-target arrival (it opens the gate again).
    virtual void itemArrived(int value, const std::string& picture, engine::Sprite* to, int extra) {
        (void)value, (void)picture, (void)to, (void)extra;
    }
    // What the photo path hides (and a failed capture shows again).
    virtual std::vector<engine::Node*> photoHiddenNodes() const;
    // The level's own step at the start of the photo path, before anything is hidden.
    virtual void photoStarting() {}
    // After a successful capture: "snap" with the new photo, and 3.5 s later the snapshot scene.
    virtual void photoTaken(const std::string& path);
    // After a failed capture: 0.2 s later the scene is back as it was before the photo.
    virtual void photoFailed();

    // The touch in both spaces.
    TouchPoint touchPoint(const engine::Touch& touch) const;
    // The common head: true when the touch may go on to the level's logic.
    bool touchHead(const TouchPoint& at);
    // Puts the photo frame's picture on "pic", fitted to the design area.
    void showPhoto(engine::Texture* photo);
    // Undoes what takePhoto() hid: buttons, sound button, layer scale, gate.
    void restoreAfterPhoto();
    // Shows again what takePhoto() hid (the nodes and the sound button), nothing else.
    void showAfterPhoto();

private:
    bool buildCommon();
    void buildParticles();
    void buildButtons();
    void buildPhotoFrame();
    void findCommonNodes();
    void enterStage();
    void placeParticles(engine::ParticleSystem* system);
    void addExitPopup();
    void toSnapshotScene();

    const LevelLayout* layout_ = nullptr;
    engine::RefPtr<engine::TouchListener> touchListener_;
    engine::WeakRef<engine::Node> exitPopup_;
    engine::RefPtr<engine::Sprite> blackBand_;
    engine::RefPtr<engine::Node> sceneRoot_;
    std::vector<engine::RefPtr<engine::Node>> standIns_;  // see need()
    engine::RefPtr<engine::Timeline> sceneTimelineA_;
    engine::RefPtr<engine::Timeline> sceneTimelineB_;
    engine::RefPtr<engine::Sprite> homeButton_;
    engine::RefPtr<engine::Sprite> nextButton_;
    engine::RefPtr<engine::Node> captureButton_;
    engine::RefPtr<engine::Node> photoFrame_;
    engine::RefPtr<engine::Timeline> photoFrameTimeline_;
    engine::Sprite* photoSprite_ = nullptr;  // "frame"/"pic" of photoFrame
    engine::Node* hintHand_ = nullptr;       // the nodes below belong to sceneRoot
    engine::RefPtr<engine::Timeline> hintTimeline_;
    engine::Node* touchLoc_ = nullptr;
    engine::Node* dumy_ = nullptr;
    std::array<engine::RefPtr<engine::ParticleSystem>, kFxCount> particles_;
    std::vector<engine::RefPtr<engine::ParticleSystem>> extraParticles_;  // see addParticles()
    bool onStage_ = false;
    std::vector<std::pair<engine::WeakRef<engine::Node>, engine::RefPtr<engine::Action>>> waitingForStage_;

    // What takePhoto() changed, so a failed capture can undo it.
    std::vector<std::pair<engine::WeakRef<engine::Node>, bool>> photoHidden_;
    float photoScaleX_ = 1.0f;
    float photoScaleY_ = 1.0f;
};
