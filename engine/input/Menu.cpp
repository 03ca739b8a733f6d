// Image-button menus.
#include "engine/input/Menu.hpp"

#include "engine/scene/Director.hpp"

namespace engine {

// Builds image buttons and the menu that turns a touch into a button press. A menu owns one
// swallowing touch listener, registered from onEnter to onExit. A touch down on an item claims the
// touch and remembers the item, moves switch its picture, and the end activates it only if the
// finger is still on that same item. A touch that hits no item is not claimed and goes on to the
// listeners behind.
MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed,
                                     std::function<void(MenuItemImage*)> onActivate) {
    return create(normal, pressed, "", std::move(onActivate));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                     std::function<void(MenuItemImage*)> onActivate) {
    auto* item = make<MenuItemImage>();
    TextureCache& cache = TextureCache::instance();
    item->normal_ = cache.get(normal);
    // An empty name falls back to the normal picture, so setPressed and setEnabled need no case
    // for a missing one.
    item->pressed_ = pressed.empty() ? item->normal_ : RefPtr<Texture>(cache.get(pressed));
    item->disabled_ = disabled.empty() ? item->normal_ : RefPtr<Texture>(cache.get(disabled));
    item->onActivate_ = std::move(onActivate);
    item->setTexture(item->normal_.get());
    return item;
}

void MenuItemImage::setEnabled(bool on) {
    enabled_ = on;
    setTexture(on ? normal_.get() : disabled_.get());
}

void MenuItemImage::setPressed(bool on) {
    if (enabled_) setTexture(on ? pressed_.get() : normal_.get());
}

void MenuItemImage::activate() {
    if (!enabled_ || !onActivate_) return;
    RefPtr<MenuItemImage> keep(this);  // the call-back may remove the whole menu
    // The copy is what runs, since the call-back may replace onActivate_ through setCallback while
    // it executes.
    auto fn = onActivate_;
    fn(this);
}

Menu* Menu::create() { return make<Menu>(); }

Menu::Menu() {
    setContentSize(Director::instance().designSize());
    listener_ = TouchListener::create();
    listener_->swallowTouches = true;
    listener_->onBegan = [this](const Touch& t) {
        if (!enabled_ || !isVisible()) return false;
        MenuItemImage* item = itemAt(t.location);
        if (!item) return false;
        pressedItem_ = item;
        item->setPressed(true);
        return true;
    };
    listener_->onMoved = [this](const Touch& t) {
        MenuItemImage* pressed = pressedItem_.get();
        if (pressed) pressed->setPressed(itemAt(t.location) == pressed);
    };
    listener_->onEnded = [this](const Touch& t) {
        MenuItemImage* pressed = pressedItem_.get();
        // Forgotten before activation, as the call-back may remove the menu; nothing after
        // activate() uses the menu.
        pressedItem_ = nullptr;
        if (!pressed) return;
        pressed->setPressed(false);
        if (itemAt(t.location) == pressed) pressed->activate();
    };
    listener_->onCancelled = [this](const Touch&) {
        if (MenuItemImage* pressed = pressedItem_.get()) pressed->setPressed(false);
        pressedItem_ = nullptr;
    };
}

void Menu::addItem(MenuItemImage* item, int localZ) { addChild(item, localZ); }

void Menu::onEnter() {
    Node::onEnter();
    EventDispatcher::instance().addTouchListener(listener_.get(), this);
}

void Menu::onExit() {
    EventDispatcher::instance().removeListener(listener_.get());
    Node::onExit();
}

MenuItemImage* Menu::itemAt(Vec2 world) const {
    Vec2 local = toNodeSpace(world);
    // Front-most item first.
    for (auto it = children().rbegin(); it != children().rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(it->get());
        // A disabled item is passed over, so it does not shield an enabled one behind it, and an
        // item disabled while pressed is not activated when the finger comes up.
        if (item && item->isVisible() && item->isEnabled() && item->boundingBox().containsPoint(local)) return item;
    }
    return nullptr;
}

}  // namespace engine
