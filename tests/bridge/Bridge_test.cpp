// The host message bridge: conversions, the registry, dispatch on the main thread, the banner-size
// report, sending, destroyed targets, and hostile host texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/base/Trace.hpp"
#include "engine/scene/Director.hpp"
#include "engine/storage/Settings.hpp"

namespace {

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// A readable form of a value for failure messages.
std::string describe(const Value& v) {
    // The switch has no default, so a type outside these cases falls through to "?" at the end.
    // Vectors and maps recurse, and a comma goes in only once the text is longer than its opening
    // bracket: the strings "a" and "b" in a vector give ["a","b"]. Quotes inside strings are not
    // escaped, so the result is for reading and not for parsing.
    switch (v.type()) {
        case Value::Type::Null:
            return "null";
        case Value::Type::Bool:
            return v.asBool() ? "true" : "false";
        case Value::Type::Int:
            return std::to_string(v.asInt());
        case Value::Type::Real:
            return std::to_string(v.asReal());
        case Value::Type::String:
            return "\"" + v.asString() + "\"";
        case Value::Type::Vector: {
            std::string s = "[";
            for (const Value& e : *v.vector()) s += (s.size() > 1 ? "," : "") + describe(e);
            return s + "]";
        }
        case Value::Type::Map: {
            std::string s = "{";
            for (const auto& [k, e] : *v.map()) s += (s.size() > 1 ? "," : "") + k + ":" + describe(e);
            return s + "}";
        }
    }
    return "?";
}

// Counts nested containers, not values: 7 gives 0, an empty map gives 1, and {"a":{"a":7}} gives
// 2. It relies on map() and vector() returning null for a value of another type.
int depthOf(const Value& v) {
    int deepest = 0;
    if (const ValueMap* m = v.map())
        for (const auto& [k, e] : *m) deepest = std::max(deepest, depthOf(e));
    if (const ValueVector* a = v.vector())
        for (const Value& e : *a) deepest = std::max(deepest, depthOf(e));
    return (v.map() || v.vector()) ? deepest + 1 : 0;
}

// One recorded call, held by value so that it can be checked after the node and the message are
// gone. The hadData flag is kept apart from data because a null pointer and a pointer to a Null
// value would otherwise look the same.
struct Call {
    engine::Node* sender = nullptr;
    bool hadData = false;
    Value data;
    std::uint64_t frame = 0;
    std::thread::id thread;
};

// A node answering host messages; it records every call in a log that outlives it.
class Probe : public engine::Node {
public:
    // The log is borrowed: it must outlive the node, which is how a test can check the calls of a
    // probe that has been destroyed.
    explicit Probe(std::vector<Call>* calls) : calls_(calls) {}
    // The selector signature carries the parameters as an untyped pointer. The cast holds only
    // while the bridge passes an engine::Value, and the value is copied here so that the record
    // does not depend on the pointer afterwards.
    void onMessage(engine::Node* sender, void* data) {
        calls_->push_back({sender, data != nullptr, data ? *static_cast<Value*>(data) : Value(),
                           engine::Director::instance().frame(), std::this_thread::get_id()});
    }

private:
    std::vector<Call>* calls_;
};

// Each test starts with an empty registry, a fresh running scene and bridge hooks that end in this
// object. Probes record into calls, outgoing messages into sent, and everything logged is read
// back from the trace.
class BridgeTest : public ::testing::Test {
protected:
    // The director, settings, trace and registry are shared by the whole process, so they are
    // cleared before use rather than trusting what an earlier test left. The trace is cleared
    // after the settings reset, so nothing that reset records can be counted by a test.
    void SetUp() override {
        engine::Director::instance().reset();
        engine::Settings::instance().reset();
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(true);
        NDKHelper::RemoveAllSelectors();
        // The sink captures this fixture, so it must be taken out again before the fixture is
        // destroyed; TearDown does that first.
        setHostMessageSink([this](const std::string& json) { sent.push_back(json); });
        setHostMessageHandler(handleHostMessageText);
        scene = engine::Scene::create("BridgeTestScene");
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        setHostMessageSink(nullptr);
        setHostMessageHandler(nullptr);
        NDKHelper::RemoveAllSelectors();
        engine::Director::instance().reset();
        engine::Settings::instance().reset();
        engine::Trace::instance().setRecording(false);
        engine::Trace::instance().clear();
    }

