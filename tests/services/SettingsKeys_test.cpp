// The settings keys: each writes the text and type players' settings files hold, reads back what
// the store has under that text, and a value of the wrong type does not compile.
#include "services/SettingsKeys.hpp"
#include "tests/support/GameFixture.hpp"

namespace gametest {
namespace {

// A key of type T takes a value of type V.
template <class T, class V>
concept Takes = requires(const setting::Key<T>& key, V value) {
    // This is checked for validity at compile time and does not run, so nothing is stored. The key
    // is const here, so set() has to be callable on a const key.
    key.set(value);
};

// A text key has to take a string literal as well as a std::string, since the rows below pass
// literals.
static_assert(Takes<int, int> && Takes<bool, bool> && Takes<std::string, const char*> &&
              Takes<std::string, std::string>);
// C++ converts between bool and int without a word, so a plain parameter type would let these
// mistakes through. If a key starts to accept one of them, this file stops compiling.
static_assert(!Takes<int, bool> && !Takes<bool, int> && !Takes<std::string, bool> && !Takes<std::string, int>,
              "a flag into a number key, a number into a flag key or either into a text key is refused");

using SettingsKeysTest = GameTest;

// The texts are the stored file format: a rename would silently lose what players have stored.
TEST_F(SettingsKeysTest, EachKeyWritesItsStoredTextAndType) {
    // std::function lets lambdas of different types share one table; each writes through one key.
    struct Row {
        const char* text;
        const char* type;
        std::function<void()> write;
    };
    // The texts are spelled out here and not taken from the keys, so a changed text fails its row.
    // Some differ from the C++ name: loadingImages is stored under "laodingImages" and
    // rulesMetaResponse under "rulesMetaResponce". The stored spelling is the one that counts.
    const std::vector<Row> rows = {
        {"cLevel", "int", [] { setting::cLevel.set(3); }},
        {"touchState", "bool", [] { setting::touchState.set(true); }},
        {"soundState", "bool", [] { setting::soundState.set(true); }},
        {"effectState", "bool", [] { setting::effectState.set(true); }},
        {"firstStart", "bool", [] { setting::firstStart.set(true); }},
        {"isAdLoaded", "bool", [] { setting::isAdLoaded.set(true); }},
        {"scaleY", "bool", [] { setting::scaleY.set(true); }},
        {"adData", "int", [] { setting::adData.set(3); }},
        {"bannerAllowed", "bool", [] { setting::bannerAllowed.set(true); }},
        {"isOnLoading", "bool", [] { setting::isOnLoading.set(true); }},
        {"useCase", "int", [] { setting::useCase.set(3); }},
        {"load", "int", [] { setting::load.set(3); }},
        {"show", "int", [] { setting::show.set(3); }},
        {"isOnMain", "bool", [] { setting::isOnMain.set(true); }},
        {"isAdShowing", "bool", [] { setting::isAdShowing.set(true); }},
        {"firstLoad", "bool", [] { setting::firstLoad.set(true); }},
        {"rulesMetaResponce", "string", [] { setting::rulesMetaResponse.set("NULL"); }},
        {"rulesExitMetaResponce", "string", [] { setting::rulesExitMetaResponse.set("NULL"); }},
        {"adImagePath", "string", [] { setting::adImagePath.set("NULL"); }},
        {"exitImagePath", "string", [] { setting::exitImagePath.set("NULL"); }},
        {"newImagePath", "string", [] { setting::newImagePath.set("NULL"); }},
        {"laodingImages", "bool", [] { setting::loadingImages.set(true); }},
        {"downloadAdImageComplete", "bool", [] { setting::downloadAdImageComplete.set(true); }},
        {"downloadExitImageComplete", "bool", [] { setting::downloadExitImageComplete.set(true); }},
        {"downloadThumbImageComplete", "bool", [] { setting::downloadThumbImageComplete.set(true); }},
    };
    // A key added to kAllTexts without a row stops the test here, before the rows run.
    ASSERT_EQ(rows.size(), setting::kAllTexts.size()) << "every key of the game has a row here";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Emptied before each write, so the single event found below must come from this row. The
        // ASSERT on the size also guards the access to written[0].
        engine::Trace::instance().clear();
        row.write();
        auto written = eventsOf("setting");
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0]["key"].asString(), row.text);
        EXPECT_EQ(written[0]["type"].asString(), row.type);
    }
}

// Values go into the store under the literal text and are read through the key, the reverse of the
// test above. Together they pin both directions to the same text.
TEST_F(SettingsKeysTest, ReadsWhatTheStoreHoldsUnderTheTextElseTheFallback) {
    engine::Settings& store = engine::Settings::instance();
    EXPECT_EQ(setting::useCase.get(2), 2) << "missing: the fallback";
    store.setInt("useCase", 3);
    EXPECT_EQ(setting::useCase.get(2), 3);
    store.setBool("laodingImages", true);
    EXPECT_TRUE(setting::loadingImages.get());
    store.setString("rulesMetaResponce", "a=b");
    EXPECT_EQ(setting::rulesMetaResponse.get(), "a=b");
    // The text "4" is not parsed into a number: the int key answers with its fallback 7, not with
    // 4.
    store.setString("cLevel", "4");
    EXPECT_EQ(setting::cLevel.get(7), 7) << "stored with another type: the fallback";
}

}  // namespace
}  // namespace gametest
