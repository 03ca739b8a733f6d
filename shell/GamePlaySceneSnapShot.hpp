// GamePlaySceneSnapShot: the last scene of the day. It shows the photo the party level just took
// ("GalleryImageName.png" in the writable folder) stretched over the whole design area, whatever
// the capture's pixel size, with two pulsing buttons: home (the title scene) and replay (the party
// level again, "cLevel" = 9). The photo is read past the texture cache, so a later capture is never
// shown as an old one. The buttons are engine menu items; the scene has no touch listener of its
// own and does not ask the touch gate. A photo that cannot be read leaves a black background
// under the buttons. Main thread only.
#pragma once

#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/Menu.hpp"
#include "engine/scene/Sprite.hpp"

class GamePlaySceneSnapShot : public loadAd {
public:
    static constexpr const char* kClassName = "GamePlaySceneSnapShot";
    static constexpr const char* kPhotoFile = "GalleryImageName.png";

    static engine::Scene* createScene();
    static GamePlaySceneSnapShot* create();

    bool init() override;
    void eventHandler(engine::Node* sender);

    engine::MenuItemImage* homeItem() const { return homeItem_.get(); }
    engine::MenuItemImage* replayItem() const { return replayItem_.get(); }
    engine::Sprite* galleryPhoto() const { return galleryPhoto_.get(); }
    engine::Node* exitPopup() const { return exitPopup_.get(); }

private:
    engine::MenuItemImage* makeButton(const char* picture, const char* name, engine::Vec2 position);
    void showPhoto();

    engine::WeakRef<engine::Node> exitPopup_;
    engine::WeakRef<engine::MenuItemImage> homeItem_;
    engine::WeakRef<engine::MenuItemImage> replayItem_;
    engine::WeakRef<engine::Menu> snapMenu_;
    engine::WeakRef<engine::Sprite> galleryPhoto_;
};
