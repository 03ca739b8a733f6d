// ItemGrid: building the small pictures, the touch walk, paging, the grid in and out, the bounces.
#include "services/ItemGrid.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/actions/Actions.hpp"
#include "engine/base/Misuse.hpp"
#include "engine/base/Trace.hpp"
#include "services/GameRandom.hpp"
#include "services/LevelScene.hpp"

namespace {

constexpr int kSmallZ = 3;
constexpr float kSmallScale = 0.8f;
constexpr float kPageButtonScale = 0.8f;
// The tag of the pending hide of gridFunOut(), among the scene's own actions.
constexpr int kHideTag = 0x6715;

// The opening, seconds from the end of the entry transition.
constexpr double kComeInAt = 2.0;
constexpr double kFirstMoveAfterJump = 0.8333;
constexpr double kMoveApart = 0.33;
constexpr double kBounceAfterJump = 1.33;

}  // namespace

// Has to run before the other methods, which use the scene, the grid and the pictures without null
// checks. The callbacks set up here and later capture `this`, so the grid must stay at one address
// while they can still fire.
void ItemGrid::build(LevelScene& scene, Def def, engine::Timeline* panel, Hooks hooks) {
    if (def.categories < 1 || def.categories > kMostCategories) {
        engine::misuse("ItemGrid with " + std::to_string(def.categories) + " categories: one to six");
        // Where execution goes on after the report, 0 becomes 1 and 8 becomes 6, which keeps the
        // loops over categories and the remainder in bounceRandomButton() valid.
        def.categories = std::clamp(def.categories, 1, kMostCategories);
    }
    scene_ = &scene;
    def_ = std::move(def);
    hooks_ = std::move(hooks);
    panel_ = panel;
    for (int c = 0; c < def_.categories; ++c)
        buttons_.push_back(scene.need<engine::Node>(def_.buttons + std::to_string(c)));
    grid_ = scene.need<engine::Node>(def_.grid);
    forward_ = scene.need<engine::Node>(def_.grid + "/" + def_.pageForward);
    back_ = scene.need<engine::Node>(def_.grid + "/" + def_.pageBack);
    forward_->setScale(kPageButtonScale);
    back_->setScale(kPageButtonScale);
    // Scripts wait for the grid to have slid in before they tap its pictures.
    if (panel_)
        panel_->setAnimationEndCallback([this](const std::string& animation) {
            // Both ways in count, the opening and a category tap; the end of "gridOut" announces
            // nothing.
            if (animation == "inComing" || animation == "gridIn") scene_->targetReady("grid");
        });
    // The pictures must exist before the first page is shown, because showCurrentPage() uses them
    // unchecked.
    buildSmallPictures();
    // Shown as gridFun() would show them: only category 0, page 0 (all of them stacked on the six
    // slots would let one tap choose a picture of each page).
    showCurrentPage(false);
}

void ItemGrid::buildSmallPictures() {
    for (int c = 0; c < def_.categories; ++c) {
        // Items are numbered straight through the pages: with six slots, item 8 is slot 2 of page
        // 1 and shares its position with item 2 of page 0.
        for (int j = 0; j < kPages * kSlots; ++j) {
            engine::Sprite* small = engine::Sprite::create(smallPicture(c, j));
            small->setTag(j);
            small->setScale(kSmallScale);
            small->setPosition(def_.slots[static_cast<std::size_t>(j % kSlots)]);
            grid_->addChild(small, kSmallZ, "small_" + std::to_string(c) + "_" + std::to_string(j));
            // The sprite lives as a child of the grid node; the table only points to it.
            smalls_[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)] = small;
        }
    }
}

// Category 2, item 7 gives the folder text followed by "2/7.png"; the small picture of the same
// item is at "2/small/7.png".
std::string ItemGrid::fullPicture(int category, int item) const {
    return def_.folder + std::to_string(category) + "/" + std::to_string(item) + ".png";
}

std::string ItemGrid::smallPicture(int category, int item) const {
    return def_.folder + std::to_string(category) + "/small/" + std::to_string(item) + ".png";
}

