// The settings store: typed reads with fallbacks, persistence across a reopen, the trace of every
// write, corrupt files set aside, and a flush that costs nothing when nothing changed.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/stat.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "TempFolder.hpp"
#include "engine/storage/Settings.hpp"

using engine::Settings;
using namespace storage_test;

namespace {

// Starts and ends each test with an empty store, as Settings is one shared instance. The fixture
// does not open the file itself: some tests must first put bytes there, and one checks the store
// with no file open.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { store().reset(); }
    ~SettingsTest() override { store().reset(); }

    static Settings& store() { return Settings::instance(); }
    // Forgets the in-memory state and loads the file again, as the next launch would.
    bool reopen() {
        // The reset comes first, so that whatever is read afterwards can only have come from the
        // file.
        store().reset();
        return store().open(file);
    }

    TempFolder folder;
    std::string file = folder.path("settings.json");
    RecordTrace trace;
};

TEST_F(SettingsTest, ReadsGiveTheStoredValueOnlyForTheStoredType) {
    store().open(file);
    store().setBool("sound", true);
    store().setInt("level", 7);
    store().setString("name", "Ana");

    struct Case {
        const char* key;
        bool asBool;
        int asInt;
        std::string asString;
    };
    // Read every key as every type, with fallbacks that differ from anything stored.
    const Case cases[] = {
        {"sound", true, -1, "fb"},
        {"level", false, 7, "fb"},
        {"name", false, -1, "Ana"},
        {"missing", false, -1, "fb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store().getBool(c.key, false), c.asBool);
        EXPECT_EQ(store().getInt(c.key, -1), c.asInt);
        EXPECT_EQ(store().getString(c.key, "fb"), c.asString);
        EXPECT_EQ(store().has(c.key), std::string(c.key) != "missing");
    }
    // The table passes false as the fallback, which a read that ignores its fallback might also
    // return; true rules that out.
    EXPECT_TRUE(store().getBool("missing", true)) << "a missing key must give the caller's fallback";
    EXPECT_EQ(store().getInt("missing"), 0);
    EXPECT_EQ(store().getString("missing"), "");
}

TEST_F(SettingsTest, WriteOfAnotherTypeReplacesTheOldOne) {
    store().open(file);
    store().setInt("k", 3);
    store().setString("k", "three");
    // 99 is the fallback. A key holds one value with one type, so the int 3 is gone, and the size
    // of 1 shows that no second entry was made.
    EXPECT_EQ(store().getInt("k", 99), 99);
    EXPECT_EQ(store().getString("k"), "three");
    EXPECT_EQ(store().size(), 1u);
}

// Values at the edges of what the file must carry: extreme ints, empty and odd strings and keys.
struct Stored {
    std::string key;
    engine::Value value;
};

// The nul value has an explicit length of 3, so it keeps the NUL and the b behind it. The empty
// key is an ordinary key that must come back like the others.
std::vector<Stored> awkwardValues() {
    return {
        {"off", false},
        {"on", true},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"", std::string("empty key")},
        {"empty", std::string()},
        {"quotes", std::string("say \"hi\"\\ \n\t end")},
        {"unicode", std::string("ni\xc3\xb1o \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x88")},
        {"nul", std::string("a\0b", 3)},
        {"long", std::string(20000, 'x')},
        {"k\xc3\xa9y with / and spaces", std::string("v")},
    };
}

// Picks the setter from the type the value holds, so one table serves all three. Whatever is
// neither Bool nor Int is taken for a string. The cast to int loses nothing, since the table's
// ints stay within INT_MIN and INT_MAX.
void storeValue(const Stored& s) {
    switch (s.value.type()) {
        case engine::Value::Type::Bool:
            Settings::instance().setBool(s.key, s.value.asBool());
            break;
        case engine::Value::Type::Int:
            Settings::instance().setInt(s.key, static_cast<int>(s.value.asInt()));
            break;
        default:
            Settings::instance().setString(s.key, s.value.asString());
            break;
    }
}