    // The scene keeps the probe alive, not the registration: taking the probe out of the scene
    // lets it die while its entry stays in the list. The returned pointer is therefore usable only
    // while the probe is still held. Without a log of its own the probe writes to calls.
    Probe* addProbe(const char* name, const char* group = "test", std::vector<Call>* log = nullptr) {
        Probe* probe = engine::make<Probe>(log ? log : &calls);
        scene->addChild(probe);
        NDKHelper::AddSelector(group, name, ndkSelector(&Probe::onMessage), probe);
        return probe;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step();
    }
    // Delivers a host text as the JNI entry does and lets the selector run.
    static void deliver(const std::string& text) {
        receiveFromHost(text);
        // Two steps are the minimum: the first handles the text and queues the call-back action,
        // and the second runs the selector.
        steps(2);
    }
    static std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const engine::TraceEvent& e : engine::Trace::instance().events())
            if (e.ev == "log") lines.push_back(e["text"].asString());
        return lines;
    }
    // Matches any part of any line logged since the trace was last cleared, so a test with several
    // cases has to clear the trace between them or an earlier case could satisfy a later one.
    static bool logged(const std::string& fragment) {
        for (const std::string& line : logLines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }
    // Keeps the order of the registry, which lets the index tests compare exact positions as well
    // as contents.
    static std::vector<std::string> names(const std::vector<NDKCallbackNode>& list) {
        std::vector<std::string> out;
        for (const NDKCallbackNode& e : list) out.push_back(e.getGroup() + "/" + e.getName());
        return out;
    }

    engine::Scene* scene = nullptr;
    std::vector<std::string> sent;
    std::vector<Call> calls;
};

// --- conversions ------------------------------------------------------------------------------

TEST(BridgeConversions, JsonBecomesDictionariesArraysAndStrings) {
    struct Case {
        const char* json;
        Value expected;
    };
    // Scalars all turn into strings: whole numbers keep every digit, reals are cut to six
    // significant digits, so 1234567.0 loses its last one, and booleans become "1" or "0". A null
    // stays a Null value and keeps its place in an array, so later elements do not shift.
    const Case cases[] = {
        {"7", "7"},
        {"-12", "-12"},
        {"9007199254740993", "9007199254740993"},  // beyond a double's exact integers
        {"3.5", "3.5"},
        {"0.1", "0.1"},
        {"100.0", "100"},
        {"1234567.0", "1.23457e+06"},  // six significant digits
        {"0.000000125", "1.25e-07"},
        {"true", "1"},
        {"false", "0"},
        {"\"text\"", "text"},
        {"\"\\u00e9\\ud83d\\ude00\"", "\xc3\xa9\xf0\x9f\x98\x80"},
        {"null", Value()},
        {"[]", ValueVector{}},
        {"{}", ValueMap{}},
        {"[1, \"a\", false, null]", ValueVector{"1", "a", "0", Value()}},
        {"{\"n\": 7, \"inner\": {\"ok\": true, \"list\": [2.5]}}",
         ValueMap{{"n", "7"}, {"inner", ValueMap{{"ok", "1"}, {"list", ValueVector{"2.5"}}}}}},
    };
    for (const Case& c : cases) {
        json_error_t error;
        // Jansson accepts only an array or an object at the top level unless JSON_DECODE_ANY is
        // given, and the bare scalars in the table need it.
        json_t* json = json_loads(c.json, JSON_DECODE_ANY, &error);
        ASSERT_NE(json, nullptr) << c.json << ": " << error.text;
        Value got = NDKHelper::GetObjectFromJson(json);
        // The JSON tree is released before the comparison, so the converted value has to stand on
        // its own by then.
        json_decref(json);
        EXPECT_EQ(got, c.expected) << c.json << ": expected " << describe(c.expected) << ", got " << describe(got);
    }
    EXPECT_TRUE(NDKHelper::GetObjectFromJson(nullptr).isNull()) << "no JSON value gives no object";
}

