// The scene preview: loading, reloading on change, the animation and the listing.
#include "proj.linux/ScenePreview.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/base/Trace.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/timeline/SceneData.hpp"
#include "engine/timeline/SceneFile.hpp"
#include "engine/timeline/Timeline.hpp"

namespace host {
namespace {

// wrap() counts only the text; keepLastGood() puts two spaces before each piece, so a full line
// comes to 38 columns and stays under the overlay's 40.
constexpr std::size_t kProblemColumns = 36;  // the overlay shows 40 a line

// A picture by its asset name: the file's path without the asset folder.
std::string pictureName(const engine::Texture* texture) {
    const std::string& root = engine::FileUtils::instance().assetRoot();
    const std::string& name = texture->name();
    // rfind with position 0 matches only at the start, so it is a prefix test: with root
    // "assets/", "assets/ui/a.png" becomes "ui/a.png". A name from outside the root is listed
    // whole.
    return !root.empty() && name.rfind(root, 0) == 0 ? name.substr(root.size()) : name;
}

// One node's line in the listing, such as "hero sprite ui/a.png (hidden)". A sprite without a
// texture is listed as plain "sprite"; a node that is neither a sprite nor a particle system gets
// just its name.
std::string describe(const engine::Node* node) {
    std::string out = node->name().empty() ? "(unnamed)" : node->name();
    if (const auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        out += sprite->texture() ? " sprite " + pictureName(sprite->texture()) : " sprite";
    else if (dynamic_cast<const engine::ParticleSystem*>(node))
        out += " particles";
    if (!node->isVisible()) out += " (hidden)";
    return out;
}

// Words on lines of at most `columns` characters (a longer word gets a line of its own).
std::vector<std::string> wrap(const std::string& text, std::size_t columns) {
    std::vector<std::string> lines(1);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The 1 is the joining space: with 5 columns, "aa bb cc" gives "aa bb" (2 + 1 + 2 fits)
        // and then "cc". An empty line takes any word, which is how an overlong one gets through
        // uncut.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > columns) lines.emplace_back();
        lines.back() += (lines.back().empty() ? "" : " ") + word;
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

// Walks parent first, then children in order, adding to the caller's `out` and `count`, so the
// caller must start them empty and at zero. Each level indents two more spaces.
void listTree(const engine::Node* node, int depth, std::vector<std::string>& out, std::size_t& count) {
    ++count;
    out.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + describe(node));
    for (const auto& child : node->children()) listTree(child.get(), depth + 1, out, count);
}

}  // namespace

std::string checkPreviewFile(const std::string& path) {
    std::error_code ec;
    // The folder test comes first because Linux lets a folder be opened for reading, so the open
    // below need not fail on one. The contents are not parsed here: a broken scene file passes and
    // is reported by load().
    if (std::filesystem::is_directory(path, ec)) return "cannot read the scene file " + path + ": it is a folder";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the scene file " + path + ": " + std::strerror(errno);
    return {};
}

ScenePreview::ScenePreview(std::string path, std::string animation, std::FILE* listing)
    : path_(std::move(path)),
      file_(path_),
      stem_(file_.stem().string()),
      animation_(std::move(animation)),
      listing_(listing) {}

// The resolver is global state that start() replaced, so it is reset here along with taking the
// shown tree out of its parent.
ScenePreview::~ScenePreview() {
    if (top_) top_->removeFromParent(true);
    engine::setSceneFileResolver({});
}

// The resolver has to be in place before load(), which looks files up by name. It keeps its own
// copy of the path, so it does not depend on this object's lifetime.
bool ScenePreview::start() {
    // The previewed file by its path; every other file (instances) from the asset folder.
    engine::setSceneFileResolver([path = path_](const std::string& name) {
        return name == path ? path : engine::FileUtils::instance().fullPath(name);
    });
    scene_ = engine::Scene::create("ScenePreview");
    engine::Director::instance().runWithScene(scene_.get());
    // Stamped before loading: a save that lands between the two leaves a stamp that differs from
    // seen_, and the next poll reads the file again.
    seen_ = stamp();
    return load();
}

void ScenePreview::poll(engine::Micros now) {
    if (now < nextPoll_) return;
    // Counted from `now`, not from the previous due time, so a long pause brings one check and not
    // a burst of late ones. nextPoll_ starts at 0, so the first call checks at once.
    nextPoll_ = now + engine::kMicrosPerSecond;
    reloadIfChanged();
    // Comes after the reload, so the timed picture is asked for with the new tree in place. Whole
    // seconds name it: 2.5 s gives "-2s". Time 0 gets none.
    if (onShot_ && shotEverySecond_ && now > 0)
        onShot_(stem_ + "-" + std::to_string(now / engine::kMicrosPerSecond) + "s");
}

// Either query failing gives no stamp at all, which reloadIfChanged() takes as the file being
// gone; a half-filled stamp would look like a change.
std::optional<ScenePreview::Stamp> ScenePreview::stamp() const {
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(file_, ec);
    if (ec) return std::nullopt;
    s.size = std::filesystem::file_size(file_, ec);
    if (ec) return std::nullopt;
    return s;
}

bool ScenePreview::reloadIfChanged() {
    std::optional<Stamp> now = stamp();
    if (!now) {
        // saidGone_ keeps this to one line per absence, not one per poll; it is cleared once the
        // file can be stamped again.
        if (!saidGone_)
            engine::logf("scene preview: %s is gone; showing what was loaded until it is back", path_.c_str());
        saidGone_ = true;
        return false;
    }
    saidGone_ = false;
    // seen_ is left alone while the file is gone, so a file that comes back with the same time and
    // size is not reloaded. With no stamp from start(), the first one found counts as a change.
    if (seen_ && *now == *seen_) return false;
    // Remembered before the load is tried, so a broken version is parsed and logged once and then
    // left until the file changes again.
    seen_ = now;
    if (!load()) return false;
    if (onShot_) onShot_(stem_ + "-load" + std::to_string(loads_));
    return true;
}

// Reads the file again, with the files it instantiates; the parser's own log line says what is
// wrong with a file that cannot be used.
bool ScenePreview::load() {
    engine::clearSceneFileCache();
    std::string prefix = "scene file " + path_ + ": ", reason;
    engine::Trace& trace = engine::Trace::instance();
    // The observer is there only to pick the parser's message out of the log while sceneFileData()
    // runs; the last matching line wins. It refers to locals of this function, so it must be
    // removed before any return.
    int observer = trace.addObserver([&](const engine::TraceEvent& e) {
        if (e.ev != "log") return;
        std::string text = e["text"].asString();
        if (text.rfind(prefix, 0) == 0) reason = text.substr(prefix.size());
    });
    engine::scenefile::SceneFileDataPtr data = engine::scenefile::sceneFileData(path_);
    trace.removeObserver(observer);
    if (!data->loaded) {
        keepLastGood(reason.empty() ? "it cannot be read" : reason);
        return false;
    }
    show(engine::loadSceneFile(path_), data->hasSize);
    // Counted before list(), which prints the number: the first good load is "load 1". Failed
    // loads do not count, so keepLastGood() can name the load still shown.
    ++loads_;
    broken_ = false;
    play();
    list(*data);
    for (const std::string& line : lines_) std::fprintf(listing_, "%s\n", line.c_str());
    std::fflush(listing_);
    return true;
}

// root_ is always the file's own root, which play() and list() work on; top_ is what the scene
// holds and what has to be removed next time. They differ only when there is no layout size and a
// holder is put in between.
void ScenePreview::show(engine::Node* tree, bool layout) {
    if (top_) top_->removeFromParent(true);  // stops the old tree's timeline
    root_ = tree;
    top_ = tree;
    if (!layout) {
        // A part drawn around its origin: held at the middle of the screen.
        engine::Size design = engine::Director::instance().designSize();
        top_ = engine::Node::create();
        top_->setPosition(design.width / 2, design.height / 2);
        top_->addChild(tree);
    }
    scene_->addChild(top_.get());
}

void ScenePreview::play() {
    if (animation_.empty()) return;
    engine::Timeline* timeline = engine::Timeline::load(path_);
    // A missing animation is only logged: the tree stays up without it and the load still counts
    // as good.
    if (!timeline->hasAnimation(animation_)) {
        engine::logf("scene preview: %s has no animation \"%s\" (see the list of its animations)", path_.c_str(),
                     animation_.c_str());
        return;
    }
    root_->runAction(timeline);
    timeline->play(animation_, true);
}

void ScenePreview::list(const engine::scenefile::SceneFileData& data) {
    std::vector<std::string> tree;
    std::size_t count = 0;
    // Walked before the header is built because the node count goes into its second line. Depth 2
    // indents the root four spaces, level with the animation names.
    listTree(root_.get(), 2, tree, count);
    lines_ = {"scene preview: " + path_,
              "load " + std::to_string(loads_) + ": " + std::to_string(count) + " nodes, " +
                  std::to_string(data.animations.size()) + " animations, " + std::to_string(data.fps) + " fps",
              "  animations:"};
    for (const auto& a : data.animations) {
        std::string line = "    " + a.name + " " + std::to_string(a.start) + "-" + std::to_string(a.end);
        if (a.name == animation_) line += " (playing, looped)";
        lines_.push_back(line);
    }
    if (data.animations.empty()) lines_.emplace_back("    (none)");
    lines_.emplace_back("  nodes:");
    lines_.insert(lines_.end(), tree.begin(), tree.end());
    // The second line is the "load N" line again, so there are no problem lines to replace.
    problemLines_ = 0;
}

// Replaces only the lines after the title, leaving the last good animations and nodes listed
// below.
void ScenePreview::keepLastGood(const std::string& reason) {
    broken_ = true;
    std::string kept = root_ ? "keeping load " + std::to_string(loads_) : "nothing to show until it loads";
    engine::logf("scene preview: %s cannot be used (%s); %s", path_.c_str(), reason.c_str(), kept.c_str());
    // Before the first good load there is no listing, so an empty second line is put in for the
    // erase below to take.
    if (lines_.size() < 2) lines_ = {"scene preview: " + path_, ""};
    // After a good load problemLines_ is 0 and the one "load N" line goes. After a failure whose
    // reason wrapped to two pieces it is 3, the BROKEN line and both pieces, so repeated failures
    // do not pile up.
    lines_.erase(lines_.begin() + 1,
                 lines_.begin() + 1 + static_cast<std::ptrdiff_t>(std::max<std::size_t>(problemLines_, 1)));
    std::vector<std::string> problem = {"BROKEN, " + kept + ":"};
    for (const std::string& part : wrap(reason, kProblemColumns)) problem.push_back("  " + part);
    lines_.insert(lines_.begin() + 1, problem.begin(), problem.end());
    problemLines_ = problem.size();
}

}  // namespace host
