// Sound on Android: the engine's audio backend handing every call to the Java glue's TessalySound
// (MediaPlayer for the music, SoundPool for the effects). The facade resolved the names already:
// a relative path is a file of the package's assets/, an absolute one a file on disk. Whether the
// music still plays is asked of Java, which knows when a track ended. Main (GL) thread only.
#pragma once

#include "engine/audio/AudioBackend.hpp"

namespace android_host {

class JavaAudioBackend : public engine::AudioBackend {
public:
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

    void playEffect(unsigned id, const std::string& path, const engine::EffectParams& params) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;
};

}  // namespace android_host