// This direction is not the inverse of the one above: a number that came in as "7" goes out as a
// string, while a true Int, Real, Bool or Null has no form at all. A left-out vector element
// closes the gap, so {7, "a", 2.5} becomes ["a"] with "a" moved from index 1 to 0.
TEST(BridgeConversions, DictionariesArraysAndStringsBecomeJson) {
    struct Case {
        Value object;
        const char* expected;  // nullptr: no JSON value
    };
    const Case cases[] = {
        {ValueMap{{"bundleid", "loadADMob"}}, "{\"bundleid\":\"loadADMob\"}"},
        {ValueVector{"a", "b"}, "[\"a\",\"b\"]"},
        {"text", "\"text\""},
        {ValueMap{{"list", ValueVector{"x", ValueMap{}}}}, "{\"list\":[\"x\",{}]}"},
        // Only dictionaries, arrays and strings have a JSON form; the rest are left out.
        {ValueMap{{"n", 7}, {"b", true}, {"s", "x"}, {"z", Value()}}, "{\"s\":\"x\"}"},
        {ValueVector{7, "a", 2.5}, "[\"a\"]"},
        {Value(), nullptr},
        {7, nullptr},
        {true, nullptr},
        {2.5, nullptr},
    };
    for (const Case& c : cases) {
        json_t* json = NDKHelper::GetJsonFromObject(c.object);
        // JSON_ENCODE_ANY is needed for the bare string case, and JSON_COMPACT drops the blanks
        // that would break the comparison with the expected text.
        char* text = json ? json_dumps(json, JSON_COMPACT | JSON_ENCODE_ANY) : nullptr;
        std::string got = text ? text : "<no value>";
        // json_dumps hands over a malloc'ed string that the caller must free. Both this call and
        // json_decref accept null, so the cases with no JSON value need no branch.
        std::free(text);
        json_decref(json);
        std::string expected = c.expected ? c.expected : "<no value>";
        EXPECT_EQ(got, expected) << "for " << describe(c.object);
    }
}

// --- the registry -----------------------------------------------------------------------------

TEST_F(BridgeTest, OnlyTheFirstOfDuplicateRegistrationsReceives) {
    // Each probe gets its own log, because a shared one would show that a call came but not which
    // registration received it.
    std::vector<Call> first, second;
    Probe* a = addProbe("probe", "test", &first);
    addProbe("probe", "test", &second);
    deliver(R"({"calling_method_name":"probe"})");
    ASSERT_EQ(first.size(), 1u) << "the first registration must receive the message";
    EXPECT_EQ(first[0].sender, a);
    EXPECT_TRUE(second.empty()) << "expected the second registration to hear nothing, got " << second.size()
                                << " calls";
}

TEST_F(BridgeTest, RemovingAGroupLeavesTheOtherGroups) {
    addProbe("returnFromAD", "AdSelectors");
    addProbe("returnFromBanner", "bannerSel");
    addProbe("onCloseReturn", "AdSelectors");
    addProbe("other", "adselectors");  // the comparison is case-sensitive
    NDKHelper::RemoveSelectorsInGroup("AdSelectors");
    std::vector<std::string> left = names(NDKHelper::GetSelectorList());
    // Sorted because this test is about which entries survive, not about the order that a removal
    // leaves behind.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"adselectors/other", "bannerSel/returnFromBanner"}));
    // An unknown group is a no-op: both remaining entries must still be there.
    NDKHelper::RemoveSelectorsInGroup("no such group");
    EXPECT_EQ(NDKHelper::GetSelectorList().size(), 2u);
}

TEST_F(BridgeTest, RemovingAtAnIndexMovesTheLastEntryIntoItsSlot) {
    // From a, b, c, d, removing index 1 puts d into the free slot and gives a, d, c. Index 2 is
    // then the last entry, so removing it moves nothing and leaves a, d. Code that removes while
    // walking the list must look at the same index again.
    for (const char* n : {"a", "b", "c", "d"}) addProbe(n, "g");
    NDKHelper::RemoveAtIndex(1);
    EXPECT_EQ(names(NDKHelper::GetSelectorList()), (std::vector<std::string>{"g/a", "g/d", "g/c"}));
    NDKHelper::RemoveAtIndex(2);
    EXPECT_EQ(names(NDKHelper::GetSelectorList()), (std::vector<std::string>{"g/a", "g/d"}));
    // With two entries left, 2 is the first index past the end, so the upper bound is checked at
    // its edge as well as far beyond it.
    for (int bad : {-1, 2, 1000}) {
        NDKHelper::RemoveAtIndex(bad);
        EXPECT_EQ(NDKHelper::GetSelectorList().size(), 2u) << "index " << bad << " must remove nothing";
    }
    EXPECT_TRUE(logged("no registration at index -1"));
}

