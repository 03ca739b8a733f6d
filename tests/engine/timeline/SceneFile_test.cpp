// Scene files as node trees: what a file builds, instances of other files, the cache of parsed
// files, and the fall-backs for broken input.
#include "engine/timeline/SceneFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "SceneFixture.hpp"
#include "engine/base/Ref.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/scene/Node.hpp"
#include "engine/scene/Sprite.hpp"
#include "engine/timeline/Timeline.hpp"

namespace {

using engine::Node;
using engine::Sprite;
using timeline_test::SceneTest;

using SceneFileTree = SceneTest;

// A missing node is recorded as a failure but still returned as null, because the fatal ASSERT_*
// macros work only in functions returning void. A caller that dereferences the result directly
// therefore crashes on a wrong path.
Node* at(Node* root, const char* path) {
    Node* n = root->childByPath(path);
    EXPECT_NE(n, nullptr) << "no node at \"" << path << "\"";
    return n;
}

bool isPlaceholder(const Node* n) {
    auto* mark = n ? dynamic_cast<Sprite*>(n->childByName("placeholder")) : nullptr;
    return mark && mark->texture() && mark->texture()->isPlaceholder();
}

TEST_F(SceneFileTree, BuildsNodesOfEachTypeWithTheirProperties) {
    engine::RefPtr<Node> room(engine::loadSceneFile("room.csb"));
    EXPECT_EQ(room->name(), "room");
    EXPECT_EQ(room->contentSize(), (engine::Size{960, 640})) << "the file's size is the root's";
    // Fatal, so a wrong tree stops here. The five are bg, btns, sparkle, dumy and mainGirl;
    // mainGirl is looked into by the instance test below.
    ASSERT_EQ(room->children().size(), 5u);

    auto* bg = dynamic_cast<Sprite*>(at(room.get(), "bg"));
    ASSERT_NE(bg, nullptr) << "\"bg\" must be a sprite";
    EXPECT_EQ(bg->contentSize(), (engine::Size{40, 20})) << "a sprite takes its picture's size";
    EXPECT_EQ(bg->anchor(), (engine::Vec2{0.5f, 0.5f}));
    EXPECT_EQ(bg->position(), (engine::Vec2{480, 320}));
    EXPECT_EQ(bg->localZ(), -1);

    Node* btns = at(room.get(), "btns");
    EXPECT_EQ(dynamic_cast<Sprite*>(btns), nullptr);
    EXPECT_EQ(btns->contentSize(), (engine::Size{960, 120}));
    EXPECT_EQ(btns->anchor(), (engine::Vec2{0, 0}));
    EXPECT_EQ(btns->localZ(), 2);
    EXPECT_EQ(at(room.get(), "btns/grid/btn_0")->contentSize(), (engine::Size{10, 30}));
    Node* btn1 = at(room.get(), "btns/grid/btn_1");
    EXPECT_EQ(btn1->contentSize(), (engine::Size{50, 50})) << "a given size wins over the picture's";
    EXPECT_EQ(btn1->anchor(), (engine::Vec2{0, 0}));

    auto* sparkle = dynamic_cast<engine::ParticleSystem*>(at(room.get(), "sparkle"));
    ASSERT_NE(sparkle, nullptr) << "\"sparkle\" must be a particle system";
    EXPECT_EQ(sparkle->position(), (engine::Vec2{10, 20})) << "the node's position wins over the emitter's";

    // The values differ from what an unread field leaves behind (visible, opacity 255, scale 1),
    // so a dropped field shows up. The two scales differ so that swapped axes show up too.
    Node* dumy = at(room.get(), "dumy");
    EXPECT_FLOAT_EQ(dumy->rotation(), 30);
    EXPECT_EQ(dumy->opacity(), 128);
    EXPECT_FALSE(dumy->isVisible());
    EXPECT_EQ(dumy->color(), (engine::Color3B{255, 0, 10}));
    EXPECT_FLOAT_EQ(dumy->scaleX(), 2);
    EXPECT_FLOAT_EQ(dumy->scaleY(), 3);
    EXPECT_EQ(dumy->anchor(), (engine::Vec2{0.5f, 1}));
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings().empty()) << "first warning: " << warnings().front();
}

