// PopupLayer: what the exit popup (exitMenu) and the title popup (mainAd) share as layers of the
// class chain. Each covers a scene layer and disables a menu while it shows, holding both weakly
// (they belong to the scene), and takes touches and the Back key through two listeners made when
// it is built and registered only while it is on stage, so a popup off stage hears nothing.
// The touch listener swallows: a popup decides in onTouchBegan whether a touch is its own.
// Main thread only.
#pragma once

#include "bridge/loadAd.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/EventDispatcher.hpp"
#include "engine/input/Menu.hpp"

class PopupLayer : public loadAd {
public:
    void onEnter() override;
    void onExit() override;

    // True when the touch is the popup's (it then gets no further than the popup).
    virtual bool onTouchBegan(const engine::Touch& touch) = 0;
    virtual void onBackKey() = 0;

protected:
    // The shared part of a popup's initialiser: the layer, its name, what it covers, its listeners.
    bool initPopup(const char* name, engine::Menu* menu, loadAd* layer);

    engine::WeakRef<loadAd> layer_;
    engine::WeakRef<engine::Menu> menu_;

private:
    engine::RefPtr<engine::TouchListener> touchListener_;
    engine::RefPtr<engine::KeyboardListener> keyListener_;
};
