// Engine wiring: files, settings, resolvers, audio, frame rate and the game's host settings.
#include "proj.linux/EngineSetup.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "bridge/GameConfig.hpp"
#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"

#include "engine/audio/AudioEngine.hpp"
#include "engine/audio/SdlMixerAudioBackend.hpp"
#include "engine/audio/SilentAudioBackend.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"

namespace host {
namespace {

namespace fs = std::filesystem;

#ifndef TESSALY_SOURCE_DIR
#define TESSALY_SOURCE_DIR ""
#endif

std::string binaryDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// The first candidate folder that holds `marker`.
std::string firstWith(const std::string& marker, std::initializer_list<std::string> roots) {
    std::error_code ec;
    for (const std::string& r : roots)
        if (!r.empty() && fs::exists(fs::path(r) / marker, ec)) return r;
    return {};
}

// The title's picture file: every build of the game's assets has it, and a folder without it is
// not the game's asset folder (the run would go on with a `warn` for every picture).
constexpr const char* kAssetMarker = "scenes/mainMenu.csb";

std::string checkAssetFolder(const std::string& dir, bool given) {
    std::string head = given ? "--assets: " : "";
    std::string hint = given ? "" : " (use --assets DIR)";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return head + "the asset folder " + dir + " does not exist" + hint;
    if (!fs::is_regular_file(fs::path(dir) / kAssetMarker, ec))
        return head + dir + " is not the game's asset folder (it has no " + kAssetMarker + ")" + hint;
    return {};
}

// Said here, with the reason, so that the file layer does not report a fallback the run never takes.
std::string checkDataFolder(const std::string& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) return "--data: " + dir + " is a file, not a folder";
    fs::create_directories(dir, ec);
    if (ec) return "--data: cannot create the data folder " + dir + ": " + ec.message();
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return "--data: cannot write into the data folder " + dir + ": " + std::strerror(errno);
    return {};
}

std::string resolveName(const std::string& name) { return engine::FileUtils::instance().fullPath(name); }

}  // namespace

std::string defaultSourceRoot() {
    std::string bin = binaryDir();
    std::string found = firstWith("proj.linux", {TESSALY_SOURCE_DIR, bin, bin + "/.."});
    return found.empty() ? std::string(TESSALY_SOURCE_DIR) : found;
}

std::string defaultAssetDir() {
    std::string bin = binaryDir();
    std::string root = firstWith("assets", {TESSALY_SOURCE_DIR, bin, bin + "/.."});
    return root.empty() ? std::string("assets") : root + "/assets";
}

EngineSetup::~EngineSetup() { shutdown(); }

bool EngineSetup::init(const Options& options, bool window, std::string* error) {
    result_.assetDir = options.assetDir.empty() ? defaultAssetDir() : options.assetDir;
    std::string problem = checkAssetFolder(result_.assetDir, !options.assetDir.empty());
    if (problem.empty() && !options.dataDir.empty()) problem = checkDataFolder(options.dataDir);
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    active_ = true;
    engine::FileUtils& files = engine::FileUtils::instance();
    files.setAssetRoot(result_.assetDir);
    if (!options.dataDir.empty() && !files.setWritablePath(options.dataDir)) {
        if (error) *error = "--data: the data folder " + options.dataDir + " cannot be used";
        return false;
    }
    result_.writableDir = files.writablePath();
    engine::Settings::instance().open(result_.writableDir + engine::Settings::kFileName);
    flushHook_ = engine::Director::instance().addFrameEndHook([] { engine::Settings::instance().flush(); });
    engine::TextureCache::instance().setResolver(resolveName);
    setUpAudio(window);
    engine::Director& director = engine::Director::instance();
    director.setFramesPerSecond(30);
    director.setViewSize({960, 640});
    if (options.promoUrl) setPromotionBaseUrl(*options.promoUrl);
    if (options.privacyUrl) setPrivacyPolicyUrl(*options.privacyUrl);
    // Host replies (from the simulated host or a script) reach the message bridge on the main thread.
    setHostMessageHandler(handleHostMessageText);
    return true;
}

void EngineSetup::setUpAudio(bool window) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.setResolver(resolveName);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (window || (driver && *driver)) {
        audio.setBackend(engine::openBestAudioBackend());
        result_.audio = "SDL2_mixer (or silent, when no device opened)";
    } else {
        audio.setBackend(std::make_unique<engine::SilentAudioBackend>());
        result_.audio = "silent";
    }
}

void EngineSetup::shutdown() {
    if (!active_) return;
    active_ = false;
    engine::Director::instance().removeFrameEndHook(flushHook_);
    setHostMessageHandler(nullptr);
    engine::HttpClient::destroyShared();  // the worker stops before the queue and the trace go
    engine::Settings::instance().flush();
    engine::AudioEngine::instance().reset();
}

}  // namespace host
