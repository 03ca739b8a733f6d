// The item grid of the free-play levels, as one table of cases played on each level: which picture
// a category, page and slot apply; paging wrapping both ways; the page kept across categories; a
// category changed while an item flies; a category tapped quickly after an item (the grid's pending
// hide must not swallow the new page); one tap choosing one item even before any category tap.
#include <string>
#include <vector>

#include "levels/FreePlayFixture.hpp"
#include "levels/GamePlaySceneDressUp.hpp"
#include "levels/GamePlaySceneMakeUp.hpp"

namespace {

struct Move {
    enum Kind { Category, Forward, Back, Slot, Wait } kind;
    double value = 0;  // the category, the slot, or seconds
};
Move category(int c) { return {Move::Category, static_cast<double>(c)}; }
Move quickCategory(int c) { return {Move::Category, -1.0 - c}; }  // no settling after the tap
Move forward() { return {Move::Forward}; }
Move back() { return {Move::Back}; }
Move slot(int s) { return {Move::Slot, static_cast<double>(s)}; }
Move wait(double seconds) { return {Move::Wait, seconds}; }

struct GridCase {
    const char* name;
    std::vector<Move> moves;
    // What holds at the end: the targets showing items ("category: item"), the page in view
    // (category, page; -1: no picture shows), and how many items flew.
    std::vector<std::pair<int, int>> applied;
    int showsCategory;
    int showsPage;
    int flights;
};

const std::vector<GridCase> kCases = {
    {"before any category tap a slot applies category 0, page 0", {slot(2), wait(1)}, {{0, 2}}, -1, 0, 1},
    {"category, page 0, slot", {category(3), slot(1), wait(1)}, {{3, 1}}, -1, 0, 1},
    {"forward shows page 1", {category(1), forward(), slot(3), wait(1)}, {{1, 9}}, -1, 0, 1},
    {"forward twice wraps to page 0", {category(1), forward(), forward(), slot(0), wait(1)}, {{1, 0}}, -1, 0, 1},
    {"back from page 0 wraps to page 1", {category(2), back(), slot(5), wait(1)}, {{2, 11}}, -1, 0, 1},
    {"back from page 1 is page 0", {category(2), forward(), back()}, {}, 2, 0, 0},
    {"the page is kept when the category changes", {category(0), forward(), category(2)}, {}, 2, 1, 0},
    {"an item replaces the one before on its target",
     {category(1), slot(0), wait(1), category(1), slot(4), wait(1)},
     {{1, 4}},
     -1,
     0,
     2},
    {"a category changed mid-flight: the item lands on its own target",
     {category(0), slot(1), quickCategory(2), wait(1)},
     {{0, 1}},
     2,
     0,
     1},
    {"a quick category tap after an item keeps its page in view",
     {category(0), slot(0), wait(0.1), quickCategory(1), wait(0.6)},
     {{0, 0}},
     1,
     0,
     1},
};

struct LevelCase {
    const char* className;
    FreePlayLevel* (*start)(FreePlayTest&);
};

class ItemGridTable : public FreePlayTest, public ::testing::WithParamInterface<LevelCase> {
public:
    using FreePlayTest::startFreePlay;
    void play(const Move& m) {
        switch (m.kind) {
            case Move::Category:
                if (m.value >= 0)
                    tapCategory(static_cast<int>(m.value));
                else
                    tapCategory(static_cast<int>(-1.0 - m.value), false);
                break;
            case Move::Forward:
                tapForward();
                break;
            case Move::Back:
                tapBack();
                break;
            case Move::Slot:
                tapSlot(static_cast<int>(m.value));
                break;
            case Move::Wait:
                run(m.value);
                break;
        }
    }
};

template <class Level>
FreePlayLevel* startOn(FreePlayTest& test) {
    return static_cast<ItemGridTable&>(test).startFreePlay<Level>();
}

TEST_P(ItemGridTable, EveryCaseShowsAndAppliesWhatThePlayerChose) {
    for (const GridCase& c : kCases) {
        SCOPED_TRACE(c.name);
        director().reset();
        engine::Trace::instance().clear();
        GetParam().start(*this);
        std::size_t from = mark();
        for (const Move& m : c.moves) play(m);

        std::vector<std::string> want, got = appliedItems();
        for (auto [category, item] : c.applied)
            want.push_back(std::to_string(category) + ": " + itemPicture(category, item));
        EXPECT_EQ(got, want) << "expected the targets " << join(want) << ", got " << join(got);

        std::vector<std::string> shows =
            c.showsCategory < 0 ? std::vector<std::string>{} : pageOf(c.showsCategory, c.showsPage);
        EXPECT_EQ(visibleSmalls(), shows)
            << "expected the small pictures " << join(shows) << ", got " << join(visibleSmalls());
        if (c.showsCategory >= 0) {
            EXPECT_EQ(grid().currentPage(), c.showsPage);
        }
        EXPECT_EQ(events("effect", from, "file", "applyItem.mp3").size(), static_cast<std::size_t>(c.flights))
            << "expected one flight per item tapped";
        EXPECT_TRUE(warningsSince(0).empty()) << "expected no warn, got " << join(warningsSince(0));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ItemGridTable,
                         ::testing::Values(LevelCase{"GamePlaySceneMakeUp", &startOn<GamePlaySceneMakeUp>},
                                           LevelCase{"GamePlaySceneDressUp", &startOn<GamePlaySceneDressUp>}),
                         [](const ::testing::TestParamInfo<LevelCase>& p) { return std::string(p.param.className); });

}  // namespace
