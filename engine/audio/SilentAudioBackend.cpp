// The silent backend's music state.
#include "engine/audio/SilentAudioBackend.hpp"

namespace engine {

void SilentAudioBackend::playMusic(const std::string&, bool) {
    musicOn_ = true;
    musicPaused_ = false;
}

void SilentAudioBackend::stopMusic() {
    musicOn_ = false;
    musicPaused_ = false;
}

// Pausing with no music on leaves the flag false, so after each of these calls musicPaused_
// implies musicOn_.
void SilentAudioBackend::pauseMusic() { musicPaused_ = musicOn_; }

void SilentAudioBackend::resumeMusic() { musicPaused_ = false; }

}  // namespace engine
