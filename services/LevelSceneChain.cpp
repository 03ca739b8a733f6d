// LevelScene, the shared verbs of the levels: the chain runner, praise and bursts, lit targets and
// the "target ready" log lines, and the lookups that stop what they find.

#include "engine/actions/Actions.hpp"
#include "engine/base/Misuse.hpp"
#include "engine/base/Time.hpp"
#include "engine/base/Trace.hpp"
#include "services/GameRandom.hpp"
#include "services/LevelScene.hpp"

// --- the chain runner ------------------------------------------------------------------------

engine::Action* LevelScene::runChain(Timing timing, Chain rows) { return runChainOn(this, timing, std::move(rows)); }

// FromStart times are taken to whole microseconds before they are subtracted, so each row falls due
// exactly at its time from the start of the chain. Each row's steps are moved into the call-back
// that does them, so the chain owns what it will do.
engine::Action* LevelScene::runChainOn(engine::Node* node, Timing timing, Chain rows) {
    // Only the leading rows with no time run here. With times 0, 0, 1, 0 the first two are done
    // inside this call, while the last stays in the sequence and follows the row before it.
    std::size_t first = 0;
    for (; first < rows.size() && rows[first].seconds <= 0; ++first) perform(rows[first].steps);
    // Without a node the leading rows have still been performed; the timed ones are dropped.
    if (first == rows.size() || !node) return nullptr;
    std::vector<engine::Action*> steps;
    engine::Micros previous = 0;
    for (std::size_t i = first; i < rows.size(); ++i) {
        engine::Micros wait = engine::secondsToMicros(rows[i].seconds);
        // The action sequence counts each wait from the row before, so times from the start become
        // differences: rows at 0.5, 1.2 and 1.2 s give waits of 0.5, 0.7 and 0 s. With the other
        // timing a row's seconds already are its wait.
        if (timing == Timing::FromStart) {
            if (wait < previous) engine::misuse("a chain timed from the start has its rows out of time order");
            engine::Micros at = wait;
            // A row earlier than the one before it gets no wait rather than a negative one.
            wait = at > previous ? at - previous : 0;
            previous = at;
        }
        // Rows due together get no delay action between them, so their call-backs stand side by
        // side in the sequence.
        if (wait > 0)
            steps.push_back(timing == Timing::FromStart ? engine::delay(engine::microsToSeconds(wait))
                                                        : engine::delay(rows[i].seconds));
        // The call-back performs on this scene through a bare `this`, whichever node runs it, so a
        // chain on another node must not outlast the scene.
        steps.push_back(engine::callFunc([this, todo = std::move(rows[i].steps)] { perform(todo); }));
    }
    engine::Action* sequence = engine::sequence(steps);
    node->runAction(sequence);
    return sequence;
}

void LevelScene::perform(const std::vector<ChainStep>& steps) {
    for (const ChainStep& step : steps) perform(step);
}

void LevelScene::perform(const ChainStep& step) {
    using Verb = ChainStep::Verb;
    switch (step.verb()) {
        case Verb::Call:
            // An empty call-back is skipped, as is a null timeline below.
            if (step.callback()) step.callback()();
            break;
        case Verb::Effect:
        case Verb::EffectLoop:
            playEffect(step.name(), step.verb() == Verb::EffectLoop);
            break;
        case Verb::Praise:
            playPraise(step.praise());
            break;
        case Verb::Voice:
            playVoice();
            break;
        case Verb::StopEffects:
            stopAllEffect();
            break;
        case Verb::Fire:
            fire(step.fx());
            break;
        case Verb::StepBurst:
            fireStepBurst();
            break;
        case Verb::Play:
        case Verb::PlayLoop:
            if (engine::Timeline* timeline = step.timeline())
                timeline->play(step.name(), step.verb() == Verb::PlayLoop);
            break;
        case Verb::Hint:
            pointHint(step.name());
            break;
    }
}

// --- praise and bursts -----------------------------------------------------------------------

void LevelScene::playPraise(Praise kind) {
    // The voice is drawn before the success sound, so the order of the random draws is fixed for
    // each kind.
    if (kind == Praise::VoiceAndSuccess) playVoice();
    playRandom("sounds/success_", 3);
    if (kind == Praise::SuccessAndMu) playRandom("sounds/mu_", 8);
}

void LevelScene::playVoice() { playRandom("nEx_", 6); }

void LevelScene::playRandom(const std::string& prefix, int count) {
    // A count of zero would make the remainder below a division by zero.
    if (count <= 0) return;
    // Files are numbered from 0 to count - 1: a draw of 13 with "sounds/mu_" and 8 plays
    // "sounds/mu_5.mp3".
    playEffect(prefix + std::to_string(gameRandom() % count) + ".mp3");
}

void LevelScene::fireStepBurst() {
    fire(Fx::StepBurst);
    fire(Fx::ChangeBurst);
}

// --- lit targets -----------------------------------------------------------------------------

void LevelScene::lightUp(engine::Node* node, engine::ParticleSystem* sparkle, Pulse pulse) {
    scaleUpDown(node, pulse.seconds, pulse.big, pulse.small);
    if (sparkle) sparkle->resetSystem();
}

void LevelScene::lightUpStill(engine::ParticleSystem* sparkle) {
    if (sparkle) sparkle->resetSystem();
}

void LevelScene::putOut(engine::Node* node, engine::ParticleSystem* sparkle, float restScale) {
    if (node) {
        // This ends every action on the node, including a chain started on it with runChainOn(),
        // whose remaining rows then never run.
        node->stopAllActions();
        // Set after the stop, because the pulse can end at any size in between.
        node->setScale(restScale);
    }
    if (sparkle) sparkle->stopSystem();
}

void LevelScene::targetReady(const std::string& name) { engine::logf("target ready: %s", name.c_str()); }

void LevelScene::targetTapped(const std::string& name) { engine::logf("target tapped: %s", name.c_str()); }

engine::ParticleSystem* LevelScene::needStopped(const std::string& path) {
    engine::ParticleSystem* system = need<engine::ParticleSystem>(path);
    system->stopSystem();
    return system;
}
