// The SDL2_mixer backend on SDL's test drivers: "dummy" plays in real time into nothing, "disk"
// writes the mixed output to a file, so these tests can check that sound really came out, that
// ids follow their sounds, and that a missing device falls back to silence.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.hpp"
#include "engine/audio/SdlMixerAudioBackend.hpp"
#include "engine/audio/SilentAudioBackend.hpp"
#include "engine/base/Trace.hpp"

namespace {

namespace fs = std::filesystem;
using engine::AudioEngine;
using engine::SdlMixerAudioBackend;
using engine::Trace;

const std::string kFixtures = std::string(TESSALY_SOURCE_DIR) + "/tests/fixtures/audio/";
// The limit applies to each wait separately, so a test that waits twice can take up to twice this
// long before it fails.
constexpr Uint32 kPatienceMs = 10000;  // far longer than the 0.7 s fixture; only a hang reaches it

// Polls on the main thread until `done` holds or patience runs out; returns whether it held.
bool waitUntil(const std::function<bool()>& done) {
    // The condition is tested before the clock, so one that already holds returns without any
    // delay. The unsigned subtraction stays right when the tick counter wraps: a start of
    // 4294967290 and a reading of 10 give 16 ms.
    for (Uint32 start = SDL_GetTicks(); !done();) {
        if (SDL_GetTicks() - start > kPatienceMs) return false;
        SDL_Delay(10);
    }
    return true;
}

// Flattens the recorded warnings to "what: name" strings in the order they came. It sees only what
// was recorded, so it depends on SetUp having turned recording on and cleared older events.
std::vector<std::string> warnedNames() {
    std::vector<std::string> names;
    for (const auto& e : Trace::instance().events())
        if (e.ev == "warn") names.push_back(e["what"].asString() + ": " + e["name"].asString());
    return names;
}

// AudioEngine and Trace are process-wide singletons, so the fixture resets both before and after
// each test. SetUp only chooses a driver; a test opens the device itself, which leaves it room to
// change the driver or the resolver first.
class SdlMixer : public testing::Test {
protected:
    void SetUp() override {
        // SDL picks its driver when audio is opened, so this must come before openMixer(). The
        // final 1 overwrites whatever an earlier test left there, such as "disk" or
        // "no-such-driver".
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Trace::instance().setRecording(true);
        Trace::instance().clear();
        audio.reset();
        audio.setResolver([](const std::string& name) { return kFixtures + name; });
    }
    void TearDown() override {
        // The order matters: the engine closes its device while SDL is still up, then SDL quits,
        // and only then does the folder go, since the disk driver writes its output file there.
        audio.reset();
        SDL_Quit();
        if (!scratch.empty()) fs::remove_all(scratch);
        Trace::instance().setRecording(false);
        Trace::instance().clear();
    }
    // Opens the mixer and hands it to the facade; the returned pointer stays the facade's.
    SdlMixerAudioBackend* openMixer() {
        std::string reason;
        auto backend = SdlMixerAudioBackend::open(&reason);
        if (!backend) {
            // ADD_FAILURE records the failure but does not leave the function, hence the explicit
            // null return. Callers check the result with ASSERT_NE, which ends the test before the
            // pointer is used.
            ADD_FAILURE() << "expected the mixer to open on driver " << std::getenv("SDL_AUDIODRIVER") << ", got "
                          << reason;
            return nullptr;
        }
        // The raw pointer has to be taken before the move below, which leaves `backend` empty. It
        // is good until the facade drops this backend, for example in audio.reset().
        auto* mixer = static_cast<SdlMixerAudioBackend*>(backend.get());
        audio.setBackend(std::move(backend));
        return mixer;
    }

    // A folder of this process's own, removed after the test.
    fs::path scratchDir() {
        // An empty path means the folder was not made yet, and TearDown reads it the same way. The
        // process id in the name, as in "audio-1234", keeps test programs running side by side out
        // of each other's files.
        if (scratch.empty()) {
            const char* root = std::getenv("TESSALY_TEST_TMP");
            scratch =
                fs::path(root ? root : fs::temp_directory_path().string()) / ("audio-" + std::to_string(getpid()));
            fs::create_directories(scratch);
        }
        return scratch;
    }

