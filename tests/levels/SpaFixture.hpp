// The fixture of the spa level's tests: the level started on its own (its entry finished at once),
// the player's moves in design space (taps at the centre of what a node shows, rubs back and forth
// inside an area), what each rub works on, and a way to play the chain up to a given target the way
// a player would.
#pragma once

#include <string>

#include "engine/base/Trace.hpp"
#include "levels/GamePlaySceneSpa.hpp"
#include "tests/support/GameSceneFixture.hpp"

class SpaTest : public GameSceneTest {
protected:
    using Level = GamePlaySceneSpa;
    using Rub = GamePlaySceneSpa::Rub;

    // Where each rub's tool is taken, where it is rubbed, and the layer it changes.
    struct RubPlace {
        const char* target;  // as the trace names it
        const char* from;
        const char* area;
        const char* layer;
    };
    static const RubPlace& placeOf(Rub rub) {
        static const RubPlace places[] = {
            {"button 1", "btns/btn_1", "touchLoc", "btns/girl_0S/center/body/headB/mask"},
            {"button 3", "btns/btn_3", "touchLoc", "btns/girl_0S/center/body/headB/drops_0"},
            {"button 5", "btns/btn_5", "btns/frame", "btns/frame/wax"},
            {"button 9", "btns/btn_9", "btns/frame_0", "btns/frame_0/polish"},
            {"hand", "touchLoc", "touchLoc", "btns/girl_2S/center/body/headB/hairB/gHair"},
        };
        return places[static_cast<int>(rub)];
    }

    void SetUp() override {
        GameSceneTest::SetUp();
        settings().setBool("soundState", true);  // as the launch leaves it: the music is on
        start(Level::createScene());
        level_ = runningLayer<Level>();
        ASSERT_NE(level_, nullptr) << "expected the level's layer in its scene";
        entryFrame_ = director().frame() - 1;  // the entry finished before the first step
    }

    Level& level() const { return *level_; }
    const SpaProgress& progress() const { return level_->progress(); }
    engine::Node* node(const std::string& path) const {
        engine::Node* found = level_->sceneRoot()->childByPath(path);
        EXPECT_NE(found, nullptr) << "expected a node " << path << " in spa.csb";
        return found;
    }
    int opacityOf(const std::string& path) const { return node(path)->opacity(); }
    void tapNode(const std::string& path) { tap(onScreen(node(path))); }
    std::string targets() const { return level_->currentTargets(); }
    bool isTarget(const std::string& target) const {
        const std::string all = ", " + targets() + ",";
        return all.find(", " + target + ",") != std::string::npos;
    }

    // Down on `from`, then `moves` moves back and forth inside `area`; no up.
    void rubOn(const std::string& from, const std::string& area, int moves) {
        touchDown(onScreen(node(from)));
        moveIn(area, moves);
    }
    void moveIn(const std::string& area, int moves) {
        engine::Vec2 centre = onScreen(node(area));
        for (int i = 0; i < moves; ++i) {
            last_ = centre + engine::Vec2{static_cast<float>(i % 7) * 10 - 30, static_cast<float>(i % 3) * 10 - 10};
            touchMove(last_);
        }
    }
    void lift() { touchUp(last_); }
    void rubAll(Rub rub, int moves = 260) {
        rubOn(placeOf(rub).from, placeOf(rub).area, moves);
        lift();
    }

    // Plays the chain as a player would until `target` is a current target (false if it never is).
    bool playTo(const std::string& target, double within = 150) {
        for (int frames = 0; frames < within * 30; ++frames) {
            if (isTarget(target)) return true;
            std::string now = targets();
            if (now.empty()) {
                step();
                continue;
            }
            playTarget(now.substr(0, now.find(',')));
        }
        return false;
    }
    void playTarget(const std::string& target) {
        for (int r = 0; r < Level::kRubs; ++r)
            if (target == placeOf(static_cast<Rub>(r)).target) return rubAll(static_cast<Rub>(r));
        if (target == "strip 0" || target == "strip 1")
            tapNode("btns/frame/strip_" + target.substr(6));
        else
            tapNode("btns/btn_" + target.substr(7));
    }

    std::size_t logsSince(std::size_t from, const std::string& prefix) const {
        std::size_t n = 0;
        for (const engine::TraceEvent& e : events("log", from)) n += e["text"].asString().rfind(prefix, 0) == 0;
        return n;
    }

    std::uint64_t entryFrame_ = 0;

private:
    Level* level_ = nullptr;
    engine::Vec2 last_{};
};