// Each read passes a fallback that differs from the stored value, the opposite one for a bool, so
// a lost or retyped entry cannot pass by luck. The ASSERT leaves only this function, so the caller
// still checks the remaining entries.
void expectStored(const Stored& s) {
    SCOPED_TRACE("key \"" + s.key + "\"");
    ASSERT_TRUE(Settings::instance().has(s.key));
    switch (s.value.type()) {
        case engine::Value::Type::Bool:
            EXPECT_EQ(Settings::instance().getBool(s.key, !s.value.asBool()), s.value.asBool());
            break;
        case engine::Value::Type::Int:
            EXPECT_EQ(Settings::instance().getInt(s.key, 12345), s.value.asInt());
            break;
        default:
            EXPECT_EQ(Settings::instance().getString(s.key, "fallback"), s.value.asString());
            break;
    }
}

TEST_F(SettingsTest, ValuesSurviveAReopenAfterFlushOrClose) {
    for (bool viaClose : {false, true}) {
        SCOPED_TRACE(viaClose ? "saved by close()" : "saved by flush()");
        // Without this the second pass could load what flush() wrote in the first and say nothing
        // about close().
        std::filesystem::remove(file);
        ASSERT_TRUE(store().open(file));
        for (const Stored& s : awkwardValues()) storeValue(s);
        if (viaClose)
            store().close();
        else
            ASSERT_TRUE(store().flush());
        ASSERT_TRUE(reopen()) << "the file just written must load";
        EXPECT_EQ(store().size(), awkwardValues().size());
        for (const Stored& s : awkwardValues()) expectStored(s);
        EXPECT_FALSE(store().dirty()) << "loading must not mark the store dirty";
    }
}

TEST_F(SettingsTest, FileIsTheDocumentedTypedJsonObject) {
    store().open(file);
    store().setBool("sound", true);
    store().setInt("level", 3);
    store().setString("name", "Ana");
    ASSERT_TRUE(store().flush());
    json_error_t error;
    // Read with jansson directly and not through Settings, so a mistake made the same way in
    // writing and in reading would still show.
    json_t* written = json_load_file(file.c_str(), 0, &error);
    ASSERT_NE(written, nullptr) << error.text;
    // Builds one object per key, such as {"type": "bool", "value": true} for sound; the b format
    // takes an int, hence the 1. json_equal() does not look at the order of keys, so the file may
    // list them in any order.
    json_t* expected = json_pack("{s{ss sb} s{ss si} s{ss ss}}", "sound", "type", "bool", "value", 1, "level", "type",
                                 "int", "value", 3, "name", "type", "string", "value", "Ana");
    EXPECT_TRUE(json_equal(written, expected)) << "got " << readBytes(file);
    json_decref(written);
    json_decref(expected);
}

TEST_F(SettingsTest, EveryWriteIsTracedAlsoWhenTheValueDoesNotChange) {
    store().open(file);
    store().setInt("level", 2);
    ASSERT_TRUE(store().flush());
    store().setInt("level", 2);
    EXPECT_TRUE(store().dirty()) << "an unchanged write still marks the store dirty";
    store().setBool("sound", false);
    store().setBool("sound", false);
    store().setString("name", "");

    struct Expected {
        const char* key;
        const char* type;
        engine::Value value;
    };
    // Five writes make five events in the order they were made. The second level and the second
    // sound change nothing and are still listed, and the flush between them adds no event.
    const std::vector<Expected> expected = {
        {"level", "int", 2},
        {"level", "int", 2},
        {"sound", "bool", false},
        {"sound", "bool", false},
        {"name", "string", std::string()},
    };
    std::vector<engine::TraceEvent> events = eventsOf("setting");
    ASSERT_EQ(events.size(), expected.size()) << "expected one `setting` event per write";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("write " + std::to_string(i) + ": " + events[i].json);
        EXPECT_EQ(events[i]["key"].asString(), expected[i].key);
        EXPECT_EQ(events[i]["type"].asString(), expected[i].type);
        EXPECT_EQ(events[i]["value"], expected[i].value) << "the value must keep its type in the trace";
    }
}