TEST_F(BridgeTest, PrintingTheListLogsEachGroupAndName) {
    addProbe("returnFromAD", "AdSelectors");
    addProbe("returnFromBanner", "bannerSel");
    NDKHelper::PrintSelectorList();
    EXPECT_TRUE(logged("group = AdSelectors, name = returnFromAD"));
    EXPECT_TRUE(logged("group = bannerSel, name = returnFromBanner"));
}

// --- dispatch ---------------------------------------------------------------------------------

TEST_F(BridgeTest, TheSelectorRunsOnTheMainThreadOnTheNextActionStep) {
    Probe* probe = addProbe("probe");
    // A real second thread makes the later thread check meaningful, since a call made straight
    // from the host's thread would carry another id. Joining before the first check means that the
    // text has been handed over and nothing runs alongside the test.
    std::thread host([] { receiveFromHost(R"({"calling_method_name":"probe","calling_method_params":{"n":7}})"); });
    host.join();
    EXPECT_TRUE(calls.empty()) << "nothing may run inside the host's call";
    steps(1);
    EXPECT_TRUE(calls.empty()) << "the message is handled in this frame; the call-back action runs on the next";
    // Read after the first step, so it is the frame in which the message was handled. The probe
    // stores the director's frame from inside its call, which must be exactly one higher.
    std::uint64_t handledOn = engine::Director::instance().frame();
    steps(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, handledOn + 1);
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id()) << "the selector must run on the main thread";
    EXPECT_EQ(calls[0].sender, probe);
    EXPECT_EQ(calls[0].data, (Value(ValueMap{{"n", "7"}}))) << "got " << describe(calls[0].data);
    // The extra steps give a repeating action time to show itself.
    steps(5);
    EXPECT_EQ(calls.size(), 1u) << "a message is delivered once";
}

// An explicit JSON null and an absent member must look alike to the selector: both arrive as a
// null pointer. A false parameter does not, as it arrives as a pointer to the string "0", so a
// receiver has to test the pointer before it reads the value.
TEST_F(BridgeTest, ParametersArriveConvertedAndNoParametersArriveAsNull) {
    struct Case {
        const char* params;  // nullptr: no "calling_method_params"
        bool hadData;
        Value expected;
    };
    const Case cases[] = {
        {"7", true, "7"},         {"true", true, "1"},
        {"false", true, "0"},     {"{\"price\":2.5,\"ok\":true}", true, ValueMap{{"price", "2.5"}, {"ok", "1"}}},
        {"null", false, Value()}, {nullptr, false, Value()},
    };
    addProbe("probe");
    for (const Case& c : cases) {
        calls.clear();
        std::string text = R"({"calling_method_name":"probe")";
        if (c.params) text += std::string(R"(,"calling_method_params":)") + c.params;
        // The envelope is left open until here so that the optional parameters can be added first;
        // without them the text is simply the name and this closing brace.
        deliver(text + "}");
        ASSERT_EQ(calls.size(), 1u) << text;
        EXPECT_EQ(calls[0].hadData, c.hadData) << text;
        EXPECT_EQ(calls[0].data, c.expected)
            << text << ": expected " << describe(c.expected) << ", got " << describe(calls[0].data);
    }
}

TEST_F(BridgeTest, AMessageNobodyRegisteredIsDroppedSilently) {
    addProbe("probe");
    // Compared with a count taken beforehand, because the set-up and the registration may have
    // logged lines of their own.
    std::size_t before = logLines().size();
    deliver(R"({"calling_method_name":"nobody","calling_method_params":{"n":1}})");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(logLines().size(), before);
}

// --- destroyed targets ------------------------------------------------------------------------

TEST_F(BridgeTest, ATargetDestroyedWhileRegisteredIsNeverCalled) {
    std::vector<Call> goneCalls, liveCalls;
    Probe* gone = addProbe("probe", "test", &goneCalls);
    gone->removeFromParent();
    steps(1);  // nothing holds it any more: it dies here
    deliver(R"({"calling_method_name":"probe","calling_method_params":7})");
    EXPECT_TRUE(goneCalls.empty());
    EXPECT_TRUE(logged("message probe dropped: its target is gone"));
    EXPECT_EQ(NDKHelper::GetSelectorList().size(), 1u) << "expected the registration kept for the report path";

    // A dead registration in front of a live one does not hide it.
    Probe* dead = addProbe("probe", "test", &goneCalls);
    addProbe("probe", "test", &liveCalls);
    dead->removeFromParent();
    steps(1);
    deliver(R"({"calling_method_name":"probe"})");
    EXPECT_TRUE(goneCalls.empty());
    EXPECT_EQ(liveCalls.size(), 1u);
}

