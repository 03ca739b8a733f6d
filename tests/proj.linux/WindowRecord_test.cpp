// The record → replay round trip: a person plays in the window (synthetic SDL mouse and key events
// pushed into the window host, which runs on SDL's offscreen video driver, chosen here on purpose),
// --record writes the play as a script when the window is closed, and the headless host replays
// that script. The trace of the replay must be the recorded run's, event for event and frame for
// frame: every scene change, sound, setting, host message and animation.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/GameConfig.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/storage/Settings.hpp"
#include "proj.linux/EngineSetup.hpp"
#include "proj.linux/HeadlessHost.hpp"
#include "proj.linux/Options.hpp"
#include "proj.linux/ScriptRunner.hpp"
#include "proj.linux/ScriptSteps.hpp"
#include "proj.linux/SimulatedHost.hpp"
#include "proj.linux/WindowHost.hpp"
#include "services/GameRandom.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Director;
using engine::Vec2;

// One folder per process, so runs of the test side by side (other build trees) never share it.
fs::path tempRoot(const char* name) {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    fs::path root = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
                    (std::string(name) + "-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    return root;
}

// The centre of a node's on-screen box in window pixels (the window is 960 × 640, the view's size).
SDL_Point windowPointOf(const std::string& path) {
    engine::Node* node = host::resolveNodePath(Director::instance().runningScene(), path);
    if (!node) {
        ADD_FAILURE() << "no node " << path << " to touch";
        return {0, 0};
    }
    engine::Size s = node->contentSize();
    engine::Rect box = node->nodeToWorld().apply(engine::Rect{0, 0, s.width, s.height});
    Vec2 view = Director::instance().designToView(box.center());
    return {static_cast<int>(std::lround(view.x)), static_cast<int>(std::lround(view.y))};
}

void pushMouse(Uint32 type, SDL_Point p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = p.x;
        e.motion.y = p.y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = p.x;
        e.button.y = p.y;
    }
    SDL_PushEvent(&e);
}

void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

// When the window's display goes, Mesa unloads its GL driver, and with it the only pointers to a few
// small blocks of its own, which LeakSanitizer then reports as leaked from an unknown module. The
// drivers loaded while the window is up are kept loaded for the rest of the process instead.
void keepGlDriversLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// The person at the window: plays from the title into the wake-up level's rubbing task, reacting to
// what the game shows (the scene, its "target ready" log lines), and closes the window at the end.
// Its input has every shape a recording must keep: a press held for frames, quick taps, hovering
// with no button (not input for the game), a rub with several moves in one frame, the Back key
// (Escape, then Backspace, as one key) and the window closed by the user.
class Person {
public:
    Person() {
        observer_ = engine::Trace::instance().addObserver([this](const engine::TraceEvent& e) {
            if (e.ev == "log" && e["text"].asString().rfind("target ready: ", 0) == 0)
                ready_ = e["text"].asString().substr(14);
        });
    }
    ~Person() { engine::Trace::instance().removeObserver(observer_); }
    Person(const Person&) = delete;
    Person& operator=(const Person&) = delete;

    void operator()(std::uint64_t frame) {
        if (frame == 0) keepGlDriversLoaded();
        for (auto it = planned_.begin(); it != planned_.end() && it->first <= frame;) {
            it->second();
            it = planned_.erase(it);
        }
        if (planned_.empty()) decide(frame);
    }

private:
    bool settledIn(const char* scene) const {
        engine::Scene* s = Director::instance().runningScene();
        return s && s->className() == scene && !Director::instance().inTransition() && !s->findDescendant("adLoading");
    }

    void plan(std::uint64_t frame, std::function<void()> what) { planned_.emplace(frame, std::move(what)); }

    // Lifts where it pressed: the press may already have started a scene change.
    void tap(std::uint64_t frame, const std::string& node, std::uint64_t held) {
        plan(frame, [this, node] {
            pressedAt_ = windowPointOf(node);
            pushMouse(SDL_MOUSEBUTTONDOWN, pressedAt_);
        });
        plan(frame + held, [this] { pushMouse(SDL_MOUSEBUTTONUP, pressedAt_); });
    }

