// ItemGrid: the item grid of the free-play levels (make-up, dress-up). A strip of category buttons
// chooses a folder of items; the grid shows one page of six small pictures of that category at a
// time, paged forward and back with wrap-around; a tapped small picture is the item chosen, and the
// grid then slides out and hides its pictures.
//
// The grid holds categories × pages × slots small pictures, all built at once and added to the grid
// node (z 3, scale 0.8, tagged with their item number j = page × 6 + slot, named "small_" + c + "_"
// + j so scripts reach them). Only the six of the current category and page are visible, from the
// build on. The category buttons bounce now and then to invite a tap (a random one every 8 s), and
// the scene's next button starts to shake at the sixth category tap.
//
// Hit rules: a category button answers where it shows, by the rule the level gives (the layer point
// as given, or the design point taken into the button's parent); page buttons and small pictures
// are tested with the design point taken into the grid node's space. Only visible nodes answer, and
// the item walk stops at its first hit. The nodes belong to the scene's tree; the grid only refers
// to them. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.hpp"
#include "engine/base/Ref.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"
#include "services/Hit.hpp"

class LevelScene;

class ItemGrid {
public:
    static constexpr int kPages = 2;
    static constexpr int kSlots = 6;
    static constexpr int kMostCategories = 6;
    static constexpr double kBounceEverySeconds = 8.0;
    static constexpr double kHideAfterOutSeconds = 0.33;
    // The category tap (counted from 0) at which the next button starts to shake.
    static constexpr int kShakeAtTap = 5;

    struct Def {
        int categories = 6;
        std::string folder = "makeUp/item_";  // + c + "/" + j + ".png", small: + c + "/small/" + j + ".png"
        std::array<engine::Vec2, kSlots> slots{};
        std::string buttons = "btn/btn_";  // + c: the category buttons, paths below the scene root
        // The layer point as given (the buttons' parent sits at the origin at scale 1), or the design
        // point taken into the button's parent.
        HitRule buttonHit = HitRule::LayerAsGiven;
        std::string grid = "btn/grid";  // the grid node
        std::string pageForward = "next";
        std::string pageBack = "back";
        float buttonScale = 0.2f;   // a category button at rest …
        float bounceScale = 0.21f;  // … and at the top of its bounce
        bool logsCategory = false;  // "clicked = %d" before a category opens
    };

    // What the level does around a tap (both may be empty).
    struct Hooks {
        // A category opened (after its sound, before the tap is counted for the shake).
        std::function<void(int category)> categoryOpened;
        // An item chosen: fly it from `small` (after the choice's sounds; the grid goes out after).
        std::function<void(int category, int item, engine::Sprite* small)> itemChosen;
    };

    // Finds the buttons, grid and page buttons in the scene's tree (a missing one is the scene's
    // `warn` and a stand-in), builds every small picture and lays the grid out showing category 0,
    // page 0. `panel` is the panel's timeline ("inComing", "gridIn", "gridOut"); the grid logs
    // "target ready: grid" each time one of the first two has brought it in.
    void build(LevelScene& scene, Def def, engine::Timeline* panel, Hooks hooks);

    // The opening: for ever a random bounce every 8 s; and once, 2 s in, the panel and the scene
    // root come in ("inComing") with "jump_0.mp3", four "move_sound.mp3" from 0.8333 s after it,
    // 0.33 s apart, and one more bounce 1.33 s after it.
    void startEntry();

    // The grid's part of a touch: a category button, else a page button, else an item. True when
    // the touch did something.
    bool touch(const TouchPoint& at);

    // Hides every small picture, then shows the six of the current category and page (stopping all
    // effects before each one). Cancels a pending hide of gridFunOut().
    void gridFun();
    // The panel plays "gridOut"; 0.33 s later every small picture is hidden.
    void gridFunOut();
    // The panel plays "gridOut" unless the grid is out already (replaying it would bring the grid
    // back in for a moment): the photo path's way of clearing the grid.
    void slideOut();
    // The grid was last brought in ("inComing", "gridIn") and not sent out since.
    bool isIn() const { return in_; }
    // A random category button bounces once.
    void bounceRandomButton();

    // --- state, for the level and its tests ---
    int categories() const { return def_.categories; }
    int currentCategory() const { return category_; }
    int currentPage() const { return page_; }
    int categoryTaps() const { return categoryTaps_; }
    bool hidePending() const { return hidePending_; }
    engine::Sprite* small(int category, int item) const;
    engine::Node* button(int category) const;
    engine::Node* grid() const { return grid_; }
    engine::Node* pageForwardButton() const { return forward_; }
    engine::Node* pageBackButton() const { return back_; }
    std::string fullPicture(int category, int item) const;
    std::string smallPicture(int category, int item) const;

private:
    void buildSmallPictures();
    void showCurrentPage(bool stopEffects);
    int categoryAt(const TouchPoint& at) const;
    void openCategory(int category);
    bool pageTap(engine::Vec2 inGrid);
    bool itemTap(engine::Vec2 inGrid);
    void turnPage(int by);
    void bounce(engine::Node* button) const;

    LevelScene* scene_ = nullptr;
    Def def_;
    Hooks hooks_;
    engine::RefPtr<engine::Timeline> panel_;
    engine::Node* grid_ = nullptr;  // the nodes belong to the scene's tree
    engine::Node* forward_ = nullptr;
    engine::Node* back_ = nullptr;
    std::vector<engine::Node*> buttons_;
    // [category][page × kSlots + slot]
    std::array<std::array<engine::Sprite*, kPages * kSlots>, kMostCategories> smalls_{};
    int category_ = 0;
    int page_ = 0;
    int categoryTaps_ = 0;
    bool hidePending_ = false;
    bool in_ = false;
};