// Covers the gap between handling a message and running its action. The target was alive when the
// message was handled, so the check for a dead target cannot help here; only the clean-up on
// removal cancels the call.
TEST_F(BridgeTest, ATargetRemovedBeforeItsCallBackRunsIsNotCalled) {
    Probe* probe = addProbe("probe");
    receiveFromHost(R"({"calling_method_name":"probe"})");
    steps(1);                   // handled: the call-back action waits for the next step
    probe->removeFromParent();  // clean-up stops its actions
    steps(3);
    EXPECT_TRUE(calls.empty());
}

// --- the banner-size report -------------------------------------------------------------------

TEST_F(BridgeTest, TheBannerSizeReportIsHandledByTheBridgeItself) {
    addProbe("returnFromBanner", "bannerSel");
    deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"100"}})");
    // Waits longer than a selector needs, so that the check for no calls below cannot pass merely
    // by looking too early.
    steps(3);
    engine::Settings& settings = engine::Settings::instance();
    EXPECT_EQ(settings.getInt("adData", -1), 100);
    EXPECT_TRUE(settings.getBool("scaleY", false));
    EXPECT_EQ(sent, (std::vector<std::string>{R"({"calling_method_name":"hideAd"})"}));
    EXPECT_TRUE(calls.empty()) << "the registered selector must not be called for a banner-size report";

    // With the default view 640 high, a banner of 100 leaves (640 - 100) / 640 = 0.84375, which is
    // logged with six decimals.
    std::vector<std::string> expectedOrder = {"ad size form java 100.000000", "device scene height 640",
                                              "scale of scene 0.843750", "breaked here"};
    std::vector<std::string> lines = logLines();
    auto at = lines.begin();
    for (const std::string& want : expectedOrder) {
        // Each search starts where the last one ended, so the lines must appear in this order
        // while unrelated lines may stand between them.
        at = std::find(at, lines.end(), want);
        ASSERT_NE(at, lines.end()) << "missing or out of order: \"" << want << "\"";
    }
    std::vector<std::string> keys;
    for (const engine::TraceEvent& e : engine::Trace::instance().events())
        if (e.ev == "setting") keys.push_back(e["key"].asString());
    // Compares the full list of writes, so the report may store these two settings once each, the
    // height first, and nothing else.
    EXPECT_EQ(keys, (std::vector<std::string>{"adData", "scaleY"}));
}

