// The developer overlay: key state, frame timing and the quads it draws over the frame.
#include "proj.linux/DevOverlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "proj.linux/BitmapFont.hpp"
#include "proj.linux/HostOverlay.hpp"
#include "proj.linux/NodePick.hpp"
#include "proj.linux/ScenePreview.hpp"
#include "proj.linux/Screenshots.hpp"

#include "engine/render/GlRenderer.hpp"

namespace host {
namespace {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;

// Keeps key state and two rings of frame times, and turns them into quads queued over the finished
// frame. The host calls beginFrame() before the frame's steps and endFrame() after its drawing;
// both write the same ring slot, and only endFrame() moves to the next. While the overlay is
// shown, endFrame() rebuilds the whole queue: each build function measures its text, lays a panel
// and then draws on it, so later quads cover earlier ones. Everything ends up as white-texture
// quads from rect() and line(), or as glyphs from the font.
constexpr float kMargin = 8, kPad = 6;
constexpr int kMaxQueuedSteps = 8;
// Also the length of kPickColors, which buildPicks() indexes by pick, and the number of rows
// buildPreview() leaves free below itself.
constexpr std::size_t kMaxPicks = 6;
constexpr std::size_t kMaxPreviewColumns = 40;
constexpr float kGraphHeight = 48, kGraphMs = 100.0f;  // the graph's top is 100 ms (three frames)
constexpr Color4B kText{255, 255, 255, 255};
constexpr Color4B kDim{180, 180, 180, 255};
constexpr Color4B kWarn{255, 190, 60, 255};
constexpr Color4B kPanel{0, 0, 0, 175};  // premultiplied: black at 69 %
// Outline colours of the picked nodes, front-most first.
constexpr std::array<Color4B, kMaxPicks> kPickColors = {Color4B{255, 80, 80, 255},   Color4B{80, 220, 120, 255},
                                                        Color4B{90, 160, 255, 255},  Color4B{255, 220, 70, 255},
                                                        Color4B{230, 110, 255, 255}, Color4B{80, 230, 230, 255}};

float toMs(std::chrono::steady_clock::duration d) { return std::chrono::duration<float, std::milli>(d).count(); }

}  // namespace

// Pause, Step and Fast do nothing while the overlay is hidden, so a game can't stand still with
// nothing on screen to say why. The screenshot keys work either way.
void DevControls::press(DevKey key) {
    switch (key) {
        case DevKey::ToggleOverlay:
            shown_ = !shown_;
            if (!shown_) paused_ = fast_ = false, steps_ = 0;  // hidden, the game plays as usual
            break;
        case DevKey::Pause:
            // Either way the queued steps go, so steps asked for in one pause never run in a later
            // one.
            if (shown_) paused_ = !paused_, steps_ = 0;
            break;
        case DevKey::Step:
            if (!shown_) break;
            // The first press only pauses. Three presses on a running game pause it and queue two
            // steps, which the next takeFrameSteps() returns together. The cap bounds how many
            // steps one shown frame can run.
            if (!paused_)
                paused_ = true;
            else
                steps_ = std::min(steps_ + 1, kMaxQueuedSteps);
            break;
        case DevKey::Fast:
            if (shown_) fast_ = !fast_;
            break;
        case DevKey::Screenshot:
            // The larger request wins, so a plain screenshot asked for in the same frame doesn't
            // cancel one with the overlay.
            shot_ = std::max(shot_, 1);
            break;
        case DevKey::ScreenshotWithOverlay:
            shot_ = 2;
            break;
    }
}

// Taking the steps clears them, so a paused game gets its queued steps once and then 0. The queue
// isn't looked at while running, where the answer is 4 or 1.
int DevControls::takeFrameSteps() {
    if (!paused_) return fast_ ? 4 : 1;
    int n = steps_;
    steps_ = 0;
    return n;
}

int DevControls::takeShot() {
    int s = shot_;
    shot_ = 0;
    // With the overlay hidden there is nothing to add, so a request for 2 becomes a plain 1.
    return s == 2 && !shown_ ? 1 : s;
}

DevOverlay::DevOverlay(std::string shotFolder)
    : shotFolder_(std::move(shotFolder)), font_(std::make_unique<BitmapFont>()) {
    white_ = engine::RefPtr<engine::Texture>(new engine::Texture("(overlay white)", 1, 1, {255, 255, 255, 255}, false));
    // Drops the reference held since creation, leaving white_ as the owner.
    white_->release();
}

// Defined here because the header only declares BitmapFont, and unique_ptr needs the complete type
// to delete it.
DevOverlay::~DevOverlay() = default;

// Must see the previous pointerDown_ to notice a new press, so the fields are stored last.
// Releasing the button keeps the trail, which stays drawn until the next press.
void DevOverlay::setPointer(Vec2 design, bool down) {
    if (down && !pointerDown_) trailLength_ = 0;  // a new gesture
    if (down) {
        // The distance is |dx| + |dy| from the last kept point: a move of (1, 1) gives 2 and is
        // skipped, (2, 1) gives 3 and is kept. A resting finger therefore doesn't fill the trail.
        bool moved =
            trailLength_ == 0 ||
            std::fabs(trail_[trailLength_ - 1].x - design.x) + std::fabs(trail_[trailLength_ - 1].y - design.y) >= 3;
        if (moved && trailLength_ == trail_.size()) {  // the oldest point goes
            std::copy(trail_.begin() + 1, trail_.end(), trail_.begin());
            --trailLength_;
        }
        if (moved) trail_[trailLength_++] = design;
    }
    pointer_ = design;
    pointerDown_ = down;
}

void DevOverlay::beginFrame() {
    Clock::time_point now = Clock::now();
    // The very first frame has no predecessor and records 0.
    intervalMs_[sample_] = started_ ? toMs(now - frameStart_) : 0;
    frameStart_ = now;
    started_ = true;
}

void DevOverlay::endFrame() {
    // Measured before screenshots and the overlay, so their cost stays out of this frame's work
    // time, though it does show in the next interval.
    workMs_[sample_] = toMs(Clock::now() - frameStart_);
    sample_ = (sample_ + 1) % kSamples;
    samples_ = std::min(samples_ + 1, kSamples);
    // Taken even when hidden, so a request never waits for a later frame. The plain shot is
    // grabbed before the overlay is rendered and the other one after it; takeShot() returns 2 only
    // while shown, so the early return can't lose it.
    int shot = controls_.takeShot();
    if (shot == 1) saveShot(false);
    if (!controls_.shown()) return;
    build();
    if (engine::GlRenderer* renderer = engine::GlRenderer::active()) renderer->render(queue_);
    if (shot == 2) saveShot(true);
}

void DevOverlay::build() {
    queue_.clear();
    // buildStatus() lowers y past its own panel, and buildGraph() hangs from the value left there.
    float y = engine::Director::instance().designSize().height - kMargin;
    buildStatus(y);
    buildGraph(y);
    buildPicks();
    buildTouch();
    buildPreview();
}

// Three lines at the top left: the keys, the timing, the scene and the clock.
void DevOverlay::buildStatus(float& y) {
    float fps = 0, interval = 0, work = 0;
    std::size_t n = std::min<std::size_t>(samples_, 30);  // about the last second
    for (std::size_t i = 1; i <= n; ++i) {
        // sample_ is the slot to be written next, so i = 1 is the newest sample. Adding kSamples
        // first keeps the unsigned subtraction from wrapping below zero: sample_ 0 and i 1 give
        // slot 119.
        std::size_t at = (sample_ + kSamples - i) % kSamples;
        interval += intervalMs_[at];
        work += workMs_[at];
    }
    if (n > 0) interval /= static_cast<float>(n), work /= static_cast<float>(n);
    // Stays 0 when the only sample is the first frame's 0 ms, which avoids a division by zero.
    if (interval > 0) fps = 1000.0f / interval;
    engine::FrameStats stats;
    if (engine::GlRenderer* r = engine::GlRenderer::active()) stats = r->lastFrameStats();
    engine::Director& d = engine::Director::instance();
    engine::Scene* scene = d.runningScene();
    char timing[128], where[160];
    std::snprintf(timing, sizeof timing, "%.1f fps  %.1f ms a frame, %.1f ms work  %d draws %d quads", fps, interval,
                  work, stats.drawCalls, stats.quads);
    std::snprintf(where, sizeof where, "%.60s  %.3f s  frame %llu", scene ? scene->className().c_str() : "(no scene)",
                  engine::microsToSeconds(d.time()), static_cast<unsigned long long>(d.frame()));
    const char* keys = "F1 hide  P pause  N step  F x4  F12 shot  Shift+F12 with overlay";
    const char* mode = controls_.paused() ? (controls_.fast() ? "PAUSED (x4)" : "PAUSED")
                       : controls_.fast() ? "x4"
                                          : "";
    // The panel fits the widest line; the third one counts the mode and its two-glyph gap even
    // when the mode is empty.
    float width = std::max({BitmapFont::width(keys), BitmapFont::width(timing),
                            BitmapFont::width(where) + BitmapFont::width(mode) + 2 * kGlyphWidth});
    panel({kMargin, y - 3 * kLineHeight - 2 * kPad, width + 2 * kPad, 3 * kLineHeight + 2 * kPad});
    float x = kMargin + kPad;
    y -= kPad;
    text(keys, {x, y}, kDim);
    text(timing, {x, y - kLineHeight}, kText);
    float w = text(where, {x, y - 2 * kLineHeight}, kText);
    text(mode, {x + w + 2 * kGlyphWidth, y - 2 * kLineHeight}, kWarn);
    y -= 3 * kLineHeight + kPad + 4;
}

// The frame intervals of the last four seconds, oldest on the left, with a line at one 30 fps frame.
void DevOverlay::buildGraph(float top) {
    float width = 2.0f * kSamples;
    float label = BitmapFont::width("33 ms") + kPad;
    Rect area{kMargin, top - kGraphHeight - 2 * kPad, width + label + 2 * kPad, kGraphHeight + 2 * kPad};
    panel(area);
    float x0 = area.minX() + kPad, y0 = area.minY() + kPad;
    for (std::size_t i = 0; i < samples_; ++i) {
        // Starts at the oldest sample held. With 30 samples in slots 0 to 29, sample_ is 30 and i
        // = 0 gives slot 0, drawn 90 bars from the left, so a part-filled graph grows from the
        // right edge.
        std::size_t at = (sample_ + kSamples - samples_ + i) % kSamples;
        float ms = intervalMs_[at];
        float h = std::clamp(ms / kGraphMs, 0.0f, 1.0f) * kGraphHeight;
        // At 30 fps one frame takes 33.3 ms and two take 66.7 ms, so green means on time, amber
        // one frame missed and red more.
        Color4B c = ms <= 40 ? Color4B{80, 220, 120, 255} : ms <= 70 ? kWarn : Color4B{255, 80, 80, 255};
        rect({x0 + static_cast<float>(kSamples - samples_ + i) * 2, y0, 2, std::max(h, 1.0f)}, c);
    }
    float frameLine = y0 + (1000.0f / 30.0f) / kGraphMs * kGraphHeight;
    rect({x0, frameLine, width, 1}, kDim);
    text("33 ms", {x0 + width + kPad, frameLine + kLineHeight / 2}, kDim);
}

// Outlines of the nodes under the mouse and, at the bottom left, their paths and boxes.
void DevOverlay::buildPicks() {
    std::vector<PickedNode> picks = nodesAt(engine::Director::instance().runningScene(), pointer_, kMaxPicks);
    char buf[160];
    std::snprintf(buf, sizeof buf, "mouse %.0f, %.0f  %zu node%s under it", pointer_.x, pointer_.y, picks.size(),
                  picks.size() == 1 ? "" : "s");
    float lines = static_cast<float>(picks.size() + 1);
    float width = BitmapFont::width(buf);
    if (!picks.empty()) width = std::max(width, kGlyphWidth * (2 + 40 + 21));  // swatch, label, box
    panel({kMargin, kMargin, width + 2 * kPad, lines * kLineHeight + 2 * kPad});
    float x = kMargin + kPad, y = kMargin + kPad + lines * kLineHeight;
    text(buf, {x, y}, kText);
    for (std::size_t i = 0; i < picks.size(); ++i) {
        const auto& c = picks[i].corners;
        Color4B color = kPickColors[i];
        // The corners are stored in strip order, so 0 and 3 are opposite each other; walking 0, 1,
        // 3, 2 goes round the outline without crossing it.
        for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 3}, std::pair{3, 2}, std::pair{2, 0}})
            line(c[static_cast<std::size_t>(a)], c[static_cast<std::size_t>(b)], 2, color);
        // A rotated node has no upright box of its own, so the listing shows the smallest upright
        // one around its four corners.
        float x0 = c[0].x, y0 = c[0].y, x1 = x0, y1 = y0;
        for (const Vec2& q : c)
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        y -= kLineHeight;
        rect({x, y - kLineHeight + 3, kGlyphWidth - 2, kLineHeight - 6}, color);
        std::snprintf(buf, sizeof buf, "%-40.40s %4.0f,%-4.0f %4.0fx%.0f", picks[i].label.c_str(), x0, y0, x1 - x0,
                      y1 - y0);
        text(buf, {x + 2 * kGlyphWidth, y}, kText);
    }
}

