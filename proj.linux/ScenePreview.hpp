// The scene-file author's preview (--scene FILE.csb [--play ANIM]): shows one scene file
// (docs/scene-format.md) as the running scene, "ScenePreview", in place of the game; plays the
// named animation looping on the file's root; lists the file's nodes and animations (standard
// output at every load, and the developer overlay); and reloads when the file changes on disk.
//
// The file is named by its path; the other files it instantiates and its pictures are found in
// the asset folder as the game finds them. A file with a top-level `size` (a screen layout) is
// shown as it is placed; one without (a part laid out around its origin, like a character) is
// moved to the middle of the screen. Every second of the clock the host gives, the file's
// modification time and size are compared with the last seen; when they changed the file is read
// again (with the files it instantiates): a good version replaces the tree and plays the animation
// again, a broken one (unreadable, not JSON, not an object) keeps the last good tree and logs one
// line saying so, with the parser's reason. A file that is gone for a moment (an editor saving by
// rename) is waited for. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.hpp"
#include "engine/base/Time.hpp"

namespace engine {
class Node;
class Scene;
namespace scenefile {
struct SceneFileData;
}
}  // namespace engine

namespace host {

// The reason a --scene file cannot be previewed at all (empty when it can be read): checked at start.
std::string checkPreviewFile(const std::string& path);

class ScenePreview {
public:
    // The listing goes to `listing` (standard output, or standard error when the trace is there).
    ScenePreview(std::string path, std::string animation, std::FILE* listing);
    ~ScenePreview();
    ScenePreview(const ScenePreview&) = delete;
    ScenePreview& operator=(const ScenePreview&) = delete;

    // Makes the preview scene the running one and loads the file into it. False when the file did
    // not load (the scene then shows nothing until a good version is saved).
    bool start();
    // Checks the file once a second of `now` (any clock that only goes forward).
    void poll(engine::Micros now);
    // Checks the file now; true when a new good version was loaded.
    bool reloadIfChanged();

    // Called with a screenshot name after each reload ("<file>-load<N>") and, when `everySecond`,
    // at each poll ("<file>-<S>s"): the headless preview's pictures.
    void setShotHandler(std::function<void(const std::string&)> handler, bool everySecond) {
        onShot_ = std::move(handler);
        shotEverySecond_ = everySecond;
    }

    const std::string& path() const { return path_; }
    std::size_t loads() const { return loads_; }
    // The last version could not be used (the tree shown, if any, is an older one).
    bool broken() const { return broken_; }
    // The shown tree's root (null before the first good load).
    engine::Node* root() const { return root_.get(); }
    engine::Scene* scene() const { return scene_.get(); }
    // The listing: the file and its state, the animations, the node tree. While broken, the lines
    // after the first (problemLines() of them) say what is wrong.
    const std::vector<std::string>& lines() const { return lines_; }
    std::size_t problemLines() const { return problemLines_; }

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> stamp() const;
    bool load();
    void show(engine::Node* tree, bool layout);
    void play();
    void list(const engine::scenefile::SceneFileData& data);
    void keepLastGood(const std::string& reason);

    std::string path_;
    std::filesystem::path file_;
    std::string stem_;
    std::string animation_;
    std::FILE* listing_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<engine::Node> root_;
    engine::RefPtr<engine::Node> top_;  // what the scene holds: the root, or a holder that centres it
    std::optional<Stamp> seen_;
    engine::Micros nextPoll_ = 0;
    std::size_t loads_ = 0;
    bool broken_ = false;
    bool saidGone_ = false;
    std::vector<std::string> lines_;
    std::size_t problemLines_ = 0;
    std::function<void(const std::string&)> onShot_;
    bool shotEverySecond_ = false;
};

}  // namespace host
