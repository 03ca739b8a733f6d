// The command line of the `tessaly` program: what the user or a test asks for, parsed into plain
// values. Parsing never exits or prints; main() prints the message and exits with code 2 on a bad
// command line. The options are listed in docs/hosts.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    bool headless = false;
    bool drawOnDemand = false;    // headless: draw only the frames a screenshot or a capture needs
    bool noDraw = false;          // headless: no GL context, nothing drawn (memory and speed comparisons)
    bool drawEveryFrame = false;  // headless: draw every frame, also under --fast (comparisons)
    bool autoplay = false;
    bool fast = false;
    bool help = false;
    bool quiet = false;  // the game's log lines stay out of the terminal (the trace keeps them)
    std::string scriptFile;
    std::string traceFile;      // "-" for standard output; empty for no trace
    std::string screenshotDir;  // empty: no screenshots
    std::string dataDir;        // empty: the per-user default
    std::string assetDir;       // empty: the default asset folder
    std::string sceneFile;      // --scene: preview this scene file instead of playing the game
    std::string playAnimation;  // --play: the preview's animation, looped
    std::string recordFile;     // window: the person's input written there as a script; empty: none
    std::optional<std::string> promoUrl;
    std::optional<std::string> privacyUrl;
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    std::optional<int> level;  // 1 … 10
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
    bool ok() const { return error.empty(); }
};

ParseResult parseOptions(const std::vector<std::string>& args);
// Whether a headless run draws only the frames a screenshot or a capture needs: with
// --draw-on-demand, and by default under --fast (drawing changes nothing the run can see, so only
// the pictures read need drawing); --draw-every-frame keeps every frame drawn.
bool drawsOnDemand(const Options& options);
ParseResult parseOptions(int argc, char** argv);

const char* usageText();

}  // namespace host
