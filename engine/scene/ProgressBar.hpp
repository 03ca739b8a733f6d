// A bar-type progress display: shows its picture filled from the left up to the percentage.
#pragma once

#include "engine/scene/Sprite.hpp"

namespace engine {

class ProgressBar : public Sprite {
public:
    static ProgressBar* create(const std::string& pictureName);
    void setPercentage(float percent);
    float percentage() const { return percent_; }
    void draw(RenderQueue& queue, const Affine& world, float opacity, Color3B color) override;

private:
    float percent_ = 0;
};

// Changes a progress bar's percentage over time.
class IntervalAction;
IntervalAction* progressFromTo(double seconds, float fromPercent, float toPercent);

}  // namespace engine