// The registration works as the permit for a report, while the life of the target matters only
// when a selector has to be called. Dropping dead entries from the registry early would therefore
// lose banner heights.
TEST_F(BridgeTest, TheBannerSizeReportNeedsARegistrationButNotALiveTarget) {
    deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"100"}})");
    EXPECT_FALSE(engine::Settings::instance().has("adData")) << "an unregistered name is dropped";
    EXPECT_TRUE(sent.empty());

    // The scene that asked for the banner may have gone before the host answers: the height is kept.
    Probe* layer = addProbe("returnFromBanner", "bannerSel");
    layer->removeFromParent();
    steps(1);
    deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"90"}})");
    EXPECT_EQ(engine::Settings::instance().getInt("adData", -1), 90);
    EXPECT_EQ(sent.size(), 1u);

    // A message of that name for the dead target is skipped, and the reports after it still count.
    deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"other":1}})");
    EXPECT_TRUE(logged("message returnFromBanner dropped: its target is gone"));
    deliver(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"80"}})");
    EXPECT_EQ(engine::Settings::instance().getInt("adData", -1), 80) << "expected every later report kept too";
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(BridgeTest, TheReportedBannerHeightIsReadLikeAtoiAndKeptSane) {
    struct Case {
        const char* bundleid;  // JSON text of the member
        int stored;            // -1: ignored, nothing stored
        const char* log;       // a log fragment that must appear, or nullptr
    };
    // Reading skips leading blanks, takes a sign and stops at the first other character, so "
    // 42px" gives 42, and a real is cut towards zero, so 99.9 gives 99. The result is then held
    // between 0 and kMaxBannerHeightPixels. Only strings and numbers are read: true, null, arrays
    // and objects leave the settings untouched.
    const Case cases[] = {
        {"\"100\"", 100, nullptr},
        {"100", 100, nullptr},
        {"\" 42px\"", 42, nullptr},
        {"\"+7\"", 7, nullptr},
        {"\"abc\"", 0, nullptr},  // atoi reads no digits as 0
        {"99.9", 99, nullptr},
        {"\"-50\"", 0, "out of range; stored as 0"},
        {"-3", 0, "out of range; stored as 0"},
        {"\"99999999999999999999999\"", kMaxBannerHeightPixels, "out of range; stored as 10000"},
        {"20000", kMaxBannerHeightPixels, "out of range; stored as 10000"},
        {"1e300", kMaxBannerHeightPixels, "out of range; stored as 10000"},
        {"{\"h\":100}", -1, "is not a string or a number; ignored"},
        {"[100]", -1, "is not a string or a number; ignored"},
        {"true", -1, "is not a string or a number; ignored"},
        {"null", -1, "is not a string or a number; ignored"},
    };
    addProbe("returnFromBanner", "bannerSel");
    for (const Case& c : cases) {
        // The settings, trace and sent list must start empty for each case, or a height, a log
        // line or a message left from the case before could satisfy the checks. The registration
        // is kept, as one is enough for all cases.
        engine::Settings::instance().reset();
        engine::Trace::instance().clear();
        sent.clear();
        deliver(std::string(R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":)") +
                c.bundleid + "}}");
        engine::Settings& settings = engine::Settings::instance();
        if (c.stored < 0) {
            EXPECT_FALSE(settings.has("adData"))
                << c.bundleid << ": expected nothing stored, got " << settings.getInt("adData");
            EXPECT_FALSE(settings.has("scaleY")) << c.bundleid;
            EXPECT_TRUE(sent.empty()) << c.bundleid << ": expected nothing sent, got " << sent.size() << " messages";
        } else {
            EXPECT_EQ(settings.getInt("adData", -1), c.stored) << "bundleid " << c.bundleid;
            // The flag is set even when the stored height is 0, as with "abc": a report that is
            // read at all counts as an answer.
            EXPECT_TRUE(settings.getBool("scaleY")) << c.bundleid;
            EXPECT_EQ(sent.size(), 1u) << c.bundleid;
        }
        if (c.log) {
            EXPECT_TRUE(logged(c.log)) << c.bundleid << ": expected a log line with \"" << c.log << "\"";
        }
        // A rejected report is not passed on to the selector either; it ends inside the bridge
        // like an accepted one.
        EXPECT_TRUE(calls.empty()) << c.bundleid;
    }
}

// --- sending ----------------------------------------------------------------------------------

