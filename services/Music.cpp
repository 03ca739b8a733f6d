// Music: background music, effects and the sound toggle.
#include "services/Music.hpp"

#include "engine/actions/Actions.hpp"
#include "engine/audio/AudioEngine.hpp"
#include "services/SettingsKeys.hpp"

namespace {
// Every Music object goes through this one engine instance, so a volume set or an effect stopped
// by one object is heard by the others as well.
engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }
}  // namespace

// The stored setting is put into force on the shared engine as soon as a Music is built. Building
// another one therefore overwrites whatever volume setbackGroundMusicVolume had left there.
Music::Music() {
    musicOn_ = setting::soundState.get(false);
    effectsOn_ = setting::effectState.get(false);
    audio().setBackgroundMusicVolume(musicOn_ ? 1.0f : 0.0f);
}

void Music::playbackGroundMusic(const std::string& file) {
    if (musicOn_) audio().playBackgroundMusic(file, true);
}

void Music::stopbackGroundMusic() {
    if (musicOn_) audio().stopBackgroundMusic();
}

// This goes straight to the engine and touches neither musicOn_ nor the stored setting; the next
// toggleSound replaces the value with 0 or 1.
void Music::setbackGroundMusicVolume(float volume) { audio().setBackgroundMusicVolume(volume); }

bool Music::isBackGroundMusicPlaying() const { return audio().isBackgroundMusicPlaying(); }

// The returned id is the handle that pauseEffect, resumeEffect and stopEffect take.
unsigned Music::playEffect(const std::string& file, bool loop) {
    return audio().playEffect(file, loop, 1.0f, 0.0f, 1.0f);
}

void Music::playEffectWithDelay(const std::string& file, float delay, engine::Node* layer) {
    if (!layer) return;
    // The call-back plays through the audio engine itself: it must not refer to this object, which
    // the layer may outlive.
    layer->runAction(engine::sequence(
        {engine::delay(delay), engine::callFunc([file] { audio().playEffect(file, false, 1.0f, 0.0f, 1.0f); })}));
}

void Music::pauseEffect(unsigned id) { audio().pauseEffect(id); }
void Music::resumeEffect(unsigned id) { audio().resumeEffect(id); }
void Music::stopEffect(unsigned id) { audio().stopEffect(id); }
void Music::stopAllEffect() { audio().stopAllEffects(); }

void Music::addSoundButton(float x, float y, engine::Node* layer) { addSoundButton(engine::Vec2{x, y}, layer); }

engine::MenuItemImage* Music::makeSoundItem(const std::string& picture, engine::Vec2 position) {
    engine::MenuItemImage* item = engine::MenuItemImage::create(
        picture, picture, [this](engine::MenuItemImage* sender) { menuSoundCallback(sender); });
    item->setName("soundItem");
    item->setPosition(position);
    return item;
}

// The members hold weak references, so the layer's tree is what keeps the button and the
// particles. A second call makes them point at the newer button, and menuSoundCallback then
// ignores presses of the older one.
void Music::addSoundButton(engine::Vec2 position, engine::Node* layer) {
    if (!layer) return;
    engine::MenuItemImage* item = makeSoundItem(musicOn_ ? kSoundOnPicture : kSoundOffPicture, position);
    soundItem_ = item;
    engine::Menu* menu = engine::Menu::create();
    menu->setName("soundMenu");
    menu->addItem(item);
    // With the menu at the layer's origin, the item's position inside the menu and the particles'
    // position inside the layer mean the same spot.
    menu->setPosition(0, 0);
    soundMenu_ = menu;
    engine::ParticleSystem* particles = engine::ParticleSystem::create(kSoundParticles);
    particles->setPosition(position);
    soundParticles_ = particles;
    // The particles draw over the button.
    layer->addChild(particles, 3);
    layer->addChild(menu, 2);
}

void Music::menuSoundCallback(engine::Node* sender) {
    if (sender && sender == soundItem_.get()) toggleSound();
}

// The stored setting, musicOn_ and the engine volume change together here and must stay in step.
// It also works with no button on screen: the weak references then give null, and the particle and
// picture steps are skipped.
void Music::toggleSound() {
    engine::ParticleSystem* particles = soundParticles_.get();
    const char* picture = nullptr;
    if (musicOn_) {
        setting::soundState.set(false);
        musicOn_ = false;
        audio().setBackgroundMusicVolume(0.0f);
        picture = kSoundOffPicture;
        if (particles) particles->stopSystem();
    } else {
        if (particles) particles->resetSystem();
        setting::soundState.set(true);
        musicOn_ = true;
        audio().setBackgroundMusicVolume(1.0f);
        picture = kSoundOnPicture;
    }
    // The shrink to 0.8 and back, 0.4 seconds in all, has to run on the returned item, since the
    // old one has just left the menu.
    if (engine::MenuItemImage* item = replaceSoundItem(picture)) {
        item->runAction(engine::sequence(
            {engine::easeCubicInOut(engine::scaleTo(0.2, 0.8f)), engine::easeCubicInOut(engine::scaleTo(0.2, 1.0f))}));
    }
}

engine::MenuItemImage* Music::replaceSoundItem(const std::string& picture) {
    engine::MenuItemImage* old = soundItem_.get();
    engine::Menu* menu = soundMenu_.get();
    // With no button this returns null; with a button that is no longer in its menu it returns
    // that button, its picture unchanged.
    if (!old || !menu || old->parent() != menu) return old;
    engine::MenuItemImage* item = makeSoundItem(picture, old->position());
    // The enabled state and, below, the z order are carried over from the old button, as a newly
    // made item knows neither.
    item->setEnabled(old->isEnabled());
    menu->addItem(item, old->localZ());
    // The old button may be the one whose call-back is running; it keeps itself alive until it returns.
    old->removeFromParent(true);
    // Without this step menuSoundCallback would not recognise the new button as the sender, and it
    // could not be pressed a second time.
    soundItem_ = item;
    return item;
}

void Music::hideSoundBtn() {
    engine::Menu* menu = soundMenu_.get();
    if (!menu) return;
    menu->setVisible(false);
    menu->setEnabled(false);
    if (engine::ParticleSystem* particles = soundParticles_.get()) particles->resetSystem();
}

void Music::showSoundBtn() {
    engine::Menu* menu = soundMenu_.get();
    if (!menu) return;
    menu->setVisible(true);
    menu->setEnabled(true);
    if (engine::ParticleSystem* particles = soundParticles_.get()) particles->stopSystem();
}
