// The game's random source: after a reset it draws what a fresh run draws, whatever came before.
#include "services/GameRandom.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

using GameRandomTest = GameTest;

std::vector<long> draws(int n) {
    std::vector<long> out;
    for (int i = 0; i < n; ++i) out.push_back(gameRandom());
    return out;
}

TEST_F(GameRandomTest, AResetReturnsToTheStartOfTheSequence) {
    std::vector<long> first = draws(16);
    for (long r : first) EXPECT_TRUE(r >= 0 && r < (1L << 31)) << "lrand48 gives 31 bits, got " << r;
    draws(1000);
    resetGameRandom();
    EXPECT_EQ(draws(16), first) << "the draws after a reset differ from those at the start";
    resetGameRandom();
    resetGameRandom();
    EXPECT_EQ(draws(16), first) << "a second reset in a row moved the start";
}

// The picks a level makes (praise sounds, price tags) follow from the start state, not from the
// tests that ran before in the same process.
TEST_F(GameRandomTest, PicksAfterTheFixturesResetDoNotDependOnEarlierDraws) {
    std::vector<long> fresh = draws(4);
    for (int earlier : {1, 7, 250}) {
        draws(earlier);
        TearDown();
        SetUp();
        EXPECT_EQ(draws(4), fresh) << "after " << earlier << " earlier draws";
    }
}

}  // namespace
}  // namespace gametest
