// What the host itself puts on screen and reads back from it:
//  - the simulated host's ads drawn over the game's frame: the banner strip along the top edge
//    (its reported height in view pixels) while the banner shows, and a plain interstitial card
//    over the whole view while an interstitial is up. Flat coloured quads drawn through the
//    engine's renderer after the frame, so they need no shaders or GL of their own;
//  - the frame just drawn, read back as an image for screenshots.
// Both do nothing (or give nothing) without a GL renderer. Main thread only.
#pragma once

#include <optional>

#include "engine/render/Image.hpp"

namespace host {

class SimulatedHost;

void drawHostOverlay(const SimulatedHost& simulated);
// Rows top to bottom, opaque, as PNG files want them.
std::optional<engine::Image> grabFrame();

}  // namespace host
