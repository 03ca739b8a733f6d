// SDL2_mixer backend: device start-up and shut-down, music, the chunk cache and the channel books.
#include "engine/audio/SdlMixerAudioBackend.hpp"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cassert>
#include <cmath>

#include "engine/audio/SilentAudioBackend.hpp"
#include "engine/base/Trace.hpp"

namespace engine {
namespace {

// Starting count; freeChannel() doubles it on demand, 16 to 32 to 64 and so on, and kMaxChannels
// stops the growth because finishedChannels is a fixed array.
constexpr int kInitialChannels = 16;
constexpr int kMaxChannels = 256;

// Written by the mixer's audio thread, read and cleared by the main thread.
std::array<std::atomic<bool>, kMaxChannels> finishedChannels;
// Set by open() and cleared by the destructor, so the process-wide mixer has one owner at a time.
bool mixerOpen = false;

// Touches nothing but the atomic flag: the books belong to the main thread, and a mixer callback
// must not call back into SDL2_mixer.
void onChannelFinished(int channel) {
    if (channel >= 0 && channel < kMaxChannels)
        finishedChannels[static_cast<std::size_t>(channel)].store(true, std::memory_order_release);
}

// Maps 0..1 to the mixer's 0..128, so 0.5 gives 64. The lower clamp matters because a negative
// volume makes the mixer report the level instead of setting it.
int mixVolume(float unit) {
    long v = std::lround(unit * MIX_MAX_VOLUME);
    return v < 0 ? 0 : v > MIX_MAX_VOLUME ? MIX_MAX_VOLUME : static_cast<int>(v);
}

Uint8 panLevel(float level) { return static_cast<Uint8>(std::lround(255.0f * level)); }

std::unique_ptr<AudioBackend> fail(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return nullptr;
}

}  // namespace

std::unique_ptr<AudioBackend> SdlMixerAudioBackend::open(std::string* reason) {
    if (mixerOpen) return fail(reason, "the mixer is already open");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(reason, SDL_GetError());
    // A missing decoder is not fatal: the device still opens and other formats play.
    if ((Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0)
        logf("audio: no MP3 decoder (%s); only WAV sounds will play", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // The text is copied first, since the shutdown calls below may overwrite SDL's error
        // buffer.
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason, why);
    }
    mixerOpen = true;
    // Flags left by an earlier instance would otherwise free channels this one has just filled.
    for (auto& flag : finishedChannels) flag.store(false);
    Mix_ChannelFinished(onChannelFinished);
    return std::unique_ptr<AudioBackend>(new SdlMixerAudioBackend());
}

SdlMixerAudioBackend::SdlMixerAudioBackend() {
    int count = Mix_AllocateChannels(kInitialChannels);
    // Sized by what the mixer granted, not by what was asked; index and channel number are the
    // same from here on.
    owner_.assign(static_cast<std::size_t>(count), 0);
    gain_.assign(owner_.size(), 1.0f);
}

SdlMixerAudioBackend::~SdlMixerAudioBackend() {
    // Channels and music must stop before their data is freed.
    Mix_HaltChannel(-1);
    freeMusic();
    // Cleared by hand because members are destroyed only after this body, when the mixer would
    // already be closed.
    chunks_.clear();
    Mix_ChannelFinished(nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen = false;
}

// Reports each path once. For effects the entry in failed_ also stops further load attempts;
// playMusic() tries the file again each time.
void SdlMixerAudioBackend::loadFailed(const std::string& path, const char* what) {
    if (!failed_.insert(path).second) return;
    logf("audio: cannot load %s \"%s\": %s", what, path.c_str(), Mix_GetError());
    warn("sound", path);
}

void SdlMixerAudioBackend::freeMusic() {
    if (!music_) return;
    Mix_HaltMusic();
    Mix_FreeMusic(music_);
    music_ = nullptr;
}

void SdlMixerAudioBackend::playMusic(const std::string& path, bool loop) {
    // The old music goes before the new file is tried, so a failed load leaves silence and a null
    // music_.
    freeMusic();
    music_ = Mix_LoadMUS(path.c_str());
    if (!music_) {
        loadFailed(path, "music");
        return;
    }
    // Here 1 means play once, while Mix_PlayChannel counts extra repeats and takes 0 for the same
    // thing.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0)
        logf("audio: cannot play music \"%s\": %s", path.c_str(), Mix_GetError());
}

void SdlMixerAudioBackend::stopMusic() { freeMusic(); }

void SdlMixerAudioBackend::pauseMusic() { Mix_PauseMusic(); }

void SdlMixerAudioBackend::resumeMusic() { Mix_ResumeMusic(); }

void SdlMixerAudioBackend::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }

// The mixer still counts paused music as playing, hence the second test.
bool SdlMixerAudioBackend::isMusicPlaying() const { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

// The cache keeps ownership and drops nothing before the destructor, so a channel may go on using
// the returned pointer.
Mix_Chunk* SdlMixerAudioBackend::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
    if (failed_.contains(path)) return nullptr;
    ChunkPtr loaded(Mix_LoadWAV(path.c_str()));
    if (!loaded) {
        loadFailed(path, "effect");
        return nullptr;
    }
    return chunks_.emplace(path, std::move(loaded)).first->second.get();
}

// A channel is free only once its last effect's end has been collected, never merely because the
// mixer says it is idle: the end flag of an old effect must not be taken for the new one's.
int SdlMixerAudioBackend::freeChannel() {
    for (std::size_t c = 0; c < owner_.size(); ++c)
        if (owner_[c] == 0) return static_cast<int>(c);
    int have = channelCount();
    if (have >= kMaxChannels) return -1;
    int want = have * 2 < kMaxChannels ? have * 2 : kMaxChannels;
    int got = Mix_AllocateChannels(want);
    if (got <= have) return -1;
    owner_.resize(static_cast<std::size_t>(got), 0);
    gain_.resize(owner_.size(), 1.0f);
    // The old count is the index of the first channel just added.
    return have;
}

void SdlMixerAudioBackend::collectFinished() {
    for (std::size_t c = 0; c < owner_.size(); ++c) {
        // Reading and clearing in one step keeps an end raised in between from being lost.
        if (!finishedChannels[c].exchange(false, std::memory_order_acq_rel)) continue;
        if (owner_[c] != 0) channels_.erase(owner_[c]);
        owner_[c] = 0;
    }
}

int SdlMixerAudioBackend::channelOf(unsigned id) {
    collectFinished();
    auto it = channels_.find(id);
    return it == channels_.end() ? -1 : it->second;
}

void SdlMixerAudioBackend::playEffect(unsigned id, const std::string& path, const EffectParams& params) {
    assert(id != 0 && !channels_.contains(id));
    collectFinished();
    // Loaded before a channel is sought, so a missing file never makes the mixer grow.
    Mix_Chunk* sound = chunk(path);
    if (!sound) return;
    int channel = freeChannel();
    if (channel < 0) {
        logf("audio: all %d channels busy; effect \"%s\" not played", channelCount(), path.c_str());
        return;
    }
    // With pan 0.5 the left level becomes 128 and the right stays 255.
    Mix_Volume(channel, mixVolume(params.gain * effectsVolume_));
    // Registered before the play so the first mixed buffer is already panned; the mixer drops it
    // again when the channel ends.
    Mix_SetPanning(channel, panLevel(params.pan > 0 ? 1 - params.pan : 1),
                   panLevel(params.pan < 0 ? 1 + params.pan : 1));
    if (Mix_PlayChannel(channel, sound, params.loop ? -1 : 0) < 0) {
        logf("audio: cannot play effect \"%s\": %s", path.c_str(), Mix_GetError());
        return;
    }
    const auto c = static_cast<std::size_t>(channel);
    // Booked only after a successful play. If a very short sound has already ended, its flag waits
    // for the next collectFinished(), which then frees the channel.
    owner_[c] = id;
    gain_[c] = params.gain;
    channels_[id] = channel;
}

void SdlMixerAudioBackend::pauseEffect(unsigned id) {
    if (int channel = channelOf(id); channel >= 0) Mix_Pause(channel);
}

void SdlMixerAudioBackend::resumeEffect(unsigned id) {
    if (int channel = channelOf(id); channel >= 0) Mix_Resume(channel);
}

void SdlMixerAudioBackend::stopEffect(unsigned id) {
    int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);  // raises the channel's end flag before it returns
    collectFinished();
}

void SdlMixerAudioBackend::stopAllEffects() {
    Mix_HaltChannel(-1);
    collectFinished();
}

void SdlMixerAudioBackend::pauseAllEffects() { Mix_Pause(-1); }

void SdlMixerAudioBackend::resumeAllEffects() { Mix_Resume(-1); }

void SdlMixerAudioBackend::setEffectsVolume(float volume) {
    effectsVolume_ = volume;
    collectFinished();
    // Each channel's own gain is kept: gain 0.5 at volume 0.4 gives 0.2, mixer level 26.
    for (const auto& [id, channel] : channels_)
        Mix_Volume(channel, mixVolume(gain_[static_cast<std::size_t>(channel)] * volume));
}

bool SdlMixerAudioBackend::isEffectActive(unsigned id) { return channelOf(id) >= 0; }

// While another mixer backend is still alive, open() refuses and the result is the silent one.
std::unique_ptr<AudioBackend> openBestAudioBackend() {
    std::string reason;
    if (auto backend = SdlMixerAudioBackend::open(&reason)) return backend;
    warn("audio device", reason);
    return std::make_unique<SilentAudioBackend>();
}

}  // namespace engine
