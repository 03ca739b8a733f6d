// The audio facade: name resolution, ids, clamping and the trace; the sound itself is the backend's.
#include "engine/audio/AudioEngine.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/audio/SilentAudioBackend.hpp"
#include "engine/base/Trace.hpp"

namespace engine {
namespace {

// NaN counts as the low end: a broken computation should mute, not blast.
float clampUnit(float v, float low = 0.0f) {
    if (!(v >= low)) return low;
    return v > 1.0f ? 1.0f : v;
}

// The shortest decimal that reads back as the float, so 0.3f is traced as 0.3, not 0.300000012.
double traceNumber(float v) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text - 1, v);
    if (ec != std::errc()) return v;
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::string identity(const std::string& name) { return name; }

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()), resolver_(identity) {}

std::string AudioEngine::resolve(const std::string& name) {
    std::string path = resolver_(name);
    if (path.empty() && warned_.insert(name).second) warn("sound", name);
    return path;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    Trace::instance().emit("music", {{"file", file}, {"loop", loop}});
    std::string path = resolve(file);
    // The game asked for other music: even when it cannot be found, the old one must not go on.
    if (path.empty())
        backend_->stopMusic();
    else
        backend_->playMusic(path, loop);
}

void AudioEngine::stopBackgroundMusic() {
    Trace::instance().emit("music_stop", {});
    backend_->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() { backend_->pauseMusic(); }

void AudioEngine::resumeBackgroundMusic() { backend_->resumeMusic(); }

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampUnit(volume);
    Trace::instance().emit("music_volume", {{"volume", traceNumber(musicVolume_)}});
    backend_->setMusicVolume(musicVolume_);
}

bool AudioEngine::isBackgroundMusicPlaying() const { return backend_->isMusicPlaying(); }

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (++lastId_ == 0) lastId_ = 1;
    const unsigned id = lastId_;
    Trace::instance().emit("effect", {{"file", file}, {"loop", loop}, {"id", static_cast<std::int64_t>(id)}});
    std::string path = resolve(file);
    if (path.empty()) return id;
    EffectParams params;
    params.loop = loop;
    params.pitch = std::isfinite(pitch) && pitch > 0.0f ? pitch : 1.0f;
    params.pan = std::isnan(pan) ? 0.0f : clampUnit(pan, -1.0f);
    params.gain = clampUnit(gain);
    backend_->playEffect(id, path, params);
    return id;
}

void AudioEngine::pauseEffect(unsigned id) { backend_->pauseEffect(id); }

void AudioEngine::resumeEffect(unsigned id) { backend_->resumeEffect(id); }

void AudioEngine::stopEffect(unsigned id) {
    Trace::instance().emit("effect_stop", {{"id", static_cast<std::int64_t>(id)}});
    backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
    Trace::instance().emit("effect_stop_all", {});
    backend_->stopAllEffects();
}

void AudioEngine::pauseAllEffects() { backend_->pauseAllEffects(); }

void AudioEngine::resumeAllEffects() { backend_->resumeAllEffects(); }

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampUnit(volume);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::setResolver(Resolver resolver) {
    resolver_ = resolver ? std::move(resolver) : Resolver(identity);
    // A new lookup may find what the old one missed, or miss something new: warn afresh.
    warned_.clear();
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    backend_->setMusicVolume(musicVolume_);
    backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::reset() {
    setResolver(nullptr);
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    setBackend(nullptr);
}

}  // namespace engine