engine::Sprite* ItemGrid::small(int category, int item) const {
    // Callers inside the class use the result without a null check, so their category and item
    // must stay within these bounds.
    if (category < 0 || category >= def_.categories || item < 0 || item >= kPages * kSlots) return nullptr;
    return smalls_[static_cast<std::size_t>(category)][static_cast<std::size_t>(item)];
}

engine::Node* ItemGrid::button(int category) const {
    return category >= 0 && category < def_.categories ? buttons_[static_cast<std::size_t>(category)] : nullptr;
}

// --- showing and hiding --------------------------------------------------------------------------

void ItemGrid::gridFun() {
    // A quick category tap after an item must not lose its pictures to the item's pending hide.
    scene_->stopActionsByTag(kHideTag);
    // A stopped hide never reaches its own callback, so the flag has to be cleared here.
    hidePending_ = false;
    showCurrentPage(true);
}

void ItemGrid::showCurrentPage(bool stopEffects) {
    // The pictures of every category are hidden first, so nothing remains of the category or page
    // shown before.
    for (int c = 0; c < def_.categories; ++c)
        for (engine::Sprite* s : smalls_[static_cast<std::size_t>(c)]) s->setVisible(false);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (stopEffects) scene_->stopAllEffect();
        // Page 1 starts at item 6 and shows items 6 to 11.
        small(category_, page_ * kSlots + slot)->setVisible(true);
    }
}

void ItemGrid::slideOut() {
    // A grid that is already out does not play "gridOut" a second time. Unlike gridFunOut(), this
    // leaves the pictures visible and schedules no hide.
    if (!in_) return;
    if (panel_) panel_->play("gridOut", false);
    in_ = false;
}

void ItemGrid::gridFunOut() {
    if (panel_) panel_->play("gridOut", false);
    in_ = false;
    // The pictures stay visible while the panel slides away and are hidden only after the delay.
    engine::Action* hide = engine::sequence({engine::delay(kHideAfterOutSeconds), engine::callFunc([this] {
                                                 hidePending_ = false;
                                                 for (int c = 0; c < def_.categories; ++c)
                                                     for (engine::Sprite* s : smalls_[static_cast<std::size_t>(c)])
                                                         s->setVisible(false);
                                             })});
    // gridFun() finds the hide by this tag; without it a category tap soon after an item would
    // have its new pictures hidden.
    hide->setTag(kHideTag);
    scene_->runAction(hide);
    hidePending_ = true;
}

// --- touches -------------------------------------------------------------------------------------

bool ItemGrid::touch(const TouchPoint& at) {
    // The category buttons go first and use the hit rule from the definition; a touch on one never
    // reaches the page buttons or pictures beneath it.
    if (int c = categoryAt(at); c >= 0) {
        openCategory(c);
        return true;
    }
    // Page buttons and pictures are tested with hitAsGiven(), which converts nothing, so the
    // design-space point is taken into the grid's space once for both.
    engine::Vec2 inGrid = grid_->toNodeSpace(at.world);
    if (pageTap(inGrid)) return true;
    return itemTap(inGrid);
}

int ItemGrid::categoryAt(const TouchPoint& at) const {
    for (int c = 0; c < def_.categories; ++c) {
        // Where two buttons overlap, the lower category wins.
        if (hits(def_.buttonHit, buttons_[static_cast<std::size_t>(c)], at)) return c;
    }
    return -1;
}

// The page is kept: a category opens on the page the last one was left at.
void ItemGrid::openCategory(int category) {
    // Set before gridFun(), which reads it to decide which pictures to show.
    category_ = category;
    if (def_.logsCategory) engine::logf("clicked = %d", category);
    if (panel_) panel_->play("gridIn", false);
    in_ = true;
    gridFun();
    // Played after gridFun(), because that stops all effects and would cut this sound off.
    scene_->playEffect("selection.mp3");
    if (hooks_.categoryOpened) hooks_.categoryOpened(category);
    // The count is compared before it is raised, so it holds the taps made before this one.
    if (categoryTaps_ == kShakeAtTap) scene_->shakeNodeEase(scene_->nextButton(), 10, 0, 0.4f);
    ++categoryTaps_;
}

