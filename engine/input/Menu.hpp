// Menus of image buttons. A menu claims a touch that goes down on one of its enabled items, shows
// the item's pressed picture while the finger stays on it, and calls the item's call-back when the
// finger comes up on it. Items are tested in the menu's space, so a menu anywhere works.
#pragma once

#include <functional>
#include <string>

#include "engine/input/EventDispatcher.hpp"
#include "engine/scene/Sprite.hpp"

namespace engine {

class MenuItemImage : public Sprite {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& pressed,
                                 std::function<void(MenuItemImage*)> onActivate);
    static MenuItemImage* create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                 std::function<void(MenuItemImage*)> onActivate);
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    void setPressed(bool on);
    void activate();
    void setCallback(std::function<void(MenuItemImage*)> fn) { onActivate_ = std::move(fn); }

private:
    RefPtr<Texture> normal_, pressed_, disabled_;
    std::function<void(MenuItemImage*)> onActivate_;
    bool enabled_ = true;
};

class Menu : public Node {
public:
    static Menu* create();
    Menu();
    void addItem(MenuItemImage* item, int localZ = 0);
    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void onEnter() override;
    void onExit() override;

private:
    MenuItemImage* itemAt(Vec2 world) const;
    RefPtr<TouchListener> listener_;
    WeakRef<MenuItemImage> pressedItem_;
    bool enabled_ = true;
};

}  // namespace engine