// The finger: a cross where it is while down, and the trail of the last gesture.
void DevOverlay::buildTouch() {
    Color4B trail = pointerDown_ ? Color4B{255, 255, 255, 255} : Color4B{150, 150, 150, 150};
    for (std::size_t i = 1; i < trailLength_; ++i) line(trail_[i - 1], trail_[i], 2, trail);
    for (std::size_t i = 0; i < trailLength_; ++i) rect({trail_[i].x - 2, trail_[i].y - 2, 4, 4}, trail);
    if (!pointerDown_) return;
    Color4B c{255, 60, 200, 255};
    line({pointer_.x - 14, pointer_.y}, {pointer_.x + 14, pointer_.y}, 3, c);
    line({pointer_.x, pointer_.y - 14}, {pointer_.x, pointer_.y + 14}, 3, c);
}

// The scene preview's listing on the right: file, state, animations, nodes; as many lines as fit.
void DevOverlay::buildPreview() {
    if (!preview_) return;
    const std::vector<std::string>& lines = preview_->lines();
    // Repeats the heights used by the status and graph panels, so a change there must be made here
    // too. For a design height of 640 the graph ends at 502 and top is 494; bottom is 154, which
    // leaves 328 points, or 18 lines of 18.
    float top =
        engine::Director::instance().designSize().height - kMargin - 3 * kLineHeight - kGraphHeight - 4 * kPad - 12;
    float bottom = 2 * kMargin + static_cast<float>(kMaxPicks + 1) * kLineHeight + 2 * kPad;  // above the picks
    auto fit = static_cast<std::size_t>((top - bottom - 2 * kPad) / kLineHeight);
    std::size_t shown = std::min(lines.size(), fit);
    float width = kGlyphWidth * kMaxPreviewColumns;
    float left = engine::Director::instance().designSize().width - kMargin - width - 2 * kPad;
    panel({left, top - static_cast<float>(shown) * kLineHeight - 2 * kPad, width + 2 * kPad,
           static_cast<float>(shown) * kLineHeight + 2 * kPad});
    char buffer[kMaxPreviewColumns + 1];
    for (std::size_t i = 0; i < shown; ++i) {
        // When lines are left over, the last row that fits shows dots instead of its own text.
        bool cut = i + 1 == shown && shown < lines.size();
        // The buffer size cuts a long line at kMaxPreviewColumns characters, the width the panel
        // was made for.
        std::snprintf(buffer, sizeof buffer, "%s", cut ? "  ..." : lines[i].c_str());
        Color4B color = i == 0 ? kText : i <= preview_->problemLines() ? kWarn : kDim;
        text(buffer, {left + kPad, top - kPad - static_cast<float>(i) * kLineHeight}, color);
    }
}

