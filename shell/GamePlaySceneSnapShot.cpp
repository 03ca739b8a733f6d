// The snapshot scene: the stretched photo, its two buttons and where they lead.
#include "shell/GamePlaySceneSnapShot.hpp"

#include <filesystem>

#include "engine/base/Trace.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "services/SceneCreate.hpp"
#include "services/SettingsKeys.hpp"
#include "shell/Navigation.hpp"

// Puts the captured photo behind a home and a replay button and changes the scene when one is
// pressed. init builds the menu, the photo and the exit popup in that order. Both buttons call
// eventHandler, which tells them apart by comparing the sender with the stored weak references.
// Each branch disables its button and drops the input listeners before the next scene is created,
// because a scene may register its own while it is built.
engine::Scene* GamePlaySceneSnapShot::createScene() { return createSceneWithLayer<GamePlaySceneSnapShot>(kClassName); }

GamePlaySceneSnapShot* GamePlaySceneSnapShot::create() { return createSceneLayer<GamePlaySceneSnapShot>(); }

bool GamePlaySceneSnapShot::init() {
    if (!loadAd::init()) return false;
    setName(kClassName);
    engine::MenuItemImage* home = makeButton("home.png", "homeButton", {84, 220});
    engine::MenuItemImage* replay = makeButton("replay.png", "replayButton", {84, 80});
    homeItem_ = home;
    replayItem_ = replay;
    engine::Menu* menu = engine::Menu::create();
    menu->setName("snapMenu");
    menu->addItem(home);
    menu->addItem(replay);
    menu->setPosition(0, 0);
    snapMenu_ = menu;
    addChild(menu, 5);

    showPhoto();
    engine::TextureCache::instance().removeAll();  // what no node holds goes with the cache's references
    exitPopup_ = addExitPopup(this);
    return true;
}

engine::MenuItemImage* GamePlaySceneSnapShot::makeButton(const char* picture, const char* name, engine::Vec2 position) {
    engine::MenuItemImage* item = engine::MenuItemImage::create(
        picture, picture, [this](engine::MenuItemImage* sender) { eventHandler(sender); });
    item->setName(name);
    item->setPosition(position);
    scaleUpDown(item, 0.3f, 1.1f, 1.0f);
    return item;
}

void GamePlaySceneSnapShot::showPhoto() {
    std::string path = engine::FileUtils::instance().writablePath() + kPhotoFile;
    engine::Sprite* photo = nullptr;
    if (std::filesystem::is_regular_file(path)) {
        // The local reference keeps the uncached texture alive until the sprite has been made from
        // it.
        engine::RefPtr<engine::Texture> texture = engine::TextureCache::instance().loadUncached(path);
        photo = engine::Sprite::createWithTexture(texture.get());
    } else {
        engine::logf("GamePlaySceneSnapShot: no photo at %s; a black background instead", path.c_str());
        photo = engine::Sprite::create("black.png");
    }
    photo->setName("galleryPhoto");
    photo->setPosition(0, 0);
    photo->setAnchor({0, 0});
    addChild(photo, 0);
    // The photo has the screen's pixel size; x and y are stretched apart over the design area.
    engine::Size window = engine::Director::instance().designSize();
    // Measured before scaling, so each factor is design size over picture size: on a 960 by 640
    // area a 1920 by 1080 photo gets 0.5 across and about 0.59 up. An empty box would divide by
    // zero, so it keeps its scale.
    engine::Rect box = photo->boundingBox();
    if (box.size.width > 0 && box.size.height > 0)
        photo->setScale(window.width / box.size.width, window.height / box.size.height);
    galleryPhoto_ = photo;
}

// The click sounds for any sender, but a null or unknown one changes no scene. The null test also
// keeps a null sender from matching a reference whose button is gone.
void GamePlaySceneSnapShot::eventHandler(engine::Node* sender) {
    stopAllEffect();
    playEffect("sounds/selection.mp3");
    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    if (sender && sender == homeItem_.get()) {
        homeItem_.get()->setEnabled(false);
        events.removeAllListeners();
        runScene(createTitleScene());
    } else if (sender && sender == replayItem_.get()) {
        replayItem_.get()->setEnabled(false);
        events.removeAllListeners();
        stopAllActions();
        // This also cuts the click started at the top of the method, so it is played again.
        stopAllEffect();
        playEffect("sounds/selection.mp3");
        // The stored index counts from 0, so 9 belongs to level 10; the map's pointer reads the
        // same value.
        setting::cLevel.set(9);
        runScene(createLevelScene(10));
    }
}
