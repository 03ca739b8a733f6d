// The audio backend interface: what actually makes sound (or pretends to). The AudioEngine facade
// owns one backend, resolves asset names to paths, assigns effect ids and writes the trace; a
// backend only sees resolved file paths and ids it did not choose. Main thread only.
#pragma once

#include <string>

namespace engine {

// How one effect plays. Values arrive already clamped by the facade.
struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;  // playback-rate factor; a backend may ignore it
    float pan = 0.0f;    // -1 full left .. 0 centre .. 1 full right
    float gain = 1.0f;   // 0..1, multiplied by the effects volume
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    // True from a play until the music ends or is stopped; false while paused.
    virtual bool isMusicPlaying() const = 0;

    // `id` is non-zero and never reused; ids of effects that ended or never started are ignored.
    virtual void playEffect(unsigned id, const std::string& path, const EffectParams& params) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;
};

}  // namespace engine
