// The silent backend: headless runs and tests. Plays nothing; remembers just enough (is music on,
// is it paused) for the facade's queries to answer as a real device would.
#pragma once

#include "engine/audio/AudioBackend.hpp"

namespace engine {

class SilentAudioBackend final : public AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float) override {}
    // Silent music has no length, so it plays until stopped, looping or not.
    bool isMusicPlaying() const override { return musicOn_ && !musicPaused_; }

    void playEffect(unsigned, const std::string&, const EffectParams&) override {}
    void pauseEffect(unsigned) override {}
    void resumeEffect(unsigned) override {}
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}

private:
    bool musicOn_ = false;
    bool musicPaused_ = false;
};

}  // namespace engine
