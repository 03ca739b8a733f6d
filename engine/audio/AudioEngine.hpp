// The audio facade the game calls: background music and sound effects by asset name.
// It resolves names to files, hands out effect ids, writes the `music*` / `effect*` trace events
// and forwards to the current backend (silent by default; SDL2_mixer on a desktop with a device),
// so the trace is the same whichever backend plays. A name that resolves to nothing is a `warn`
// (once per name) and a silent play: it is still traced and still gets an id.
// Main thread only, like every backend.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/audio/AudioBackend.hpp"

namespace engine {

class AudioEngine {
public:
    // Maps an asset name to a file path; an empty result means "no such sound".
    using Resolver = std::function<std::string(const std::string& name)>;

    static AudioEngine& instance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void setBackgroundMusicVolume(float volume);  // clamped to 0..1
    float backgroundMusicVolume() const { return musicVolume_; }
    bool isBackgroundMusicPlaying() const;

    // Returns a non-zero id, unique for the life of the process. Pitch may be ignored by the backend.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float volume);  // clamped to 0..1
    float effectsVolume() const { return effectsVolume_; }

    void setResolver(Resolver resolver);
    // Null installs the silent backend. The new backend gets the current volumes.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Back to the start state (silent backend, identity resolver, full volumes, nothing warned
    // about). Also what the app calls before SDL shuts down. Ids keep counting, so they stay unique.
    void reset();

private:
    AudioEngine();
    // The resolved path, or empty after a (once per name) warning.
    std::string resolve(const std::string& name);

    std::unique_ptr<AudioBackend> backend_;
    Resolver resolver_;
    std::unordered_set<std::string> warned_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned lastId_ = 0;
};

}  // namespace engine