    // Down on the tool, then three moves a frame back and forth over the area, up where it ends.
    void rub(std::uint64_t frame, const std::string& tool, const std::string& area, int frames) {
        plan(frame, [tool] { pushMouse(SDL_MOUSEBUTTONDOWN, windowPointOf(tool)); });
        for (int i = 1; i <= frames; ++i) {
            plan(frame + static_cast<std::uint64_t>(i), [area, i] {
                SDL_Point c = windowPointOf(area);
                for (int k = 0; k < 3; ++k) {
                    int n = 3 * i + k;
                    pushMouse(SDL_MOUSEMOTION, {c.x + static_cast<int>(60 * std::sin(n * 0.5)),
                                                c.y + static_cast<int>(30 * std::cos(n * 0.3))});
                }
            });
        }
        plan(frame + static_cast<std::uint64_t>(frames) + 1, [area] {
            SDL_Point c = windowPointOf(area);
            pushMouse(SDL_MOUSEBUTTONUP, {c.x + 5, c.y});
        });
    }

    void decide(std::uint64_t f) {
        switch (stage_) {
            case 0:
                if (!settledIn("MainMenu")) return;
                plan(f + 10, [] { pushMouse(SDL_MOUSEMOTION, {100, 100}); });  // hovering: not a touch
                tap(f + 30, "playBtn", 3);
                break;
            case 1:
                if (!settledIn("GamePlaySceneSelection")) return;
                tap(f + 120, "bg/hut_0", 1);
                break;
            case 2:
                if (!settledIn("GamePlaySceneWakeUp") || ready_ != "clock") return;
                tap(f + 5, "clock", 1);
                break;
            case 3:
                if (ready_ != "tool 0") return;
                tap(f + 6, "btns/grid/btn_0", 2);
                break;
            case 4:
                if (ready_ != "toothpaste") return;
                tap(f + 1, "teethWash", 1);
                break;
            case 5:
                if (ready_ != "brushing") return;
                tap(f + 1, "teethWash", 1);
                break;
            case 6:
                if (ready_ != "tool 1") return;
                rub(f + 2, "btns/grid/btn_1", "touchLoc", 120);
                break;
            case 7:
                // Back: Escape goes down, Backspace too (the same key, still down), both come up.
                plan(f + 40, [] { pushKey(SDL_KEYDOWN, SDLK_ESCAPE); });
                plan(f + 41, [] { pushKey(SDL_KEYDOWN, SDLK_BACKSPACE); });
                plan(f + 43, [] { pushKey(SDL_KEYUP, SDLK_ESCAPE); });
                plan(f + 44, [] { pushKey(SDL_KEYUP, SDLK_BACKSPACE); });
                break;
            case 8:
                plan(f + 30, [] {
                    SDL_Event quit{};
                    quit.type = SDL_QUIT;
                    SDL_PushEvent(&quit);
                });
                break;
            default:
                return;
        }
        ++stage_;
    }

    int observer_ = 0;
    int stage_ = 0;
    std::string ready_;
    SDL_Point pressedAt_{};
    std::multimap<std::uint64_t, std::function<void()>> planned_;
};

// What the game did: every trace event but the log lines (which also carry the host's own remarks)
// and the timeline's name lookups, as written (time and frame included).
struct HostRun {
    int exitCode = -1;
    std::vector<std::string> events;
    std::vector<std::string> logs;
};