void DevOverlay::panel(const Rect& r) { rect(r, kPanel); }

// The texture is one white pixel, so the vertex colour alone decides the result. It must be
// premultiplied to suit the blend mode.
void DevOverlay::rect(const Rect& r, Color4B color) {
    engine::RenderCommand& c = queue_.addQuad(white_.get(), engine::BlendMode::Premultiplied);
    engine::setQuad(c, engine::Affine::identity(), r, Rect{0, 0, 1, 1}, color);
}

// Widens the segment by half the thickness on both sides along its normal. From (0, 0) to (10, 0)
// at thickness 2 the normal is (0, 1), and the quad spans y from -1 to 1. A zero-length segment
// has no direction and draws nothing.
void DevOverlay::line(Vec2 a, Vec2 b, float thickness, Color4B color) {
    Vec2 d{b.x - a.x, b.y - a.y};
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0) return;
    Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
    engine::RenderCommand& c = queue_.addQuad(white_.get(), engine::BlendMode::Premultiplied);
    c.vertices[0] = {{a.x - n.x, a.y - n.y}, {0, 1}, color};
    c.vertices[1] = {{b.x - n.x, b.y - n.y}, {1, 1}, color};
    c.vertices[2] = {{a.x + n.x, a.y + n.y}, {0, 0}, color};
    c.vertices[3] = {{b.x + n.x, b.y + n.y}, {1, 0}, color};
}

float DevOverlay::text(const char* s, Vec2 topLeft, Color4B color) { return font_->draw(queue_, s, topLeft, color); }

void DevOverlay::saveShot(bool withOverlay) {
    std::optional<engine::Image> image = grabFrame();
    std::string problem;
    if (!image) {
        std::fprintf(stderr, "tessaly: screenshot: there is no drawn frame to save\n");
        return;
    }
    if (!prepareScreenshotFolder(shotFolder_, &problem)) {
        std::fprintf(stderr, "tessaly: screenshot: %s\n", problem.c_str());
        return;
    }
    char name[48];
    // Both kinds of screenshot share one counter, which moves only once there is a frame and a
    // folder: dev-001.png may be followed by dev-002-overlay.png.
    std::snprintf(name, sizeof name, "/dev-%03d%s.png", ++shotSequence_, withOverlay ? "-overlay" : "");
    std::string path = shotFolder_ + name;
    if (engine::writePngFile(path, *image, &problem))
        std::fprintf(stderr, "tessaly: screenshot saved to %s\n", path.c_str());
    else
        std::fprintf(stderr, "tessaly: screenshot: cannot write %s: %s\n", path.c_str(), problem.c_str());
}

}  // namespace host
