// LevelScene, the photo path: the capture button hides the buttons and captures the screen; a
// successful capture plays "snap" with the new photo and leads to the snapshot scene, a failed one
// brings the scene back as it was.
#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "engine/capture/ScreenCapture.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "services/LevelScene.hpp"
#include "services/SceneRoutes.hpp"

// --- the photo path --------------------------------------------------------------------------

std::vector<engine::Node*> LevelScene::photoHiddenNodes() const {
    return {homeButton_.get(), captureButton_.get(), nextButton_.get()};
}

void LevelScene::takePhoto() {
    photoStarting();
    disableSceneTouch();
    playEffect("sounds/camera.mp3");
    playEffect("sounds/completion.mp3");
    photoHidden_.clear();
    for (engine::Node* node : photoHiddenNodes()) {
        if (!node) continue;
        photoHidden_.emplace_back(node, node->isVisible());
        node->setVisible(false);
    }
    hideSoundBtn();
    photoScaleX_ = scaleX();
    photoScaleY_ = scaleY();
    engine::Node::setScale(1.0f, 1.0f);  // the banner squash is not in the photo
    engine::TextureCache::instance().removeAll();
    engine::WeakRef<LevelScene> self(this);
    engine::captureScreen(kPhotoFile, [self](bool ok, const std::string& path) {
        if (LevelScene* scene = self.get()) scene->onScreenShot(ok, path);
    });
}

void LevelScene::onScreenShot(bool succeeded, const std::string& file) {
    if (succeeded)
        photoTaken(file);
    else
        photoFailed();
}

void LevelScene::photoTaken(const std::string& path) {
    if (photoFrameTimeline_) photoFrameTimeline_->play("snap", false);
    runAction(
        engine::sequence({engine::delay(kPhotoToSnapshotSeconds), engine::callFunc([this] { toSnapshotScene(); })}));
    // Read past the texture cache: the file is overwritten by every capture.
    engine::RefPtr<engine::Texture> photo = engine::TextureCache::instance().loadUncached(path);
    showPhoto(photo.get());
}

void LevelScene::showPhoto(engine::Texture* photo) {
    if (!photoSprite_ || !photo) return;
    photoSprite_->setTexture(photo);
    // The capture has the screen's pixel size; the frame holds a picture of the design area.
    engine::Size design = engine::Director::instance().designSize();
    if (photo->width() > 0 && photo->height() > 0)
        photoSprite_->setScale(design.width / static_cast<float>(photo->width()),
                               design.height / static_cast<float>(photo->height()));
}

void LevelScene::toSnapshotScene() {
    enableSceneTouch();
    fire(Fx::ArrivalBurst);
    leaveScene();
    runScene(SceneRoutes::snapshot());
}

// A failed capture leaves nothing to show: rather than stay with hidden buttons and a closed
// gate, the scene comes back as it was before the photo.
void LevelScene::photoFailed() {
    engine::logf("%s: the photo could not be taken; the scene goes on", layout_->className);
    runAction(
        engine::sequence({engine::delay(kFailedPhotoSeconds), engine::callFunc([this] { restoreAfterPhoto(); })}));
}

void LevelScene::restoreAfterPhoto() {
    showAfterPhoto();
    engine::Node::setScale(photoScaleX_, photoScaleY_);
    enableSceneTouch();
}

void LevelScene::showAfterPhoto() {
    for (auto& [node, wasVisible] : photoHidden_)
        if (engine::Node* n = node.get()) n->setVisible(wasVisible);
    photoHidden_.clear();
    showSoundBtn();
}
