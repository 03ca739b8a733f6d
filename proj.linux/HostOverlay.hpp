// What the host itself puts on screen and reads back from it, in the engine's GL context:
//  - the simulated host's ads drawn over the game's frame: the banner strip along the top edge
//    (its reported height) while the banner shows, and a plain interstitial card over the whole
//    view while an interstitial is up. Flat coloured rectangles (scissored clears): the host
//    needs no shaders of its own;
//  - the frame just drawn, read back as an image for screenshots.
// Both do nothing (or give nothing) without an engine GL context. Main thread only.
#pragma once

#include <optional>

#include "engine/render/Image.hpp"

namespace host {

class SimulatedHost;

void drawHostOverlay(const SimulatedHost& simulated, int viewWidth, int viewHeight);
// Rows top to bottom, as PNG files want them.
std::optional<engine::Image> grabFrame(int viewWidth, int viewHeight);

}  // namespace host
