// The bar progress display and its action.
#include "engine/scene/ProgressBar.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/Action.hpp"

namespace engine {

// Draws the left part of a sprite's picture in proportion to a percentage, and supplies an action
// that moves the percentage over time. The action writes through setPercentage(), and draw() reads
// the stored value on the next visit.
ProgressBar* ProgressBar::create(const std::string& pictureName) {
    auto* bar = make<ProgressBar>();
    bar->setPicture(pictureName);
    return bar;
}

// The clamp keeps the fraction in draw() within 0 to 1, even if an action overshoots.
void ProgressBar::setPercentage(float percent) { percent_ = std::clamp(percent, 0.0f, 100.0f); }

void ProgressBar::draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) {
    Texture* tex = texture();
    if (!tex || opacity <= 0.0f || percent_ <= 0.0f) return;
    float f = percent_ / 100.0f;
    Size full = contentSize();
    auto a = static_cast<std::uint8_t>(std::lround(opacity * 255.0f));
    Color4B c{static_cast<std::uint8_t>(color.r * a / 255), static_cast<std::uint8_t>(color.g * a / 255),
              static_cast<std::uint8_t>(color.b * a / 255), a};
    const Rect& r = textureRect();
    float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    // Texture width and quad width shrink by the same fraction, so the picture is cut off, not
    // squeezed: a 200 wide bar at 25 percent draws 50.
    Rect uv{r.minX() / w, r.minY() / h, r.size.width * f / w, r.size.height / h};
    RenderCommand& cmd = queue.addQuad(tex, blendMode(), programState());
    setQuad(cmd, world, Rect{0, 0, full.width * f, full.height}, uv, c);
}

namespace {
class ProgressTo final : public IntervalAction {
public:
    ProgressTo(Micros d, float from, float to) : IntervalAction(d), from_(from), to_(to) {}
    void update(float t) override {
        // From 20 to 80, t = 0.5 sets 50. A target of another type is left alone.
        if (auto* bar = dynamic_cast<ProgressBar*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
    }

private:
    float from_, to_;
};
}  // namespace

IntervalAction* progressFromTo(double seconds, float fromPercent, float toPercent) {
    return make<ProgressTo>(secondsToMicros(std::max(0.0, seconds)), fromPercent, toPercent);
}

}  // namespace engine
