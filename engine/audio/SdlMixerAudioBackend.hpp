// The desktop backend on SDL2_mixer: music streamed with Mix_LoadMUS, effects as chunks decoded
// once per path and played on mixer channels, grown as more effects overlap.
// Design notes:
// - The mixer reports a finished channel on its audio thread. That callback only raises a flag;
//   the main thread collects the flags before every effect operation and only then forgets the
//   id and frees the channel, so a stale id never reaches a channel that plays something newer.
// - Pan uses Mix_SetPanning, gain (times the effects volume) uses Mix_Volume per channel.
// - Pitch is ignored: SDL2_mixer has no playback-rate control, and the game's sounds are spoken
//   names where a shifted pitch adds nothing.
// - Only one instance may be open at a time (the mixer is process-wide).
// Main thread only.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioBackend.hpp"

namespace engine {

class SdlMixerAudioBackend final : public AudioBackend {
public:
    // Starts SDL audio and opens the mixer at 44.1 kHz stereo. Null when no device opens, with the
    // reason in `reason` (when given).
    static std::unique_ptr<AudioBackend> open(std::string* reason = nullptr);
    ~SdlMixerAudioBackend() override;

    SdlMixerAudioBackend(const SdlMixerAudioBackend&) = delete;
    SdlMixerAudioBackend& operator=(const SdlMixerAudioBackend&) = delete;

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    bool isMusicPlaying() const override;

    void playEffect(unsigned id, const std::string& path, const EffectParams& params) override;
    void pauseEffect(unsigned id) override;
    void resumeEffect(unsigned id) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float volume) override;

    // True while the effect is on a channel (playing or paused); false once it ended or stopped.
    bool isEffectActive(unsigned id);
    int channelCount() const { return static_cast<int>(owner_.size()); }

private:
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;

    SdlMixerAudioBackend();
    Mix_Chunk* chunk(const std::string& path);
    void loadFailed(const std::string& path, const char* what);
    int freeChannel();
    void collectFinished();
    int channelOf(unsigned id);
    void freeMusic();

    Mix_Music* music_ = nullptr;
    std::unordered_map<std::string, ChunkPtr> chunks_;
    std::unordered_set<std::string> failed_;
    std::vector<unsigned> owner_;  // the effect id on each channel; 0 = free
    std::vector<float> gain_;      // each channel's own gain, before the effects volume
    std::unordered_map<unsigned, int> channels_;
    float effectsVolume_ = 1.0f;
};

// The SDL2_mixer backend when a device opens, else the silent one with a `warn` ("audio device").
std::unique_ptr<AudioBackend> openBestAudioBackend();

}  // namespace engine