// One run of the program, as main() makes it, in a process state as fresh as a new process's.
// Each run starts as a fresh process would: settings empty, the game's random choices from their
// start, and effect ids, which keep counting from one run to the next in a process, counted here
// from the run's first.
HostRun runHost(const host::Options& options, Person* person) {
    engine::Settings::instance().reset();
    resetGameRandom();
    HostRun run;
    std::int64_t firstId = -1;
    int observer = engine::Trace::instance().addObserver([&](const engine::TraceEvent& e) {
        std::string line = e.json;
        if (e.ev == "effect" || e.ev == "effect_stop") {
            std::int64_t id = e["id"].asInt();
            if (firstId < 0) firstId = id;
            std::string written = "\"id\":" + std::to_string(id);
            std::size_t at = line.rfind(written);
            if (at != std::string::npos) line.replace(at, written.size(), "\"id\":" + std::to_string(id - firstId + 1));
        }
        (e.ev == "log" ? run.logs : run.events).push_back(line);
    });
    {
        host::EngineSetup setup;
        std::string error;
        EXPECT_TRUE(setup.init(options, person != nullptr, &error)) << error;
        // No promotion server: its answers would come in real time, not on a frame of the game's.
        setPromotionBaseUrl("");
        host::SimulatedHost simulated;
        simulated.install();
        if (person) {
            host::WindowHost window(simulated);
            window.setFrameHook([person](std::uint64_t frame) { (*person)(frame); });
            run.exitCode = window.run(options);
        } else {
            run.exitCode = host::HeadlessHost(simulated).run(options);
        }
        simulated.uninstall();
        setup.shutdown();
    }
    engine::Trace::instance().removeObserver(observer);
    return run;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WindowRecord, APlayRecordedInTheWindowReplaysHeadlessToTheSameTrace) {
    fs::path root = tempRoot("window-record");
    // Both runs play through SDL2_mixer on its silent driver: a sound device in the window and none
    // headless would differ in what the audio reports (a `warn`, the volumes).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    host::Options record;
    record.fast = true;
    record.recordFile = (root / "play.json").string();
    record.dataDir = (root / "record-data").string();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    HostRun recorded;
    {
        Person person;
        recorded = runHost(record, &person);
    }
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    ASSERT_EQ(recorded.exitCode, 0);
    ASSERT_TRUE(fs::exists(record.recordFile)) << "the recording is written when the window is closed";

    std::string script = readFile(record.recordFile);
    host::ParsedScript parsed = host::parseScript(script, "play.json");
    ASSERT_TRUE(parsed.error.empty()) << parsed.error << "\n" << script;
    std::map<host::ScriptStep::Kind, int> kinds;
    bool severalMovesInAFrame = false;
    for (const host::ScriptStep& s : parsed.steps) {
        ++kinds[s.kind];
        for (std::size_t i = 2; i + 1 < s.at.size(); ++i) severalMovesInAFrame |= s.at[i] == s.at[i - 1];
    }
    EXPECT_EQ(kinds[host::ScriptStep::Kind::Tap], 6)
        << "the play button, the hut, the clock, the tool, the tube twice\n"
        << script;
    EXPECT_EQ(kinds[host::ScriptStep::Kind::Drag], 1) << "the rub, as the finger moved\n" << script;
    EXPECT_EQ(kinds[host::ScriptStep::Kind::Key], 1) << "Escape and Backspace down together are one Back\n" << script;
    EXPECT_TRUE(severalMovesInAFrame) << "the rub's moves keep their frames, three to a frame\n" << script;
    EXPECT_NE(script.find("\"at\": [0, 3]"), std::string::npos) << "the play button was held 3 frames\n" << script;

    host::Options replay;
    replay.headless = true;
    replay.fast = true;
    replay.scriptFile = record.recordFile;
    replay.dataDir = (root / "replay-data").string();
    HostRun replayed = runHost(replay, nullptr);
    EXPECT_EQ(replayed.exitCode, 0);

    ASSERT_FALSE(recorded.events.empty());
    std::size_t n = std::min(recorded.events.size(), replayed.events.size());
    for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(replayed.events[i], recorded.events[i]) << "the replay departs from the recording at event " << i;
    EXPECT_EQ(replayed.events.size(), recorded.events.size())
        << "last recorded: " << recorded.events.back() << "\nlast replayed: " << replayed.events.back();
    bool rubbed = false;
    for (const std::string& e : recorded.logs) rubbed |= e.find("target ready: tool 2") != std::string::npos;
    EXPECT_TRUE(rubbed) << "the play rubbed the level's second tool to its end";
    if (!HasFailure()) fs::remove_all(root);
}

}  // namespace
