// The audio backend's calls, one Java call each.
#include "proj.android/jni/JavaAudioBackend.hpp"

#include "proj.android/jni/JavaGlue.hpp"

namespace android_host {
namespace {

// Effect ids count up from 1 and stay far below 2^31 in any real session.
int javaId(unsigned id) { return static_cast<int>(id & 0x7FFFFFFFu); }

}  // namespace

// The braced values become JavaArg objects, so their order and C++ types must match the signature
// of kPlayMusic, a string and then a boolean. The path argument keeps only a pointer to the
// caller's string, which outlives the call.
void JavaAudioBackend::playMusic(const std::string& path, bool loop) {
    JniHelper::callStatic(glue::kPlayMusic, {path, loop});
}
void JavaAudioBackend::stopMusic() { JniHelper::callStatic(glue::kStopMusic); }
void JavaAudioBackend::pauseMusic() { JniHelper::callStatic(glue::kPauseMusic); }
void JavaAudioBackend::resumeMusic() { JniHelper::callStatic(glue::kResumeMusic); }
// Needs a float overload of JavaArg to match the F in the signature; the value is handed on
// unclamped.
void JavaAudioBackend::setMusicVolume(float volume) { JniHelper::callStatic(glue::kSetMusicVolume, {volume}); }
bool JavaAudioBackend::isMusicPlaying() const {
    // An empty result means the call failed or threw, and it reads as music that is not playing.
    return JniHelper::callStaticBoolean(glue::kIsMusicPlaying).value_or(false);
}

void JavaAudioBackend::playEffect(unsigned id, const std::string& path, const engine::EffectParams& params) {
    // Follows the order I, String, Z, F, F, F of kPlayEffect. Pitch, pan and gain are all floats,
    // so swapping them would still compile and run.
    JniHelper::callStatic(glue::kPlayEffect, {javaId(id), path, params.loop, params.pitch, params.pan, params.gain});
}
// Uses the same masking as playEffect, so Java sees the id it was first given.
void JavaAudioBackend::pauseEffect(unsigned id) { JniHelper::callStatic(glue::kPauseEffect, {javaId(id)}); }
void JavaAudioBackend::resumeEffect(unsigned id) { JniHelper::callStatic(glue::kResumeEffect, {javaId(id)}); }
void JavaAudioBackend::stopEffect(unsigned id) { JniHelper::callStatic(glue::kStopEffect, {javaId(id)}); }
void JavaAudioBackend::stopAllEffects() { JniHelper::callStatic(glue::kStopAllEffects); }
void JavaAudioBackend::pauseAllEffects() { JniHelper::callStatic(glue::kPauseAllEffects); }
void JavaAudioBackend::resumeAllEffects() { JniHelper::callStatic(glue::kResumeAllEffects); }
void JavaAudioBackend::setEffectsVolume(float volume) { JniHelper::callStatic(glue::kSetEffectsVolume, {volume}); }

}  // namespace android_host