TEST_F(SettingsTest, TextThatIsNotUtf8IsRefusedNotStoredNotTraced) {
    store().open(file);
    store().setString("name", "bad \xff\xfe");
    // The byte 0xc3 opens a two-byte character, but the key ends there.
    store().setInt("bad\xc3", 1);
    // This is valid UTF-8 and still refused: a key may not hold a NUL, while a string value may,
    // as the nul entry of awkwardValues() shows. The length 7 keeps the NUL and the three letters
    // after it.
    store().setBool(std::string("nul\0key", 7), true);
    EXPECT_EQ(store().size(), 0u);
    EXPECT_FALSE(store().dirty());
    EXPECT_TRUE(eventsOf("setting").empty());
    EXPECT_EQ(eventsOf("log").size(), 3u) << "each refusal must be logged";
}

TEST_F(SettingsTest, AbsentFileGivesAnEmptyStoreWithoutWarning) {
    // An absent file counts as success, as on a first launch; false is kept for a file that is
    // there but cannot be used.
    EXPECT_TRUE(store().open(file));
    EXPECT_EQ(store().size(), 0u);
    EXPECT_TRUE(eventsOf("warn").empty());
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed, so nothing must be written";
}

struct CorruptCase {
    const char* name;
    std::string bytes;
};

// The fixed seed gives the same 512 bytes in every run, so a failure can be repeated.
std::string randomBytes() {
    std::mt19937 rng(7);
    std::string bytes(512, '\0');
    for (char& c : bytes) c = static_cast<char>(rng() & 0xff);
    return bytes;
}

const std::string kGood = R"({"level": {"type": "int", "value": 4}, "sound": {"type": "bool", "value": true}})";

// The cases run from text that does not parse, through JSON of the wrong shape, to entries whose
// value does not match their type. One bad entry or a repeated key condemns the whole file, good
// entries included. 4294967296 is 2 to the power 32: cut to 32 bits it would become 0 and pass for
// a valid int.
std::vector<CorruptCase> corruptFiles() {
    return {
        {"random bytes", randomBytes()},
        {"truncated JSON", kGood.substr(0, kGood.size() / 2)},
        {"empty file", ""},
        {"a JSON array", R"([{"type": "int", "value": 4}])"},
        {"a bare value", "42"},
        {"an entry that is not an object", R"({"level": 4})"},
        {"an entry without a value", R"({"level": {"type": "int"}})"},
        {"an unknown type", R"({"level": {"type": "float", "value": 4.5}})"},
        {"an int written as a string", R"({"level": {"type": "int", "value": "4"}})"},
        {"a bool written as a number", R"({"sound": {"type": "bool", "value": 1}})"},
        {"an int out of range", R"({"level": {"type": "int", "value": 4294967296}})"},
        {"a good entry beside a bad one",
         R"({"ok": {"type": "int", "value": 1}, "bad": {"type": "string", "value": 2}})"},
        {"a key given twice", R"({"a": {"type": "int", "value": 1}, "a": {"type": "int", "value": 2}})"},
        {"trailing garbage", kGood + " }"},
    };
}

TEST_F(SettingsTest, CorruptFileIsSetAsideWarnedAndTheStoreStartsEmptyAndSaves) {
    for (const CorruptCase& c : corruptFiles()) {
        SCOPED_TRACE(c.name);
        engine::Trace::instance().clear();
        store().reset();
        // Frees the number 1 for this round. With the earlier file left in place the next one
        // would go to .corrupt-2, and the checks below would read the bytes of the previous case.
        std::filesystem::remove(file + ".corrupt-1");
        writeBytes(file, c.bytes);

        EXPECT_FALSE(store().open(file)) << "open must report the corrupt file";
        EXPECT_EQ(store().size(), 0u);
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_EQ(readBytes(file + ".corrupt-1"), c.bytes) << "the corrupt file must be kept byte for byte";
        std::vector<engine::TraceEvent> warns = eventsOf("warn");
        ASSERT_EQ(warns.size(), 1u);
        EXPECT_EQ(warns[0]["name"].asString(), file);
        EXPECT_TRUE(logged(file + ".corrupt-1")) << "the log must say where the file went";

        // Setting the file aside has freed its path, so the same store must be able to save there
        // and load it again.
        store().setInt("level", 9);
        ASSERT_TRUE(store().flush());
        ASSERT_TRUE(reopen());
        EXPECT_EQ(store().getInt("level"), 9);
    }
}

