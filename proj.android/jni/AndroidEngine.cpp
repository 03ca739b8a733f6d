// Engine start-up, the renderer in the host's GL context, and the life-cycle hooks.
#include "proj.android/jni/AndroidEngine.hpp"

#include <memory>

#include "engine/audio/AudioEngine.hpp"
#include "engine/net/TlsTrust.hpp"
#include "engine/render/GlContext.hpp"
#include "engine/render/GlRenderer.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"
#include "proj.android/jni/AccelerometerFeed.hpp"
#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/JavaAudioBackend.hpp"
#include "proj.android/jni/Platform.hpp"

#include "shell/AppDelegate.hpp"

namespace android_host {
namespace {

struct AndroidEngine {
    bool started = false;
    bool foreground = true;
    int flushHook = 0;
    std::unique_ptr<engine::GlContext> context;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::unique_ptr<AppDelegate> app;
};

AndroidEngine& state() {
    static AndroidEngine s;
    return s;
}

std::string resolveName(const std::string& name) { return engine::FileUtils::instance().fullPath(name); }

// HTTPS verifies against the device's own authorities: the updatable store (Android 14 on), else
// the system's. libcurl cannot look them up in the folder itself (their file names are hashes of
// an older OpenSSL), so they go to it as one bundle. Without either, libcurl's default stands.
void useSystemCertificates() {
    for (const char* folder : {"/apex/com.android.conscrypt/cacerts", "/system/etc/security/cacerts"}) {
        std::string pem = engine::readCertificateFolder(folder);
        if (pem.empty()) continue;
        androidLog(LogLevel::Info, "net: trusting the authorities of %s", folder);
        engine::setTrustedCertificates(std::move(pem));
        return;
    }
    androidLog(LogLevel::Warn, "net: no system certificate store found; HTTPS uses libcurl's default");
}

void setUpServices() {
    useSystemCertificates();
    engine::Settings::instance().openInWritableFolder();
    state().flushHook = engine::Director::instance().addFrameEndHook([] { engine::Settings::instance().flush(); });
    engine::TextureCache::instance().setResolver(resolveName);
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.setResolver(resolveName);
    // The Java glue's MediaPlayer and SoundPool play it.
    audio.setBackend(std::make_unique<JavaAudioBackend>());
    engine::Director::instance().setFramesPerSecond(30);
}

// Drops the renderer of a lost context and makes one in the context now current, if any.
void attachRenderer(int width, int height) {
    AndroidEngine& s = state();
    engine::Director::instance().setRenderer(nullptr);
    s.renderer.reset();
    s.context.reset();  // forgets every GL object of the old context
    std::string error;
    s.context = engine::GlContext::adoptCurrent(&error);
    if (!s.context) {
        androidLog(LogLevel::Warn, "engine: no GL context (%s); running without a renderer", error.c_str());
        return;
    }
    s.renderer = std::make_unique<engine::GlRenderer>(width, height);
    engine::Director::instance().setRenderer(s.renderer.get());
}

void launchGame() {
    AndroidEngine& s = state();
    s.app = std::make_unique<AppDelegate>();
    s.app->initGLContextAttrs();
    if (!s.app->applicationDidFinishLaunching()) androidLog(LogLevel::Error, "engine: the game did not launch");
}

}  // namespace

void setEnginePaths(const std::string& assetRoot, const std::string& writablePath) {
    engine::FileUtils& files = engine::FileUtils::instance();
    if (!assetRoot.empty()) files.setAssetRoot(assetRoot);
    if (!writablePath.empty() && !files.setWritablePath(writablePath))
        androidLog(LogLevel::Error, "engine: the writable folder %s cannot be used", writablePath.c_str());
}

void setPackageAssets(JNIEnv* env, jobject assetManager) {
    if (std::unique_ptr<engine::AssetSource> source = packageAssets(env, assetManager)) {
        engine::FileUtils::instance().setAssetSource(std::move(source));
        androidLog(LogLevel::Info, "engine: assets are read from the application package");
    }
}

void surfaceCreated(int width, int height) {
    AndroidEngine& s = state();
    if (width > 0 && height > 0)
        engine::Director::instance().setViewSize({static_cast<float>(width), static_cast<float>(height)});
    if (s.started) {
        androidLog(LogLevel::Info, "engine: GL context made again; rebuilding the renderer");
        attachRenderer(width, height);
        return;
    }
    s.started = true;
    setUpServices();
    attachRenderer(width, height);
    launchGame();
}

void surfaceChanged(int width, int height) {
    if (width <= 0 || height <= 0) {
        androidLog(LogLevel::Warn, "engine: surface size %dx%d ignored", width, height);
        return;
    }
    engine::Director::instance().setViewSize({static_cast<float>(width), static_cast<float>(height)});
    AndroidEngine& s = state();
    if (s.context) s.context->resize(width, height);
    if (s.renderer) s.renderer->setViewport(width, height);
}

void drawFrame() {
    feedAccelerometer(accelerometerPort(), state().foreground);
    engine::Director::instance().step();
}

void enterBackground() {
    state().foreground = false;
    feedAccelerometer(accelerometerPort(), false);
    if (state().app) state().app->applicationDidEnterBackground();
    engine::Director::instance().pause();
    // The process may be killed while in the background.
    if (state().started) engine::Settings::instance().flush();
}

void enterForeground() {
    state().foreground = true;
    engine::Director::instance().resume();
    if (state().app) state().app->applicationWillEnterForeground();
}

bool engineStarted() { return state().started; }

}  // namespace android_host
