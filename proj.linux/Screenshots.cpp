// Screenshot requests from the trace (`scene_ready`) and from scripts, written as PNG files.
#include "proj.linux/Screenshots.hpp"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/Settled.hpp"

namespace host {

// Turns a free-form name into a single file name: sequence 3 and "Main Menu" give
// "003-Main_Menu.png". Slashes become "_" too, so a name cannot lead into another folder. Numbers
// above 999 simply get wider.
std::string screenshotFileName(std::size_t sequence, const std::string& name) {
    std::string clean;
    for (char c : name) {
        // The cast is needed: isalnum is undefined for negative values, which bytes of non-ASCII
        // text can be where char is signed.
        bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        clean += keep ? c : '_';
    }
    if (clean.empty()) clean = "shot";
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%03zu-", sequence);
    return prefix + clean + ".png";
}

bool prepareScreenshotFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // is_directory() sets ec itself, so the second !ec keeps its own error from being overwritten
    // with "not a directory".
    if (!ec && !std::filesystem::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
    // An existing folder passes create_directories() even when it is read-only. Adding a file to a
    // folder takes both write and search permission.
    if (!ec && ::access(folder.c_str(), W_OK | X_OK) != 0) ec = std::error_code(errno, std::generic_category());
    if (!ec) return true;
    if (error) *error = "cannot write screenshots into the folder " + folder + ": " + ec.message();
    return false;
}

Screenshots::Screenshots(std::string folder, Grabber grabber)
    : folder_(std::move(folder)), grabber_(std::move(grabber)) {
    // Without a folder nothing is observed, so no scene is ever waited for.
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) std::fprintf(stderr, "screenshots: cannot create %s: %s\n", folder_.c_str(), ec.message().c_str());
    observer_ = engine::Trace::instance().addObserver([this](const engine::TraceEvent& e) {
        if (e.ev != "scene_ready" && e.ev != "scene") return;
        // A scene still waiting is asked for now, settled or not, since its turn is over once
        // another event arrives.
        if (!settling_.empty()) request(settling_);  // the next scene comes before this one settled
        settling_.clear();
        if (e.ev == "scene_ready") {
            settling_ = e["name"].asString();
            readyAt_ = engine::Director::instance().time();
        }
    });
}

Screenshots::~Screenshots() {
    if (observer_) engine::Trace::instance().removeObserver(observer_);
}

// Only queues the name; the picture is taken by the next afterFrame(), so several requests in one
// frame share one image.
void Screenshots::request(const std::string& name) {
    if (enabled()) pending_.push_back(name);
}

void Screenshots::afterFrame() {
    if (!settling_.empty() &&
        (whatUnsettles() == Unsettled::None || engine::Director::instance().time() >= readyAt_ + kSettlePatience)) {
        request(settling_);
        settling_.clear();
    }
    if (pending_.empty()) return;
    std::vector<std::string> names;
    // Emptied before the grab, so names are dropped, not retried, when there is no image; the
    // message for that is printed once.
    names.swap(pending_);
    std::optional<engine::Image> image = grabber_ ? grabber_() : std::nullopt;
    if (!image || image->empty()) {
        if (!saidNoPixels_) std::fprintf(stderr, "screenshots: no rendered frame to save (no renderer)\n");
        saidNoPixels_ = true;
        return;
    }
    for (const std::string& name : names) {
        // The number is used up even if the write fails, so file numbers can have gaps while
        // written_ and files_ count only files that were written.
        std::string path = folder_ + "/" + screenshotFileName(++sequence_, name);
        std::string error;
        if (!engine::writePngFile(path, *image, &error, engine::PngWrite::Quick)) {
            std::fprintf(stderr, "screenshots: cannot write %s: %s\n", path.c_str(), error.c_str());
            continue;
        }
        ++written_;
        files_.push_back(path);
    }
}

}  // namespace host