TEST_F(SceneFileTree, ChildrenDrawInZOrderThenFileOrder) {
    engine::RefPtr<Node> room(engine::loadSceneFile("room.csb"));
    std::vector<const Node*> order;
    room->collectDrawOrder(order);
    // A node's place in the draw list. A node that is not in the list gets order.size(), a place
    // after the whole list.
    auto index = [&](const Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    const Node* bg = room->childByName("bg");
    const Node* girl = room->childByName("mainGirl");
    const Node* btns = room->childByName("btns");
    const Node* sparkle = room->childByName("sparkle");
    EXPECT_LT(index(bg), index(room.get())) << "z -1 draws behind its parent";
    EXPECT_LT(index(sparkle), index(girl)) << "z 0 (sparkle) before z 1 (mainGirl)";
    EXPECT_LT(index(girl), index(btns)) << "z 1 (mainGirl) before z 2 (btns)";
}

TEST_F(SceneFileTree, FileNodeInstantiatesTheOtherFileWithItsOverrides) {
    engine::RefPtr<Node> room(engine::loadSceneFile("room.csb"));
    Node* girl = at(room.get(), "mainGirl");
    EXPECT_EQ(girl->position(), (engine::Vec2{300, 200})) << "the instance's position overrides girl.csb's [1, 2]";
    EXPECT_FLOAT_EQ(girl->scaleX(), 0.5f);
    EXPECT_EQ(girl->localZ(), 1);
    EXPECT_NE(dynamic_cast<Sprite*>(at(girl, "center/body/head")), nullptr);
    EXPECT_NE(girl->childByName("extra"), nullptr) << "the instance's own children are added to the other file's";
    // "mouth" lies four levels below the room, at mainGirl/center/body/mouth, so the search by
    // name has to go down into the instanced file's nodes.
    EXPECT_EQ(room->findDescendant("mouth"), girl->childByPath("center/body/mouth"));

    // Loaded after the room, while girl.csb's parsed data can still be cached: overrides or the
    // "extra" child written into that shared data would show up here.
    engine::RefPtr<Node> alone(engine::loadSceneFile("girl.csb"));
    EXPECT_EQ(alone->name(), "girl");
    EXPECT_EQ(alone->position(), (engine::Vec2{1, 2}));
    EXPECT_EQ(alone->childByName("extra"), nullptr);
}

TEST_F(SceneFileTree, EveryLoadBuildsItsOwnTree) {
    engine::RefPtr<Node> first(engine::loadSceneFile("girl.csb"));
    engine::RefPtr<Node> second(engine::loadSceneFile("girl.csb"));
    // Both trees are held at this point, so different addresses do mean different nodes, not one
    // address used twice.
    ASSERT_NE(first.get(), second.get());
    first->childByPath("center/body")->setScale(4);
    EXPECT_FLOAT_EQ(second->childByPath("center/body")->scaleX(), 1) << "trees must not share nodes";
}

TEST_F(SceneFileTree, FileIsParsedOncePerProcess) {
    std::string dir = timeline_test::testTmpDir();
    // Opening an ofstream does not create missing folders, so the folder has to exist before the
    // first write.
    std::filesystem::create_directories(dir);
    std::string path = dir + "/timeline_cache_probe.csb";
    auto write = [&](const char* rootName) {
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the next load. write("before") gives {"version": 1, "root": {"name": "before"}}.
        std::ofstream(path) << R"({"version": 1, "root": {"name": ")" << rootName << R"("}})";
    };
    // Whatever name is asked for leads to the probe file. SetUp puts the usual lookup back before
    // the next test.
    engine::setSceneFileResolver([&](const std::string&) { return path; });
    write("before");
    EXPECT_EQ(engine::RefPtr<Node>(engine::loadSceneFile("probe.csb"))->name(), "before");
    write("after");
    EXPECT_EQ(engine::RefPtr<Node>(engine::loadSceneFile("probe.csb"))->name(), "before")
        << "a second load must use the parsed data, not read the file again";
    EXPECT_FALSE(engine::Timeline::load("probe.csb")->hasAnimation("x"));
    // Reading "after" once the cache is empty also proves that the second write reached the file,
    // so the "before" above came from the cache and not from a failed write.
    engine::clearSceneFileCache();
    EXPECT_EQ(engine::RefPtr<Node>(engine::loadSceneFile("probe.csb"))->name(), "after");
    std::filesystem::remove(path);
}

// --- broken input ---

struct BadInput {
    const char* file;
    std::vector<std::string> warnings;  // exactly these, in order
    const char* log;                    // a log line must contain this
    // Runs last and gets a root already known to be non-null. An ASSERT inside it leaves only this
    // function, not the test body.
    std::function<void(Node*)> check;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a failure
// would show the struct as raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) { *os << c.file; }

// Each case is a test of its own with its own SetUp and TearDown, so it starts with an empty trace
// and no parsed files, and warnings given at parse time appear again.
class SceneFileBadInput : public SceneTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(SceneFileBadInput, WarnsLogsAndStillGivesANode) {
    const BadInput& c = GetParam();
    engine::RefPtr<Node> root(engine::loadSceneFile(c.file));
    ASSERT_NE(root.get(), nullptr);
    // Compares the whole list, so an additional warning fails the case as much as a missing one.
    // This runs before `check`, which therefore cannot affect it.
    EXPECT_EQ(warnings(), c.warnings);
    EXPECT_TRUE(logged(c.log)) << "expected a log line containing \"" << c.log << "\"";
    c.check(root.get());
}

const BadInput kBadInputs[] = {
    {"bad_syntax.csb",
     {"scene file:bad_syntax.csb"},
     "bad_syntax.csb: syntax error at line 3, column",
     [](Node* n) { EXPECT_TRUE(isPlaceholder(n)) << "a file that does not parse shows the magenta placeholder"; }},
    {"not_object.csb",
     {"scene file:not_object.csb"},
     "not_object.csb: the top level must be an object",
     [](Node* n) { EXPECT_TRUE(isPlaceholder(n)); }},
    {"absent.csb",
     {"scene file:absent.csb"},
     "absent.csb: not found",
     [](Node* n) {
         EXPECT_TRUE(isPlaceholder(n));
         // With no file to take a name from, the root is named after the request, extension
         // included; a parsed file names its own root, as "room" does.
         EXPECT_EQ(n->name(), "absent.csb");
     }},
    {"self.csb",
     {"scene file:self.csb"},
     "instance of self.csb inside itself",
     [](Node* n) {
         // The outer file still builds normally; only the instance that would start the cycle is
         // replaced.
         EXPECT_EQ(n->name(), "me");
         EXPECT_TRUE(isPlaceholder(n->childByName("again"))) << "the cyclic instance becomes a placeholder";
     }},
    {"cycle_a.csb",
     {"scene file:cycle_a.csb"},
     "cycle_b.csb: instance of cycle_a.csb inside itself",
     [](Node* n) {
         // The chain is cycle_a, toB (cycle_b), toA (cycle_a again). The repeat is two files deep,
         // so comparing an instance with just the file that holds it would not find it.
         Node* b = n->childByName("toB");
         ASSERT_NE(b, nullptr);
         EXPECT_NE(b->childByName("toA"), nullptr);
         EXPECT_TRUE(isPlaceholder(b->childByName("toA")));
     }},
    {"missing_ref.csb",
     {"scene file:nowhere.csb"},
     "nowhere.csb: not found",
     [](Node* n) {
         Node* gone = n->childByName("gone");
         // Also guards the dereference below, since isPlaceholder is false for null.
         ASSERT_TRUE(isPlaceholder(gone));
         EXPECT_EQ(gone->position(), (engine::Vec2{4, 5})) << "the instance keeps its own fields";
     }},
    {"bad_fields.csb",
     {"scene file:bad_fields.csb"},
     "bad_fields.csb: root/curvy.type: unknown node type \"spline\"",
     [](Node* n) {
         EXPECT_EQ(n->position(), (engine::Vec2{0, 0})) << "a wrong-typed field keeps its default";
         Node* curvy = n->childByName("curvy");
         ASSERT_NE(curvy, nullptr);
         EXPECT_EQ(dynamic_cast<Sprite*>(curvy), nullptr) << "an unknown type is a plain node";
         EXPECT_EQ(curvy->position(), (engine::Vec2{5, 6})) << "its other fields are still read";
         auto* pic = dynamic_cast<Sprite*>(n->childByName("pic"));
         ASSERT_NE(pic, nullptr);
         // The picture was given as a number: the node stays a sprite but has no texture, not even
         // the placeholder one.
         EXPECT_EQ(pic->texture(), nullptr);
         EXPECT_FLOAT_EQ(pic->scaleX(), 1);
         EXPECT_EQ(pic->opacity(), 255) << "opacity 900 is clamped to 255";
         Node* plain = n->childByName("plain");
         ASSERT_NE(plain, nullptr);
         // Read correctly although picture, z and visible of the same node are refused: one bad
         // field does not spoil its neighbours.
         EXPECT_FLOAT_EQ(plain->rotation(), 15);
         EXPECT_TRUE(plain->isVisible());
         Node* noFile = n->childByName("noFile");
         // Needed before the next check, which a missing node would pass because
         // isPlaceholder(nullptr) is false.
         ASSERT_NE(noFile, nullptr);
         EXPECT_FALSE(isPlaceholder(noFile)) << "a \"file\" node without a file is a plain node";
         Node* last = n->childByName("last");
         ASSERT_NE(last, nullptr) << "a child that is not an object is skipped, the next ones are read";
         EXPECT_EQ(last->position(), (engine::Vec2{0, 0}));
         EXPECT_EQ(last->anchor(), (engine::Vec2{0.5f, 0.5f}));
     }},
};

// GoogleTest allows only letters, digits and underscores in these names, so the extension is cut
// off: "bad_syntax.csb" becomes "bad_syntax". The names must also be unique within the table.
std::string caseName(const ::testing::TestParamInfo<BadInput>& c) {
    std::string name = c.param.file;
    return name.substr(0, name.find('.'));
}
INSTANTIATE_TEST_SUITE_P(Table, SceneFileBadInput, ::testing::ValuesIn(kBadInputs), caseName);

TEST_F(SceneFileTree, WrongTypedFieldsAreEachLoggedWithWhereTheyAre) {
    engine::RefPtr<Node> root(engine::loadSceneFile("bad_fields.csb"));
    // In these texts a slash steps to a child by name and a dot to a field, as in root/pic.scale;
    // the entry that is not a node has no name and is given by index, root.children[4].
    const char* expected[] = {
        "fps: expected a whole number, got a string",
        "colour: unknown key",
        "root.position: expected [x, y], got a string",
        "root/pic.picture: expected a file name, got a number",
        "root/pic.scale: expected a number or [sx, sy], got a string",
        "root/plain.picture: \"picture\" applies to sprites only",
        "root/plain.z: expected a whole number, got a string",
        "root/plain.visible: expected true or false, got a string",
        "root/noFile: a \"file\" node needs \"file\"",
        "root.children[4]: expected a node object, got a number",
        "root/last.position: expected [x, y], got an array",
        "animations.backwards: \"end\" is before \"start\"",
        "animations.broken: needs both \"start\" and \"end\"",
        "unknown property \"wobble\"",
        "keys[0].value: expected [x, y], got a string",
        "keys[0].ease: unknown ease",
    };
    // Each text may match anywhere in the log, so order is not checked, and a failure does not
    // stop the loop: one run lists all the missing texts.
    for (const char* text : expected) EXPECT_TRUE(logged(text)) << "expected a log line containing \"" << text << "\"";
}

TEST_F(SceneFileTree, ABrokenFileWarnsOnEveryLoadAndAProblemFileOnlyOnce) {
    engine::loadSceneFile("bad_syntax.csb");
    engine::loadSceneFile("bad_syntax.csb");
    engine::loadSceneFile("bad_fields.csb");
    engine::loadSceneFile("bad_fields.csb");
    // Four loads give three warnings: the second load of bad_fields.csb uses the parsed data and
    // reports nothing. All four must share one test, since TearDown clears the cache.
    std::vector<std::string> expected{"scene file:bad_syntax.csb", "scene file:bad_syntax.csb",
                                      "scene file:bad_fields.csb"};
    EXPECT_EQ(warnings(), expected)
        << "each placeholder shown is a warning; a file's problems are reported when it is parsed";
}

}  // namespace
