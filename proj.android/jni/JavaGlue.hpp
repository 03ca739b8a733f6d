// Every Java method of the engine's Java glue (proj.android/app/src/main/java) that native code
// calls, in one place: the JVM test checks each against the glue's sources and calls each on its
// own recording stand-ins, so a renamed or re-typed method is caught off the device.
//
// The glue's classes are looked up while the library loads (JniHelper::preloadClasses).
#pragma once

#include "proj.android/jni/JniHelper.hpp"

namespace android_host::glue {

inline constexpr const char* kSoundClass = "com/quorvelstudio/Tessaly/TessalySound";
inline constexpr const char* kLinksClass = "com/quorvelstudio/Tessaly/TessalyLinks";

// Sound (TessalySound): music by path, effects by the engine's id. A path is inside the package's
// assets/ when relative, a file on disk when absolute.
inline constexpr JavaMethod kPlayMusic{kSoundClass, "playMusic", "(Ljava/lang/String;Z)V"};
inline constexpr JavaMethod kStopMusic{kSoundClass, "stopMusic", "()V"};
inline constexpr JavaMethod kPauseMusic{kSoundClass, "pauseMusic", "()V"};
inline constexpr JavaMethod kResumeMusic{kSoundClass, "resumeMusic", "()V"};
inline constexpr JavaMethod kSetMusicVolume{kSoundClass, "setMusicVolume", "(F)V"};
inline constexpr JavaMethod kIsMusicPlaying{kSoundClass, "isMusicPlaying", "()Z"};
inline constexpr JavaMethod kPlayEffect{kSoundClass, "playEffect", "(ILjava/lang/String;ZFFF)V"};
inline constexpr JavaMethod kPauseEffect{kSoundClass, "pauseEffect", "(I)V"};
inline constexpr JavaMethod kResumeEffect{kSoundClass, "resumeEffect", "(I)V"};
inline constexpr JavaMethod kStopEffect{kSoundClass, "stopEffect", "(I)V"};
inline constexpr JavaMethod kStopAllEffects{kSoundClass, "stopAllEffects", "()V"};
inline constexpr JavaMethod kPauseAllEffects{kSoundClass, "pauseAllEffects", "()V"};
inline constexpr JavaMethod kResumeAllEffects{kSoundClass, "resumeAllEffects", "()V"};
inline constexpr JavaMethod kSetEffectsVolume{kSoundClass, "setEffectsVolume", "(F)V"};

// Links (TessalyLinks): starts the view intent for the address.
inline constexpr JavaMethod kOpenUrl{kLinksClass, "openUrl", "(Ljava/lang/String;)V"};

inline constexpr JavaMethod kAllMethods[] = {
    kPlayMusic,      kStopMusic,       kPauseMusic,       kResumeMusic,      kSetMusicVolume,
    kIsMusicPlaying, kPlayEffect,      kPauseEffect,      kResumeEffect,     kStopEffect,
    kStopAllEffects, kPauseAllEffects, kResumeAllEffects, kSetEffectsVolume, kOpenUrl,
};

inline constexpr const char* kAllClasses[] = {kSoundClass, kLinksClass};

}  // namespace android_host::glue
