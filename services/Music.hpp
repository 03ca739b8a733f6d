// Music: the sound object of every scene. Background music (looping, muted by volume), one-shot and
// looping effects, and the on-screen sound toggle with its small particle emitter.
//
// Every scene is a Music through loadAd, and Animations keeps one more as a member; so Music is a
// plain class, not an engine object: the scene's single engine::Ref base stays unambiguous (the
// bridge's member-function selectors rely on that). The toggle mutes the music only; effects always
// play. The button's call-back refers to this object, so the button belongs to the layer that is
// this object (every scene adds it to itself). Main thread only.
#pragma once

#include <string>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/input/Menu.hpp"
#include "engine/particles/ParticleSystem.hpp"

class Music {
public:
    static constexpr const char* kSoundOnPicture = "soundOn.png";
    static constexpr const char* kSoundOffPicture = "soundOff.png";
    static constexpr const char* kSoundParticles = "particles/tinySound.plist";

    Music();

    void playbackGroundMusic(const std::string& file);
    void stopbackGroundMusic();
    void setbackGroundMusicVolume(float volume);
    bool isBackGroundMusicPlaying() const;

    unsigned playEffect(const std::string& file, bool loop = false);
    void playEffectWithDelay(const std::string& file, float delay, engine::Node* layer);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void stopAllEffect();

    void addSoundButton(float x, float y, engine::Node* layer);
    void addSoundButton(engine::Vec2 position, engine::Node* layer);
    void menuSoundCallback(engine::Node* sender);
    void toggleSound();
    void hideSoundBtn();
    void showSoundBtn();

    bool isMusicOn() const { return musicOn_; }
    engine::MenuItemImage* soundItem() const { return soundItem_.get(); }
    engine::Menu* soundMenu() const { return soundMenu_.get(); }
    engine::ParticleSystem* soundParticles() const { return soundParticles_.get(); }

private:
    // The engine's image button keeps its pictures for good, so a new picture is a new button in
    // the same place, with the same name and call-back.
    engine::MenuItemImage* replaceSoundItem(const std::string& picture);
    engine::MenuItemImage* makeSoundItem(const std::string& picture, engine::Vec2 position);

    bool musicOn_ = false;
    bool effectsOn_ = false;  // kept as the store says; no operation consults it
    engine::WeakRef<engine::MenuItemImage> soundItem_;
    engine::WeakRef<engine::Menu> soundMenu_;
    engine::WeakRef<engine::ParticleSystem> soundParticles_;
};