TEST_F(BridgeTest, SendingBuildsTheEnvelopeCompactAndAscii) {
    struct Case {
        const char* name;
        Value params;
        const char* expected;  // nullptr: nothing sent
    };
    const Case cases[] = {
        {"", ValueMap{{"bundleid", "loadADMob"}}, nullptr},
        {"hideAd", Value(), R"({"calling_method_name":"hideAd"})"},
        {"loadAdMobBanner", ValueMap{{"bundleid", "loadADMob"}},
         R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
        {"note", ValueMap{{"text", "caf\xc3\xa9 \xf0\x9f\x98\x80"}},
         R"({"calling_method_name":"note","calling_method_params":{"text":"caf\u00E9 \uD83D\uDE00"}})"},
        {"list", ValueVector{"a", "b"}, R"({"calling_method_name":"list","calling_method_params":["a","b"]})"},
        {"number", 7, R"({"calling_method_name":"number"})"},  // a number has no message form
    };
    for (const Case& c : cases) {
        sent.clear();
        engine::Trace::instance().clear();
        SendMessageWithParams(c.name, c.params);
        std::vector<std::string> traced;
        for (const engine::TraceEvent& e : engine::Trace::instance().events())
            if (e.ev == "host_out") traced.push_back(e["json"].asString());
        std::vector<std::string> expected;
        if (c.expected) expected.push_back(c.expected);
        // The sink and the trace are both compared as whole lists, so a message has to reach each
        // of them exactly once and in the same bytes.
        EXPECT_EQ(sent, expected) << "sending \"" << c.name << "\"";
        EXPECT_EQ(traced, expected) << "host_out for \"" << c.name << "\"";
    }
}

// --- hostile host texts -----------------------------------------------------------------------

TEST_F(BridgeTest, HostileTextsAreLoggedAndIgnoredAndTheBridgeKeepsWorking) {
    struct Case {
        const char* what;
        std::string text;
        const char* diagnostic;  // appears on standard error
    };
    std::string nested = "{\"calling_method_name\":\"probe\",\"calling_method_params\":";
    for (int i = 0; i < 3000; ++i) nested += "[";  // beyond what the parser accepts
    // The filler alone is 10 << 20 = 10485760 bytes, ten times the limit of 1048576, so this text
    // is refused for its size although it is well-formed JSON.
    const std::string huge =
        R"({"calling_method_name":"probe","calling_method_params":")" + std::string(std::size_t{10} << 20, 'x') + "\"}";
    // The text with the NUL byte is built with its length, 32, because the constructor from a
    // plain pointer would stop at the NUL. The bundleid case uses the name "probe": it is the
    // member, not the method name, that leads a message into the banner report.
    const Case cases[] = {
        {"not JSON", "{not json", "error: on line 1: "},
        {"empty", "", "error: on line "},
        {"a string", "\"probe\"", "error: on line 1: "},
        {"a NUL byte", std::string("{\"calling_method_name\":\"pro\0be\"}", 32), "error: on line 1: "},
        {"not UTF-8", "{\"calling_method_name\":\"pro\xff\"}", "error: on line 1: "},
        {"an array", R"(["probe", 7])", "is not a JSON object; ignored"},
        {"a number as name", R"({"calling_method_name":42})", "\"calling_method_name\" is not a string; ignored"},
        {"an object as name", R"({"calling_method_name":{"a":1}})", "\"calling_method_name\" is not a string"},
        {"a null name", R"({"calling_method_name":null})", "\"calling_method_name\" is not a string"},
        {"a non-numeric bundleid", R"({"calling_method_name":"probe","calling_method_params":{"bundleid":{"h":1}}})",
         "is not a string or a number; ignored"},
        {"3000 levels deep", nested, "error: on line 1: "},
        {"10 MB", huge, "bytes refused (the limit is 1048576)"},
    };
    addProbe("probe");
    for (const Case& c : cases) {
        sent.clear();
        // The capture has to start before the delivery, since these diagnostics are looked for on
        // standard error and not in the trace.
        testing::internal::CaptureStderr();
        deliver(c.text);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.diagnostic), std::string::npos)
            << c.what << ": expected \"" << c.diagnostic << "\" on standard error, got \"" << err.substr(0, 300)
            << "\"";
        EXPECT_TRUE(calls.empty()) << c.what << ": expected no call, got " << calls.size();
        EXPECT_TRUE(sent.empty()) << c.what << ": expected nothing sent, got " << sent.size();
        EXPECT_FALSE(engine::Settings::instance().has("adData")) << c.what;
    }
    // Uses the probe registered before the loop, so this also shows that none of the refused texts
    // disturbed the registry.
    deliver(R"({"calling_method_name":"probe","calling_method_params":7})");
    ASSERT_EQ(calls.size(), 1u) << "a good message after the bad ones must still arrive";
    EXPECT_EQ(calls[0].data, Value("7"));
}

TEST_F(BridgeTest, DeeplyNestedParametersArriveCutAtTheDepthLimit) {
    std::string params;
    // Builds 100 maps inside one another with 7 at the bottom, a depth of 100 by depthOf. The
    // parser still accepts that, unlike the 3000 levels above, so the cut must come from the
    // conversion.
    for (int i = 0; i < 100; ++i) params += "{\"a\":";
    params += "7";
    for (int i = 0; i < 100; ++i) params += "}";
    addProbe("probe");
    deliver(R"({"calling_method_name":"probe","calling_method_params":)" + params + "}");
    ASSERT_EQ(calls.size(), 1u);
    // Checks for equality, not just an upper bound: cutting too early would lose parameters that
    // are within the limit.
    EXPECT_EQ(depthOf(calls[0].data), kMaxValueDepth)
        << "expected the parameters cut at " << kMaxValueDepth << " levels";
    EXPECT_TRUE(logged("nested deeper than 64 levels"));
}

}  // namespace
