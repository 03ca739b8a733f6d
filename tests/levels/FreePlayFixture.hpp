// The fixture of the free-play level tests (make-up, dress-up): the level started and its panel in,
// taps on its category buttons, page buttons and grid slots where they show, and readers for what
// the grid and the targets show.
#pragma once

#include <string>
#include <vector>

#include "engine/storage/FileUtils.hpp"
#include "levels/TraceText.hpp"
#include "services/FreePlayLevel.hpp"
#include "tests/support/GameSceneFixture.hpp"

namespace freeplay {

// Seconds from the end of the entry transition until the panel is in (2 s wait, 1 s "inComing").
constexpr double kPanelInSeconds = 3.2;
// A category tap's "gridIn" slides the grid in for 0.5 s.
constexpr double kGridInSeconds = 0.6;
// From an item's tap to its landing (0.7 s), and a frame more.
constexpr double kLandingSeconds = 0.75;

inline std::string pictureOf(const engine::Sprite* sprite) {
    return sprite && sprite->texture() ? sprite->texture()->name() : "(none)";
}

}  // namespace freeplay

class FreePlayTest : public GameSceneTest {
protected:
    // Starts the level and waits until its panel is in.
    template <class Level>
    Level* startFreePlay() {
        start(Level::createScene());
        auto* level = runningLayer<Level>();
        EXPECT_NE(level, nullptr) << "expected the level's layer in its scene";
        level_ = level;
        run(freeplay::kPanelInSeconds);
        return level;
    }

    FreePlayLevel& level() const { return *level_; }
    ItemGrid& grid() const { return level_->itemGrid(); }

    void tapCategory(int c, bool settle = true) {
        tap(onScreen(grid().button(c)));
        if (settle) run(freeplay::kGridInSeconds);
    }
    void tapForward() { tap(onScreen(grid().pageForwardButton())); }
    void tapBack() { tap(onScreen(grid().pageBackButton())); }
    // The slot of the page shown.
    void tapSlot(int slot) {
        tap(onScreen(grid().small(grid().currentCategory(), grid().currentPage() * ItemGrid::kSlots + slot)));
    }

    // The items whose small pictures show, as "c_j".
    std::vector<std::string> visibleSmalls() const {
        std::vector<std::string> out;
        for (int c = 0; c < grid().categories(); ++c)
            for (int j = 0; j < ItemGrid::kPages * ItemGrid::kSlots; ++j)
                if (grid().small(c, j)->isVisible()) out.push_back(std::to_string(c) + "_" + std::to_string(j));
        return out;
    }
    static std::vector<std::string> pageOf(int category, int page) {
        std::vector<std::string> out;
        for (int s = 0; s < ItemGrid::kSlots; ++s)
            out.push_back(std::to_string(category) + "_" + std::to_string(page * ItemGrid::kSlots + s));
        return out;
    }
    // What each target shows: "c: picture" for the visible ones.
    std::vector<std::string> appliedItems() const {
        std::vector<std::string> out;
        for (int c = 0; c < grid().categories(); ++c) {
            engine::Sprite* t = level().target(c);
            if (t->isVisible()) out.push_back(std::to_string(c) + ": " + freeplay::pictureOf(t));
        }
        return out;
    }
    // An item's full picture as a sprite showing it names its texture (the file found for it).
    std::string itemPicture(int category, int item) const {
        return engine::FileUtils::instance().fullPath(grid().fullPicture(category, item));
    }

    FreePlayLevel* level_ = nullptr;
};
