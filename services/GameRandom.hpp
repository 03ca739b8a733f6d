// The game's one source of random choices: the C library's 48-bit generator (lrand48), which the
// game never seeds, so every run draws the same sequence from the library's start state. A choice
// is a draw reduced with the remainder operator (`gameRandom() % 3` for one of three praise sounds).
// Particle systems have their own generator (engine/particles) and do not draw from this one.
// Main thread only.
#pragma once

// A non-negative number, the next of the sequence.
long gameRandom();

// Puts the generator back to its start state, so the draws that follow are those of a fresh run.
// For tests (the shared fixtures call it), so a test's picks do not depend on the tests before it.
// The start state is taken at the first call, which must come before the first draw.
void resetGameRandom();
