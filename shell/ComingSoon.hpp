// ComingSoon: the stand-in for a level whose class is not in this build yet. It says so on screen
// (a "coming soon" sign over the map's water), traces a `warn` ("level",
// the class name) so a playthrough that reaches it fails loudly, and returns to the level map after
// kStaySeconds. Not a game scene: a plain layer with no touch handling of its own. Main thread only.
#pragma once

#include "engine/scene/Scene.hpp"

class ComingSoon : public engine::Layer {
public:
    static constexpr const char* kClassName = "ComingSoon";
    static constexpr double kStaySeconds = 2.5;

    // The scene standing in for level 1 … 10.
    static engine::Scene* createScene(int level);
    static ComingSoon* create(int level);

    explicit ComingSoon(int level) : level_(level) {}
    bool init() override;
    void onEnterTransitionDidFinish() override;
    int level() const { return level_; }

private:
    int level_ = 0;
};