TEST_F(SettingsTest, SettingAsideNeverOverwritesAnEarlierCorruptFile) {
    writeBytes(file, "first");
    EXPECT_FALSE(store().open(file));
    writeBytes(file, "second");
    EXPECT_FALSE(reopen());
    EXPECT_EQ(readBytes(file + ".corrupt-1"), "first");
    EXPECT_EQ(readBytes(file + ".corrupt-2"), "second");
}

TEST_F(SettingsTest, OversizedFileIsTreatedAsCorrupt) {
    // Blanks before the braces are valid JSON, so only the size can make this file corrupt. It
    // holds kMaxFileBytes + 1 blanks and 2 braces, three bytes over the limit.
    writeBytes(file, std::string(Settings::kMaxFileBytes + 1, ' ') + "{}");
    EXPECT_FALSE(store().open(file));
    EXPECT_TRUE(std::filesystem::exists(file + ".corrupt-1"));
    EXPECT_EQ(store().size(), 0u);
}

// The word struct is needed because the function stat() hides the type of the same name. If the
// call fails, the test is marked failed and a zeroed struct is returned.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(SettingsTest, FlushWithNothingChangedTouchesNoFile) {
    store().open(file);
    store().setInt("level", 1);
    ASSERT_TRUE(store().flush());
    // A save puts a new file in place of the old one, so a changed inode number would reveal a
    // save even if the bytes were the same.
    ino_t saved = statOf(file).st_ino;

    EXPECT_TRUE(store().flush());
    EXPECT_EQ(statOf(file).st_ino, saved) << "a second flush must not replace the file";
    std::filesystem::remove(file);
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(std::filesystem::exists(file)) << "a clean flush must not write";
    EXPECT_EQ(listFolder(folder.path()), std::vector<std::string>{}) << "no temporary file either";
}

TEST_F(SettingsTest, FailedFlushKeepsTheChangesLogsOnceAndSucceedsLater) {
    std::string sub = folder.path("data");
    std::filesystem::create_directories(sub);
    std::string inSub = sub + "/settings.json";
    store().open(inSub);
    store().setInt("level", 5);
    // With its folder gone the file cannot be written, and flush() does not create the folder
    // again.
    std::filesystem::remove_all(sub);

    EXPECT_FALSE(store().flush());
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(store().dirty()) << "the changes must wait for the next flush";
    std::size_t failureLines = 0;
    // The comparison is true for a line holding the text and counts as 1, so the sum is the number
    // of failure lines.
    for (const auto& e : eventsOf("log")) failureLines += e["text"].asString().find("cannot save") != std::string::npos;
    EXPECT_EQ(failureLines, 1u) << "a failure repeated every frame must be logged once";

    std::filesystem::create_directories(sub);
    // No setter is called after the failures, so what is saved here is the change that stayed
    // pending.
    EXPECT_TRUE(store().flush());
    EXPECT_FALSE(store().dirty());
    store().reset();
    ASSERT_TRUE(store().open(inSub));
    EXPECT_EQ(store().getInt("level"), 5);
}

TEST_F(SettingsTest, WritesWithoutAnOpenFileStayInMemoryAndFlushReportsIt) {
    store().setBool("sound", true);
    EXPECT_TRUE(store().getBool("sound"));
    // With no file open there is nowhere to save, so flush() returns false and the value stays
    // readable and dirty.
    EXPECT_FALSE(store().flush());
    EXPECT_TRUE(store().dirty());
}

TEST_F(SettingsTest, OpenRemovesTemporaryFilesLeftByACrashAndNothingElse) {
    writeBytes(file + ".tmp-Ab12Cd", "half a file");
    writeBytes(folder.path("other.json.tmp-Ab12Cd"), "someone else's");
    // mkstemp() fills in six characters, so Ab12Cd fits and notours-long, with twelve, does not.
    // The other.json file has the right ending but belongs to another settings file, so both stay.
    writeBytes(file + ".tmp-notours-long", "not a name mkstemp makes");
    EXPECT_TRUE(store().open(file));
    std::vector<std::string> expected = {"other.json.tmp-Ab12Cd", "settings.json.tmp-notours-long"};
    EXPECT_EQ(listFolder(folder.path()), expected);
}

}  // namespace
