// The application package's assets through the platform's asset manager (AAssetManager), as the
// engine's AssetSource. Built for Android; the desktop build compiles it against Debian's copy of
// the platform headers but cannot link it (there is no libandroid).
//
// Asset names are the package's own paths under assets/ ("scenes/wakeUp.csb"). A folder cannot be
// opened as an asset, so "is a file" is "opens". The Java AssetManager must outlive every use of
// the native one: a global reference to it is kept for the life of the process.
#include <android/asset_manager.h>
#include <android/asset_manager_jni.h>

#include <string>

#include "proj.android/jni/AndroidLog.hpp"
#include "proj.android/jni/Platform.hpp"

namespace android_host {
namespace {

class PackageAssetSource : public engine::AssetSource {
public:
    explicit PackageAssetSource(AAssetManager* manager) : manager_(manager) {}

    bool isFile(const std::string& path) const override {
        AAsset* asset = AAssetManager_open(manager_, path.c_str(), AASSET_MODE_UNKNOWN);
        if (!asset) return false;
        AAsset_close(asset);
        return true;
    }

    std::optional<std::string> read(const std::string& path, std::size_t maxBytes, std::string* error) const override {
        AAsset* asset = AAssetManager_open(manager_, path.c_str(), AASSET_MODE_BUFFER);
        if (!asset) return fail(error, "no such asset");
        off64_t length = AAsset_getLength64(asset);
        if (length < 0 || static_cast<std::uint64_t>(length) > maxBytes) {
            AAsset_close(asset);
            return fail(error, "larger than " + std::to_string(maxBytes) + " bytes");
        }
        std::string bytes(static_cast<std::size_t>(length), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            int n = AAsset_read(asset, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        AAsset_close(asset);
        if (done != bytes.size()) return fail(error, "read stopped after " + std::to_string(done) + " bytes");
        return bytes;
    }

private:
    static std::optional<std::string> fail(std::string* error, std::string reason) {
        if (error) *error = std::move(reason);
        return std::nullopt;
    }

    AAssetManager* manager_;
};

}  // namespace

std::unique_ptr<engine::AssetSource> packageAssets(JNIEnv* env, jobject assetManager) {
    if (!env || !assetManager) return nullptr;
    // The Java object behind the native manager; never released, as the source lives as long as
    // the process (a second hand-over keeps the first reference too: it is the same object).
    jobject kept = env->NewGlobalRef(assetManager);
    AAssetManager* manager = kept ? AAssetManager_fromJava(env, kept) : nullptr;
    if (!manager) {
        androidLog(LogLevel::Error, "assets: the asset manager cannot be used; assets stay on disk");
        return nullptr;
    }
    return std::make_unique<PackageAssetSource>(manager);
}

}  // namespace android_host
