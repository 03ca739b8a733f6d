// PopupLayer: the popups' listeners and their registration while on stage.
#include "bridge/PopupLayer.hpp"

#include "engine/input/EventDispatcher.hpp"

// Builds a popup's two input listeners once and ties their registration to its time on stage:
// entering adds both to the dispatcher, leaving removes whatever is registered there for this
// layer.
bool PopupLayer::initPopup(const char* name, engine::Menu* menu, loadAd* layer) {
    if (!loadAd::init()) return false;
    setName(name);
    layer_ = layer;
    menu_ = menu;
    touchListener_ = engine::TouchListener::create();
    touchListener_->swallowTouches = true;
    touchListener_->onBegan = [this](const engine::Touch& t) { return onTouchBegan(t); };
    keyListener_ = engine::KeyboardListener::create();
    keyListener_->onKeyReleased = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) onBackKey();
    };
    return true;
}

void PopupLayer::onEnter() {
    loadAd::onEnter();
    engine::EventDispatcher& events = engine::EventDispatcher::instance();
    events.addTouchListener(touchListener_.get(), this);
    events.addKeyboardListener(keyListener_.get(), this);
}

// The listeners go before the base class leaves, mirroring onEnter, so they are registered only
// within its stage time.
void PopupLayer::onExit() {
    engine::EventDispatcher::instance().removeListenersOf(this);
    loadAd::onExit();
}
