// The sound object: music follows the stored state, effects always play, and the toggle button.
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

class MusicTest : public GameTest {
protected:
    // The stored state is written before the probe is created, so the probe finds it there from
    // the start.
    ProbeScene* stage(bool musicOn) {
        engine::Settings::instance().setBool("soundState", musicOn);
        engine::Scene* scene = engine::Scene::create("ProbeScene");
        ProbeScene* probe = ProbeScene::create();
        scene->addChild(probe);
        engine::Director::instance().runWithScene(scene);
        return probe;
    }
    // Gives the cached texture object, so the tests compare pictures by pointer.
    static engine::Texture* picture(const char* name) { return engine::TextureCache::instance().get(name); }
    static float volume() { return engine::AudioEngine::instance().backgroundMusicVolume(); }
    // The ASSERT leaves only this helper, not the test that calls it, but the failure is still
    // recorded.
    static void tapSoundButton(Music& music) {
        ASSERT_NE(music.soundItem(), nullptr);
        tap(centreOf(music.soundItem()));
    }
};

TEST_F(MusicTest, MusicStartsOnlyWhenOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "music on" : "music off");
        // The counts below read the whole trace, so what the first round left has to go. The
        // director is reset at the end of each round for the same reason: the next one stages a
        // new scene.
        engine::Trace::instance().clear();
        ProbeScene* probe = stage(on);
        probe->playbackGroundMusic("bg.mp3");
        EXPECT_EQ(eventsWith("music", "file", "bg.mp3").size(), on ? 1u : 0u);
        EXPECT_EQ(volume(), on ? 1.0f : 0.0f);
        probe->stopbackGroundMusic();
        EXPECT_EQ(eventsOf("music_stop").size(), on ? 1u : 0u) << "stopping while off does nothing";
        engine::Director::instance().reset();
    }
}

TEST_F(MusicTest, EffectsPlayAtFullGainWhateverTheMusic) {
    ProbeScene* probe = stage(false);
    // Music is off here, yet the effect must appear in the trace, with the id that the call
    // returned.
    unsigned id = probe->playEffect("sounds/selection.mp3", true);
    auto played = eventsWith("effect", "file", "sounds/selection.mp3");
    // Ends the test when nothing played, since front() on an empty list is undefined.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played.front()["loop"].asBool());
    EXPECT_EQ(played.front()["id"].asInt(), static_cast<std::int64_t>(id));
}

TEST_F(MusicTest, DelayedEffectPlaysAfterItsDelay) {
    ProbeScene* probe = stage(true);
    probe->playEffectWithDelay("sounds/camera.mp3", 0.5f, probe);
    // Steps well past the delay; the check then asks for the exact frame.
    steps(30);
    EXPECT_EQ(firstFrame("effect", "file", "sounds/camera.mp3"), framesFor(0.5));
}

TEST_F(MusicTest, ToggleMutesAndUnmutesByVolumeOnly) {
    // Starts with the music off, so the first tap turns it on and the second turns it off again.
    ProbeScene* probe = stage(false);
    probe->addSoundButton(150, 540, probe);
    ASSERT_EQ(probe->soundItem()->texture(), picture("soundOff.png"));
    EXPECT_TRUE(probe->soundParticles()->emitter().isEmitting()) << "the emitter starts at once, music off or on";
    EXPECT_GT(probe->soundParticles()->localZ(), probe->soundMenu()->localZ()) << "the particles draw over the button";
    steps(2);

    tapSoundButton(*probe);
    EXPECT_TRUE(probe->isMusicOn());
    EXPECT_EQ(volume(), 1.0f) << "the volume goes up at once";
    // Turning the sound on raises the volume only, so with no track started before there is still
    // nothing to hear.
    EXPECT_TRUE(eventsOf("music").empty()) << "the toggle starts no track";
    EXPECT_TRUE(engine::Settings::instance().getBool("soundState"));
    EXPECT_EQ(probe->soundItem()->texture(), picture("soundOn.png"));
    EXPECT_EQ(probe->soundItem()->name(), "soundItem");
    EXPECT_TRUE(probe->soundParticles()->emitter().isEmitting());

    steps(20);
    tapSoundButton(*probe);
    EXPECT_FALSE(probe->isMusicOn());
    EXPECT_EQ(volume(), 0.0f);
    // The fallback is true, so the check passes only if false was really stored; a missing entry
    // would read as true.
    EXPECT_FALSE(engine::Settings::instance().getBool("soundState", true));
    EXPECT_EQ(probe->soundItem()->texture(), picture("soundOff.png"));
    EXPECT_FALSE(probe->soundParticles()->emitter().isEmitting());
}

TEST_F(MusicTest, ToggleButtonPulses) {
    ProbeScene* probe = stage(true);
    probe->addSoundButton({150, 540}, probe);
    steps(2);
    tapSoundButton(*probe);
    // The pulse shrinks the button to 0.8 in the first 0.2 s and brings it back to full size in
    // the next 0.2 s.
    steps(framesFor(0.2));
    EXPECT_NEAR(probe->soundItem()->scaleX(), 0.8f, 1e-3);
    steps(framesFor(0.2));
    EXPECT_NEAR(probe->soundItem()->scaleX(), 1.0f, 1e-3);
}

TEST_F(MusicTest, HideAndShowTheButtonAndItsEmitter) {
    ProbeScene* probe = stage(true);
    // Both calls must cope with a missing button, and neither may create one.
    probe->hideSoundBtn();  // before the button exists: nothing
    probe->showSoundBtn();
    EXPECT_EQ(probe->soundMenu(), nullptr);

    probe->addSoundButton(60, 460, probe);
    EXPECT_TRUE(probe->soundParticles()->emitter().isEmitting()) << "the emitter starts at once";
    EXPECT_EQ(probe->soundParticles()->position(), (engine::Vec2{60, 460}));
    // The emitter goes the opposite way to the button: showing the button stops it, hiding the
    // button starts it again.
    probe->showSoundBtn();
    EXPECT_FALSE(probe->soundParticles()->emitter().isEmitting());
    probe->hideSoundBtn();
    EXPECT_FALSE(probe->soundMenu()->isVisible());
    EXPECT_FALSE(probe->soundMenu()->isEnabled());
    EXPECT_TRUE(probe->soundParticles()->emitter().isEmitting());
    steps(2);
    // The item still exists, so the tap lands on its place. The menu is disabled as well as
    // invisible, and the music stays on as staged.
    tapSoundButton(*probe);
    EXPECT_TRUE(probe->isMusicOn()) << "a hidden button does not toggle";
}

}  // namespace
}  // namespace gametest
