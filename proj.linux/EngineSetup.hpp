// Engine wiring for the desktop host, done once before the game launches and undone at the end:
//  - files: the asset root (--assets, default the source tree's assets/ or one beside the binary)
//    and the writable folder (--data, default $XDG_DATA_HOME/tessaly or ~/.local/share/tessaly);
//  - the settings store: "settings.json" in the writable folder, flushed at every frame end;
//  - name resolution for textures and sounds through the file utilities;
//  - audio: SDL2_mixer in a window (silent, with a `warn`, when no device opens); headless runs are
//    silent unless SDL_AUDIODRIVER names a driver (then SDL2_mixer on that driver), since a machine
//    with no sound device would otherwise put a `warn` into every headless trace;
//  - the display driver: 30 frames a second, the view size;
//  - the promotion server address (--promo-url) for the game.
// Main thread only.
#pragma once

#include <string>

#include "proj.linux/Options.hpp"

namespace host {

struct EngineSetupResult {
    std::string assetDir;
    std::string writableDir;
    std::string audio;  // which backend plays
};

class EngineSetup {
public:
    EngineSetup() = default;
    ~EngineSetup();
    EngineSetup(const EngineSetup&) = delete;
    EngineSetup& operator=(const EngineSetup&) = delete;

    // False (and `error`) when a folder cannot be used.
    bool init(const Options& options, bool window, std::string* error);
    // Flushes the settings, silences audio; safe to call twice.
    void shutdown();
    const EngineSetupResult& result() const { return result_; }

private:
    void setUpAudio(bool window);
    bool active_ = false;
    int flushHook_ = 0;
    EngineSetupResult result_;
};

// The default asset folder: TESSALY_SOURCE_DIR/assets when it exists, else assets/ beside the
// binary or one folder up.
std::string defaultAssetDir();
// Where proj.linux/scripts and levels/ live (the source tree, or beside the binary).
std::string defaultSourceRoot();

}  // namespace host
