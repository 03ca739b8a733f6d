// IntroPopUp: the short chat that opens the shopping, pool and party levels. The level's main scene
// file holds an instance of "popUp.csb" named "popUpLayer", whose child "girls" is an instance of
// "popUpGirls.csb". The pop-up comes in ("ani"), the girls talk (one named animation) over three
// voices "popups/popups_" + n + ".mp3", two seconds apart, and three seconds after the last voice
// the chat is over and the level goes on. Only the moment the pop-up comes in, the talk and the
// first voice differ between the levels:
//
//   | seconds from start | step                                                   |
//   | showAt             | "popUp.csb" plays "ani"                                |
//   | showAt + 0.5       | the girls play the talk (once); voice firstVoice       |
//   | showAt + 2.5       | voice firstVoice + 1                                   |
//   | showAt + 4.5       | voice firstVoice + 2                                   |
//   | showAt + 7.5       | done (the pop-up has gone)                             |
//
// The girls' second timeline plays "breathing" looping from the build, where the level has it.
// The chat runs on the scene as one sequence, so home and next (which stop the scene's actions)
// cut it short. The nodes belong to the scene root; the pop-up is a member of its scene. Main
// thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.hpp"
#include "engine/timeline/Timeline.hpp"

class LevelScene;
namespace engine {
class Node;
}

class IntroPopUp {
public:
    static constexpr const char* kLayerNode = "popUpLayer";
    static constexpr const char* kGirlsPath = "popUpLayer/girls";
    static constexpr const char* kPopUpFile = "popUp.csb";
    static constexpr const char* kGirlsFile = "popUpGirls.csb";
    static constexpr const char* kShow = "ani";
    static constexpr const char* kBreathing = "breathing";
    static constexpr int kVoices = 3;
    static constexpr double kTalkAfterShow = 0.5;
    static constexpr double kVoiceGap = 2.0;
    static constexpr double kDoneAfterLastVoice = 3.0;

    struct Script {
        double showAt = 1.0;    // seconds from start() to "ani"
        const char* talk = "";  // the girls' talk: "talking_0", "talking_1", "talking_2"
        int firstVoice = 0;     // the voices are "popups/popups_" + n + ".mp3", n from here
        bool breathing = true;  // the girls' second timeline plays "breathing" looping from the build
    };

    // Finds "popUpLayer" and "popUpLayer/girls" below the scene root (a `warn` for a missing one) and
    // sets up their timelines, which start when the scene is on stage.
    void build(LevelScene& scene, const Script& script);
    // Runs the chat on the scene; `done` is called when it is over.
    void start(std::function<void()> done);

    // Seconds from start() to done.
    double doneAt() const;
    // The voice file of voice k (0 … 2).
    static std::string voice(int firstVoice, int k);

    engine::Node* layer() const { return layer_; }
    engine::Node* girls() const { return girls_; }
    engine::Timeline* popUpTimeline() const { return popUpTimeline_.get(); }
    engine::Timeline* talkTimeline() const { return talkTimeline_.get(); }

private:
    LevelScene* scene_ = nullptr;  // the scene this pop-up is a member of
    Script script_;
    engine::Node* layer_ = nullptr;
    engine::Node* girls_ = nullptr;
    engine::RefPtr<engine::Timeline> popUpTimeline_;
    engine::RefPtr<engine::Timeline> talkTimeline_;
    engine::RefPtr<engine::Timeline> breathTimeline_;
};
