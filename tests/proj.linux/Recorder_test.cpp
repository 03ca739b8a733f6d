// The recording's script: what the window handed the game, frame by frame, becomes steps that the
// script runner plays on the same frames with the same points. Each case is read back with the
// script parser and played on paper by the runner's timing rules (a step starts where the one before
// ended; a timed gesture ends with its last input), which must give back every input on its frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "proj.linux/Recorder.hpp"
#include "proj.linux/ScriptSteps.hpp"

namespace {

using host::RecordedInput;
using Kind = RecordedInput::Kind;

// The inputs a parsed script delivers, with the frame each one is handed over in.
std::vector<RecordedInput> played(const host::ParsedScript& script) {
    std::vector<RecordedInput> out;
    // The frame in which the next step starts. For a tap held from frame 5 to 8, a wait of 5
    // frames moves it to 5, the offsets [0, 3] give down at 5 and up at 8, and it then rests at 8.
    std::uint64_t cursor = 0;
    for (const host::ScriptStep& s : script.steps) {
        if (s.kind == host::ScriptStep::Kind::Frames) {
            cursor += static_cast<std::uint64_t>(s.count);
            continue;
        }
        EXPECT_FALSE(s.at.empty()) << "every recorded gesture is timed: " << s.text;
        // Skipped after the failure is noted, because taking the last offset of an empty list
        // below would be undefined.
        if (s.at.empty()) continue;
        std::vector<engine::Vec2> points;
        std::vector<Kind> kinds;
        // Keys have no position, so both of their points stay at zero, as in the recorded inputs.
        if (s.kind == host::ScriptStep::Kind::Key) {
            kinds = {Kind::KeyDown, Kind::KeyUp};
            points = {{}, {}};
        } else {
            points.push_back(s.target.point);
            kinds.push_back(Kind::Down);
            for (engine::Vec2 p : s.path) {
                points.push_back(p);
                kinds.push_back(Kind::Move);
            }
            // A tap lifts where it went down, while a drag carries a separate end point.
            points.push_back(s.kind == host::ScriptStep::Kind::Tap ? s.target.point : s.other.point);
            kinds.push_back(Kind::Up);
        }
        // Offsets pair with inputs one to one: two for a tap or a key, and two more than the
        // number of path points for a drag.
        EXPECT_EQ(kinds.size(), s.at.size()) << s.text;
        // Bounded by both lists, so a count mismatch reports a failure without reading past the
        // shorter one.
        for (std::size_t i = 0; i < kinds.size() && i < s.at.size(); ++i)
            out.push_back({kinds[i], cursor + static_cast<std::uint64_t>(s.at[i]), points[i]});
        // A gesture ends with its last input, so the next step may begin in that same frame.
        cursor += static_cast<std::uint64_t>(s.at.back());
    }
    return out;
}

// Turns inputs into text, so that a mismatch prints both sequences in readable form. Coordinates
// go through the stream's default six significant digits, so closer differences do not show here.
std::string describe(const std::vector<RecordedInput>& inputs) {
    std::ostringstream out;
    // Indexed by the input's kind, so the order must match the enum's values. A new or moved kind
    // needs the same change here.
    const char* names[] = {"down", "move", "up", "key down", "key up"};
    for (const RecordedInput& in : inputs)
        out << names[in.kind] << "@" << in.frame << "(" << in.at.x << "," << in.at.y << ") ";
    return out.str();
}

// One recording and what its replay must deliver.
struct Case {
    const char* what;
    std::vector<RecordedInput> inputs;
    // Frames count from 0, so a run of 10 frames ends on frame 9.
    std::uint64_t frames;                 // the run's length
    // Left empty when the replay equals the recording; filled in only where the script has to
    // change something.
    std::vector<RecordedInput> replayed;  // what the script delivers, when not the inputs themselves
    const char* scriptPart;               // a part of the script's text
};

TEST(Recorder, TheScriptDeliversEveryInputOnItsFrameAtItsPoint) {
    // Offsets count from the gesture's own start: the drag that begins at frame 3 with moves at 4,
    // 4, 4 and 7 and a lift at 9 gives [0, 1, 1, 1, 4, 6]. The unfinished drag is lifted at its
    // last known point on frame 9, the last of 10, which is offset 4. Steps cannot overlap, so
    // Back pressed at 6 during a touch moves to the lift at 9 and keeps its one-frame hold, coming
    // up at 10.
    const Case cases[] = {
        {"nothing: the script only lasts as long", {}, 10, {}, "{\"frames\": 9}"},
        {"a press held three frames is a tap",
         {{Kind::Down, 5, {10, 20}}, {Kind::Up, 8, {10, 20}}},
         20,
         {},
         "{\"tap\": [10, 20], \"at\": [0, 3]}"},
        {"a tap on the very first frame, down and up in one frame",
         {{Kind::Down, 0, {1.5f, 2.25f}}, {Kind::Up, 0, {1.5f, 2.25f}}},
         1,
         {},
         "{\"tap\": [1.5, 2.25], \"at\": [0, 0]}"},
        {"a drag keeps every move, several in one frame, and lifts where the finger did",
         {{Kind::Down, 3, {100, 100}},
          {Kind::Move, 4, {110, 101}},
          {Kind::Move, 4, {120, 103}},
          {Kind::Move, 4, {130, 107}},
          {Kind::Move, 7, {129.5f, 90}},
          {Kind::Up, 9, {128, 88}}},
         12,
         {},
         "{\"drag\": [100, 100], \"path\": [[110, 101], [120, 103], [130, 107], [129.5, 90]], \"to\": [128, 88], "
         "\"at\": [0, 1, 1, 1, 4, 6]}"},
        {"a press and release at two points with no move is a drag with no path",
         {{Kind::Down, 2, {10, 10}}, {Kind::Up, 3, {12, 10}}},
         5,
         {},
         "\"path\": []"},
        {"the Back key, then a tap in the frame the key came up in",
         {{Kind::KeyDown, 30, {}}, {Kind::KeyUp, 32, {}}, {Kind::Down, 32, {5, 5}}, {Kind::Up, 33, {5, 5}}},
         40,
         {},
         "{\"key\": \"back\", \"at\": [0, 2]}"},
        {"points keep their float exactly",
         {{Kind::Down, 1, {123.456f, 0.1f}}, {Kind::Up, 2, {123.456f, 0.1f}}},
         3,
         {},
         "[123.456, 0.1]"},
        {"a finger still down when the run ends is lifted on its last frame",
         {{Kind::Down, 5, {50, 60}}, {Kind::Move, 6, {51, 60}}},
         10,
         {{Kind::Down, 5, {50, 60}}, {Kind::Move, 6, {51, 60}}, {Kind::Up, 9, {51, 60}}},
         "\"to\": [51, 60], \"at\": [0, 1, 4]"},
        {"Back pressed while the finger is down is played when it lifts",
         {{Kind::Down, 5, {50, 60}}, {Kind::KeyDown, 6, {}}, {Kind::KeyUp, 7, {}}, {Kind::Up, 9, {50, 60}}},
         12,
         {{Kind::Down, 5, {50, 60}}, {Kind::Up, 9, {50, 60}}, {Kind::KeyDown, 9, {}}, {Kind::KeyUp, 10, {}}},
         "{\"key\": \"back\", \"at\": [0, 1]}"},
    };
    for (const Case& c : cases) {
        // The path is not used in this test, since script() returns the text and nothing calls
        // write().
        host::Recorder recorder("unused.json");
        for (const RecordedInput& in : c.inputs) recorder.add(in.kind, in.frame, in.at);
        std::string text = recorder.script(c.frames);
        host::ParsedScript parsed = host::parseScript(text, "recorded.json");
        // A script that does not parse has no steps worth comparing, so the test stops here and
        // prints the text.
        ASSERT_TRUE(parsed.error.empty()) << c.what << ": " << parsed.error << "\n" << text;
        const std::vector<RecordedInput>& want = c.replayed.empty() ? c.inputs : c.replayed;
        EXPECT_EQ(describe(played(parsed)), describe(want)) << c.what << "\n" << text;
        EXPECT_NE(text.find(c.scriptPart), std::string::npos) << c.what << ": expected " << c.scriptPart << " in\n"
                                                              << text;
        // The steps span one frame less than the run, because the first starts on frame 0 and the
        // last ends on the final frame. For the three-frame tap in a run of 20, that is 5 + 3 + 11
        // = 19, plus 1.
        std::uint64_t length = 0;
        for (const host::ScriptStep& s : parsed.steps)
            length += s.kind == host::ScriptStep::Kind::Frames ? static_cast<std::uint64_t>(s.count)
                                                               : static_cast<std::uint64_t>(s.at.back());
        EXPECT_EQ(length + 1, c.frames) << c.what << ": the replay runs as many frames as the recording\n" << text;
    }
}

// The start-up check and the final write are tested against the same folder, which holds one
// subfolder and deliberately has no "missing" folder.
TEST(Recorder, TheFileIsCheckedAtStartAndWrittenWhole) {
    const char* base = std::getenv("TESSALY_TEST_TMP");
    namespace fs = std::filesystem;
    fs::path root = fs::path(base && *base ? base : fs::temp_directory_path().string()) / "recorder";
    // The count of entries below relies on starting from an empty folder.
    fs::remove_all(root);
    fs::create_directories(root / "folder");
    std::string problem;
    // A file that does not exist yet is acceptable as long as it could be created.
    EXPECT_TRUE(host::checkRecordFile((root / "play.json").string(), &problem)) << problem;
    EXPECT_FALSE(host::checkRecordFile((root / "folder").string(), &problem));
    EXPECT_NE(problem.find("is a folder, not a file"), std::string::npos) << problem;
    EXPECT_FALSE(host::checkRecordFile((root / "missing" / "play.json").string(), &problem));
    EXPECT_NE(problem.find("cannot write"), std::string::npos) << problem;
    // The one entry is the subfolder made above. Trying whether play.json can be written must not
    // leave it there, or the count would be 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1)
        << "the checks leave no file behind";

    host::Recorder recorder((root / "play.json").string());
    recorder.add(Kind::Down, 2, {1, 2});
    recorder.add(Kind::Up, 3, {1, 2});
    std::string error;
    ASSERT_TRUE(recorder.write(10, &error)) << error;
    std::ifstream in(root / "play.json");
    std::ostringstream text;
    text << in.rdbuf();
    // The file holds exactly the text that script() gives for the same run length, with nothing
    // added or cut off.
    EXPECT_EQ(text.str(), recorder.script(10));
    // Writing does not create the parent folder; it reports failure through its return value.
    EXPECT_FALSE(host::Recorder((root / "missing" / "play.json").string()).write(10, &error));
}

}  // namespace