    AudioEngine& audio = AudioEngine::instance();
    fs::path scratch;
};

TEST_F(SdlMixer, Mp3MusicPlaysPausesAndEnds) {
    ASSERT_NE(openMixer(), nullptr);
    audio.playBackgroundMusic("hello.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()) << "expected the MP3 to start";
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "expected paused music not to count as playing";
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(waitUntil([&] { return !audio.isBackgroundMusicPlaying(); }))
        << "expected music played once to end by itself";
    // Looped this time, so the music cannot run out by itself and only the stop can explain the
    // silence checked next.
    audio.playBackgroundMusic("hello.mp3", true);
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_TRUE(warnedNames().empty());
}

TEST_F(SdlMixer, EffectIdEndsWithItsSound) {
    SdlMixerAudioBackend* mixer = openMixer();
    ASSERT_NE(mixer, nullptr);
    unsigned id = audio.playEffect("hello.mp3");
    EXPECT_TRUE(mixer->isEffectActive(id)) << "expected the MP3 effect to start";
    EXPECT_TRUE(waitUntil([&] { return !mixer->isEffectActive(id); })) << "expected the effect's id to end with it";
    EXPECT_TRUE(warnedNames().empty());
}

TEST_F(SdlMixer, StaleIdLeavesTheNewerEffectOnItsChannelAlone) {
    SdlMixerAudioBackend* mixer = openMixer();
    ASSERT_NE(mixer, nullptr);
    unsigned old = audio.playEffect("hello.mp3");
    ASSERT_TRUE(waitUntil([&] { return !mixer->isEffectActive(old); }));
    // Looping keeps the newer effect from ending during the checks, so if it turns inactive, one
    // of the stale calls did it.
    unsigned newer = audio.playEffect("hello.mp3", true);  // takes the channel the old one left
    audio.stopEffect(old);
    audio.pauseEffect(old);
    EXPECT_TRUE(mixer->isEffectActive(newer)) << "a stale id stopped the effect that came after it";
    // With -1 SDL_mixer returns the number of paused channels over all of them, so 0 means that no
    // channel was paused.
    EXPECT_EQ(Mix_Paused(-1), 0) << "a stale id paused the effect that came after it";
    audio.stopEffect(newer);
    EXPECT_FALSE(mixer->isEffectActive(newer));
}

TEST_F(SdlMixer, PausedEffectOutlastsItsLengthAndEndsAfterResume) {
    SdlMixerAudioBackend* mixer = openMixer();
    ASSERT_NE(mixer, nullptr);
    // Both effects play the same file and start back to back, so the end of `other` shows that the
    // full length of `kept` has gone by as well.
    unsigned kept = audio.playEffect("hello.mp3");
    unsigned other = audio.playEffect("hello.mp3");
    audio.pauseEffect(kept);
    ASSERT_TRUE(waitUntil([&] { return !mixer->isEffectActive(other); }));
    SDL_Delay(300);  // the unpaused twin has ended; give the paused one time it would have needed
    EXPECT_TRUE(mixer->isEffectActive(kept)) << "expected the paused effect to hold its place";
    audio.resumeEffect(kept);
    EXPECT_TRUE(waitUntil([&] { return !mixer->isEffectActive(kept); })) << "expected it to end after resume";
}

TEST_F(SdlMixer, ChannelsGrowForOverlappingEffects) {
    SdlMixerAudioBackend* mixer = openMixer();
    ASSERT_NE(mixer, nullptr);
    std::vector<unsigned> ids;
    // Looping keeps all 40 effects sounding at once, so none can reuse the channel of one that
    // finished. SDL_mixer starts with 8 channels, far fewer than this needs.
    for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect("hello.mp3", true));
    EXPECT_GE(mixer->channelCount(), 40);
    for (unsigned id : ids) EXPECT_TRUE(mixer->isEffectActive(id)) << "effect " << id << " did not get a channel";
    audio.stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(mixer->isEffectActive(id)) << "effect " << id << " survived stop-all";
}

TEST_F(SdlMixer, UndecodableFileWarnsOnceAndPlaysNothing) {
    const fs::path junk = scratchDir() / "junk.mp3";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything tries to decode it.
    std::ofstream(junk) << "this is not audio at all, just text pretending to be an MP3 file";
    audio.setResolver([&](const std::string&) { return junk.string(); });
    SdlMixerAudioBackend* mixer = openMixer();
    ASSERT_NE(mixer, nullptr);
    unsigned first = audio.playEffect("junk.mp3");
    unsigned second = audio.playEffect("junk.mp3");
    EXPECT_FALSE(mixer->isEffectActive(first));
    EXPECT_FALSE(mixer->isEffectActive(second));
    // Two plays but one entry: the second failure of the same file must stay quiet. The warning
    // names the resolved path, not the name given to playEffect.
    EXPECT_EQ(warnedNames(), std::vector<std::string>{"sound: " + junk.string()});
}

TEST_F(SdlMixer, UnknownDriverFallsBackToSilenceWithAWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto backend = engine::openBestAudioBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(dynamic_cast<engine::SilentAudioBackend*>(backend.get()), nullptr)
        << "expected the silent backend when no device opens";
    const auto warns = warnedNames();
    ASSERT_EQ(warns.size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(warns[0].rfind("audio device: ", 0), 0u) << "got " << warns[0];
    // The silent fallback still answers as a backend must.
    audio.setBackend(std::move(backend));
    audio.playBackgroundMusic("hello.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

// Peak absolute sample of each stereo side in a raw S16 interleaved file.
struct Peaks {
    std::size_t frames = 0;
    int left = 0;
    int right = 0;
};

// A file that cannot be opened yields no bytes, hence zero frames and zero peaks. That looks like
// silence, so callers must check `frames` before they believe the peaks.
Peaks readPeaks(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Peaks peaks;
    // A frame is two sides of two bytes each. The division drops an incomplete tail: 10 bytes
    // count as 2 frames.
    peaks.frames = bytes.size() / 4;
    for (std::size_t f = 0; f < peaks.frames; ++f) {
        std::int16_t side[2];
        std::copy_n(bytes.data() + f * 4, 4, reinterpret_cast<char*>(side));
        // Widening to int before taking the absolute value lets the lowest sample, -32768, become
        // 32768, which 16 bits could not hold.
        peaks.left = std::max(peaks.left, std::abs(static_cast<int>(side[0])));
        peaks.right = std::max(peaks.right, std::abs(static_cast<int>(side[1])));
    }
    return peaks;
}

struct DiskCase {
    const char* what;
    float pan;
    float gain;
    float effectsVolume;
    bool leftSounds;
    bool rightSounds;
};

TEST_F(SdlMixer, DiskDriverReceivesTheEffectPannedAndScaled) {
    const DiskCase cases[] = {
        {"centre", 0.0f, 1.0f, 1.0f, true, true},
        {"full left", -1.0f, 1.0f, 1.0f, true, false},
        {"full right", 1.0f, 1.0f, 1.0f, false, true},
        {"gain 0", 0.0f, 0.0f, 1.0f, false, false},
        {"effects volume 0", 0.0f, 1.0f, 0.0f, false, false},
    };
    constexpr int kLoud = 1000;  // the spoken fixture peaks far above this; silence is exactly 0
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path out = scratchDir() / "disk-output.raw";
        // Without this, a case that wrote nothing could be judged by the output of the case before
        // it.
        fs::remove(out);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        SdlMixerAudioBackend* mixer = openMixer();
        ASSERT_NE(mixer, nullptr);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // Mix_QuerySpec returns how many times the device is open, so 1 also shows that the
        // previous case closed its own. The two checks after it guard the sample layout that
        // readPeaks assumes.
        ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, 2);
        audio.setEffectsVolume(c.effectsVolume);
        unsigned id = audio.playEffect("hello.mp3", false, 1.0f, c.pan, c.gain);
        ASSERT_TRUE(waitUntil([&] { return !mixer->isEffectActive(id); }));
        audio.reset();  // closes the device, so every mixed buffer is in the file
        SDL_Quit();
        const Peaks peaks = readPeaks(out);
        // Guards the silent cases, which an empty file would pass. At 44100 Hz, for example, more
        // than 22050 frames are required.
        ASSERT_GT(peaks.frames, static_cast<std::size_t>(rate / 2)) << "expected at least half a second written";
        EXPECT_EQ(peaks.left >= kLoud, c.leftSounds) << "left peak " << peaks.left;
        EXPECT_EQ(peaks.right >= kLoud, c.rightSounds) << "right peak " << peaks.right;
        // Stricter than the threshold above: a peak of 500 is under kLoud and would pass there,
        // but a side meant to be silent must be exactly 0.
        if (!c.leftSounds) {
            EXPECT_EQ(peaks.left, 0) << "expected exact silence on the left";
        }
        if (!c.rightSounds) {
            EXPECT_EQ(peaks.right, 0) << "expected exact silence on the right";
        }
        // The reset above ended this case's setup, so the resolver is installed again for the next
        // one, as SetUp does after its own reset.
        audio.setResolver([](const std::string& name) { return kFixtures + name; });
    }
}

}  // namespace