bool ItemGrid::pageTap(engine::Vec2 inGrid) {
    if (hitAsGiven(forward_, inGrid)) {
        turnPage(+1);
        return true;
    }
    if (hitAsGiven(back_, inGrid)) {
        turnPage(-1);
        return true;
    }
    return false;
}

void ItemGrid::turnPage(int by) {
    // The remainder of a negative number is negative in C++, so kPages is added before the second
    // remainder. Back from page 0 gives -1, then kPages - 1; forward from the last page gives 0.
    page_ = ((page_ + by) % kPages + kPages) % kPages;
    gridFun();
}

// Only the current category's pictures are looked at, page by page and slot by slot; the first hit
// is the item chosen.
bool ItemGrid::itemTap(engine::Vec2 inGrid) {
    // The loop below asks only the pictures whether they are visible, so the grid node is asked
    // here.
    if (!grid_->isVisible()) return false;
    for (int j = 0; j < kPages * kSlots; ++j) {
        engine::Sprite* s = small(category_, j);
        // Pictures of the other pages sit on the same slots but are hidden, and a hidden node is
        // never hit; that is what limits the walk to the page on show.
        if (!hitAsGiven(s, inGrid)) continue;
        scene_->playEffect("selectitem.mp3");
        scene_->playRandom("dress-up/mu_", 8);
        // Called before the grid goes out, so the level receives the small picture while it is
        // still shown in its slot.
        if (hooks_.itemChosen) hooks_.itemChosen(category_, j, s);
        gridFunOut();
        return true;
    }
    return false;
}

// --- bounces and the opening -----------------------------------------------------------------------

void ItemGrid::bounce(engine::Node* button) const {
    if (!button) return;
    // One bounce lasts 2 seconds, four steps of 0.5, and ends at the definition's button scale
    // whatever the scale was before.
    button->runAction(
        engine::easeBounceInOut(engine::sequence({engine::delay(0.5), engine::scaleTo(0.5, def_.bounceScale),
                                                  engine::delay(0.5), engine::scaleTo(0.5, def_.buttonScale)})));
}

// The draw is not negative and there is at least one category, so the index is in range: a draw of
// 10 with 4 categories picks button 2.
void ItemGrid::bounceRandomButton() { bounce(buttons_[static_cast<std::size_t>(gameRandom() % def_.categories)]); }

void ItemGrid::startEntry() {
    LevelScene& s = *scene_;
    // The delay comes first in each round, so this loop's first bounce waits a full interval; the
    // opening chain below adds one of its own.
    s.runAction(engine::repeatForever(
        engine::sequence({engine::delay(kBounceEverySeconds), engine::callFunc([this] { bounceRandomButton(); })})));
    // `s` refers to the scene object and not to a local copy, so the step can run long after this
    // method has returned.
    auto comeIn = [this, &s] {
        if (panel_) panel_->play("inComing", false);
        in_ = true;
        s.sceneTimelineA()->play("inComing", false);
    };
    auto bounceOne = [this] { bounceRandomButton(); };
    constexpr double jump = kComeInAt;
    // The times are totals from the start, not gaps between steps, and the entries stand in rising
    // order, which is why the bounce sits among the move sounds.
    s.runChain(Timing::FromStart, {{jump, {comeIn, chain::effect("jump_0.mp3")}},
                                   {jump + kFirstMoveAfterJump, {chain::effect("move_sound.mp3")}},
                                   {jump + kFirstMoveAfterJump + kMoveApart, {chain::effect("move_sound.mp3")}},
                                   {jump + kBounceAfterJump, {bounceOne}},
                                   {jump + kFirstMoveAfterJump + 2 * kMoveApart, {chain::effect("move_sound.mp3")}},
                                   {jump + kFirstMoveAfterJump + 3 * kMoveApart, {chain::effect("move_sound.mp3")}}});
}
