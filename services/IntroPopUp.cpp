// IntroPopUp: the opening chat of the shopping, pool and party levels (see the header).
#include "services/IntroPopUp.hpp"

#include <utility>

#include "engine/actions/Actions.hpp"
#include "services/LevelScene.hpp"

void IntroPopUp::build(LevelScene& scene, const Script& script) {
    scene_ = &scene;
    // The copy keeps `talk` as a bare pointer, so the text must outlive the pop-up; a string
    // literal does.
    script_ = script;
    layer_ = scene.need<engine::Node>(kLayerNode);
    girls_ = scene.need<engine::Node>(kGirlsPath);
    popUpTimeline_ = scene.runTimeline(layer_, kPopUpFile);
    talkTimeline_ = scene.runTimeline(girls_, kGirlsFile);
    if (!script.breathing) return;
    // A second timeline on the same node, so the looping breath and the single talk are played
    // through separate objects.
    breathTimeline_ = scene.runTimeline(girls_, kGirlsFile);
    breathTimeline_->play(kBreathing, true);
}

double IntroPopUp::doneAt() const {
    // With showAt 1.0 this is 1.0 + 0.5 + 2 * 2.0 + 3.0 = 8.5. It must keep the same terms as the
    // delays in start().
    return script_.showAt + kTalkAfterShow + (kVoices - 1) * kVoiceGap + kDoneAfterLastVoice;
}

std::string IntroPopUp::voice(int firstVoice, int k) {
    return "popups/popups_" + std::to_string(firstVoice + k) + ".mp3";
}

void IntroPopUp::start(std::function<void()> done) {
    if (!scene_) return;  // never built
    LevelScene* scene = scene_;
    // The steps capture bare pointers; the members hold the timelines, so the pop-up has to live
    // as long as the chat runs.
    engine::Timeline* popUp = popUpTimeline_.get();
    engine::Timeline* talk = talkTimeline_.get();
    const Script s = script_;
    std::vector<engine::Action*> steps = {
        engine::delay(s.showAt),
        engine::callFunc([popUp] { popUp->play(kShow, false); }),
        engine::delay(kTalkAfterShow),
        engine::callFunc([scene, talk, s] {
            talk->play(s.talk, false);
            scene->playEffect(voice(s.firstVoice, 0));
        }),
    };
    // Voice 0 already plays with the talk, so the loop begins at 1: with showAt 1.0 the voices
    // fall at 1.5, 3.5 and 5.5 seconds.
    for (int k = 1; k < kVoices; ++k) {
        steps.push_back(engine::delay(kVoiceGap));
        steps.push_back(engine::callFunc([scene, s, k] { scene->playEffect(voice(s.firstVoice, k)); }));
    }
    steps.push_back(engine::delay(kDoneAfterLastVoice));
    steps.push_back(engine::callFunc([done = std::move(done)] {
        // Calling an empty std::function would throw, so a chat started without a callback just
        // ends here.
        if (done) done();
    }));
    scene->runAction(engine::sequence(steps));
}
