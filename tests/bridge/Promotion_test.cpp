// Promotion against a real HTTP server on loopback: the metadata and exit list are fetched and
// split, the timing settings follow the server within sane limits, each picture is downloaded at
// most once per run and used only when it is a PNG, and failures, time-outs and hostile bodies
// leave the stored values as they were.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/GameConfig.hpp"
#include "bridge/Promotion.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/net/LoopbackServer.hpp"
#include "engine/net/NetTestSupport.hpp"
#include "engine/storage/FileUtils.hpp"
#include "engine/storage/Settings.hpp"
#include "support/PeakMemory.hpp"

using namespace nettest;
using namespace std::chrono_literals;
using engine::Settings;

namespace {

const std::string kDir = "/quorvelstudio_extra/universal/";
const std::string kMeta = Promotion::kMetadataPath;
const std::string kExit = Promotion::kExitListPath;

std::string fixture(const std::string& name) {
    return readFile(fs::path(TESSALY_SOURCE_DIR) / "tests/fixtures/promotion" / name);
}

// The fixture text with its "{base}" replaced by the server's address.
std::string withBase(std::string text, const std::string& base) {
    for (std::size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, base);
    return text;
}

// A PNG header claiming a picture of that size, followed by nothing useful.
std::string hugePngHeader(std::uint32_t side) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (int i = 0; i < 2; ++i) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((side >> shift) & 0xff));
    }
    return s + std::string(64, '\0');
}

class PromotionTest : public testing::Test {
protected:
    void SetUp() override {
        startRecordingTrace();
        dir = scratchDir();
        ASSERT_TRUE(engine::FileUtils::instance().setWritablePath((dir / "data").string()));
        Settings::instance().open((dir / "settings.json").string());
        setPromotionBaseUrl(server.url(""));
        writeSplashSettings();
        Settings& s = Settings::instance();
        s.setInt("useCase", 2);
        s.setInt("load", 5);
        s.setInt("show", 1);
        promotion().limits.requestTimeoutSeconds = 2;
        promotion().limits.downloadTimeoutSeconds = 2;
    }

    void TearDown() override {
        Promotion::destroyInstance();
        engine::HttpClient::destroyShared();
        server.stop();
        engine::MainQueue::instance().runPending();
        Settings::instance().reset();
        engine::FileUtils::instance().reset();
        setPromotionBaseUrl("https://quorvelstudio.com");
    }

    // What the splash scene writes at every start.
    static void writeSplashSettings() {
        Settings& s = Settings::instance();
        for (const char* key :
             {"rulesMetaResponce", "rulesExitMetaResponce", "exitImagePath", "adImagePath", "newImagePath"}) {
            s.setString(key, "NULL");
        }
        s.setBool("laodingImages", true);
        for (const char* key : {"downloadAdImageComplete", "downloadExitImageComplete", "downloadThumbImageComplete"}) {
            s.setBool(key, false);
        }
    }

    static Promotion& promotion() { return *Promotion::instance(); }

    void serveFixtures() {
        server.on(kMeta, reply(200, withBase(fixture("start_universal_landscape.txt"), server.url(""))));
        server.on(kExit, reply(200, withBase(fixture("back_exit.xml"), server.url(""))));
        for (const char* picture : {"pro.png", "thumb.png", "exit.png"}) {
            server.on(kDir + picture, reply(200, fixture(picture)));
        }
    }

    // Until every request sent and every download started has been answered.
    bool settle() {
        return pumpUntil([] {
            return engine::HttpClient::shared()->pendingCount() == 0 && !Settings::instance().getBool("laodingImages");
        });
    }

    static int stored(const char* key) { return Settings::instance().getInt(key, -1); }
    static std::string text(const char* key) { return Settings::instance().getString(key); }
    static bool flag(const char* key) { return Settings::instance().getBool(key); }

    int pictureHits() {
        return server.hits(kDir + "pro.png") + server.hits(kDir + "thumb.png") + server.hits(kDir + "exit.png");
    }

    fs::path dir;
    LoopbackServer server;
};

// --- the happy path ----------------------------------------------------------------------------

TEST_F(PromotionTest, FetchesBothFilesWithTheirTagAndDownloadsTheThreePictures) {
    serveFixtures();
    promotion().callForLinks();
    ASSERT_TRUE(settle()) << "the fetches and downloads did not finish";

    EXPECT_EQ(server.hits(kMeta), 1);
    EXPECT_EQ(server.hits(kExit), 1);
    for (const auto& e : traced("http")) {
        EXPECT_EQ(e["tag"].asString(), "Get Response") << "request " << e["url"].asString();
        EXPECT_EQ(e["status"].asInt(), 200) << "request " << e["url"].asString();
    }
    EXPECT_EQ(traced("download").size(), 3u);

    EXPECT_EQ(stored("useCase"), 1);
    EXPECT_EQ(stored("load"), 3);
    EXPECT_EQ(stored("show"), 2);
    const std::string folder = engine::FileUtils::instance().writablePath();
    EXPECT_EQ(text("adImagePath"), folder + "adImage.png");
    EXPECT_EQ(text("newImagePath"), folder + "newImage.png");
    EXPECT_EQ(text("exitImagePath"), folder + "exitImage.png");
    EXPECT_TRUE(flag("downloadAdImageComplete"));
    EXPECT_TRUE(flag("downloadThumbImageComplete"));
    EXPECT_TRUE(flag("downloadExitImageComplete"));
    EXPECT_EQ(readFile(folder + "adImage.png"), fixture("pro.png"));
    EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Exit), folder + "exitImage.png");
    EXPECT_EQ(promotion().finishedDownloads(), 3);

    const PromotionMetadata& m = promotion().metadata();
    EXPECT_TRUE(m.switch1);
    EXPECT_TRUE(m.switch2);
    ASSERT_EQ(m.apps.size(), 3u);
    EXPECT_EQ(m.apps[1], "com.quorvelstudio.BakeryDay");
    EXPECT_EQ(m.featuredApp, "com.quorvelstudio.PetSalon");
    EXPECT_EQ(promotion().exitList().appIds[0], "com.quorvelstudio.PetSalon");
    EXPECT_EQ(promotion().exitList().appIds[1], "com.quorvelstudio.BakeryDay");
    EXPECT_EQ(text("rulesExitMetaResponce"), withBase(fixture("back_exit.xml"), server.url("")));
}

TEST_F(PromotionTest, ASecondCallRequestsNoPictureAgainAndAThirdFetchesNothing) {
    serveFixtures();
    promotion().callForLinks();
    promotion().callForLinks();  // while the first answers are still on their way
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(kDir + "pro.png"), 1);
    EXPECT_EQ(server.hits(kDir + "thumb.png"), 1);
    EXPECT_EQ(server.hits(kDir + "exit.png"), 1);

    const int metaHits = server.hits(kMeta), exitHits = server.hits(kExit);
    const std::size_t events = engine::Trace::instance().events().size();
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits(kMeta), metaHits) << "the parsed metadata was fetched again";
    EXPECT_EQ(server.hits(kExit), exitHits) << "the parsed exit list was fetched again";
    EXPECT_EQ(pictureHits(), 3);
    EXPECT_EQ(engine::Trace::instance().events().size(), events) << "a call with nothing to do left traces";
}

TEST_F(PromotionTest, TheNineFieldExampleStoresTheTimingSetsSwitchOneAndRequestsNoPicture) {
    server.on(kMeta,
              reply(200, "a=on|b=off|useCase=3|load=4|show=2|apps=com.x.one,com.x.two|thumb=|note=any text|pro="));
    server.on(kExit, reply(404, ""));
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stored("useCase"), 3);
    EXPECT_EQ(stored("load"), 4);
    EXPECT_EQ(stored("show"), 2);
    EXPECT_TRUE(promotion().metadata().switch1);
    EXPECT_FALSE(promotion().metadata().switch2);
    EXPECT_EQ(promotion().metadata().apps, (std::vector<std::string>{"com.x.one", "com.x.two"}));
    EXPECT_EQ(promotion().metadata().featuredApp, "any text");
    EXPECT_TRUE(traced("download").empty());
    EXPECT_EQ(text("adImagePath"), "NULL");
    EXPECT_EQ(text("newImagePath"), "NULL");
}

// --- failures ------------------------------------------------------------------------------------

TEST_F(PromotionTest, OnlyACompleteTransferWithStatus200IsAnAnswer) {
    struct Case {
        const char* what;
        long status;
        const char* error;
        bool ok;
    };
    const Case cases[] = {
        {"200, complete", 200, "", true},
        {"200, then the transfer failed", 200, "body too large", false},
        {"404, complete", 404, "", false},
        {"204, complete", 204, "", false},
        {"no answer", 0, "Connection refused", false},
    };
    for (const Case& c : cases) {
        engine::HttpResponse response;
        response.status = c.status;
        response.error = c.error;
        EXPECT_EQ(isResponseOk(&response), c.ok) << c.what;
        // The singleton's handler follows the same rule: only an answer is stored.
        Settings::instance().setString("rulesMetaResponce", "NULL");
        response.body = "useCase=3";
        promotion().onHttpRequestCompleted2(nullptr, &response);
        EXPECT_EQ(text("rulesMetaResponce"), c.ok ? "useCase=3" : "NULL") << c.what;
    }
    EXPECT_FALSE(isResponseOk(nullptr));
}

TEST_F(PromotionTest, A404LeavesTheTimingAsItWasAndClearsTheLoadingFlag) {
    Settings::instance().setInt("useCase", 1);
    Settings::instance().setInt("load", 7);
    Settings::instance().setInt("show", 3);
    server.on(kMeta, reply(404, "useCase=3|load=4|show=2"));
    server.on(kExit, reply(404, ""));
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stored("useCase"), 1);
    EXPECT_EQ(stored("load"), 7);
    EXPECT_EQ(stored("show"), 3);
    EXPECT_FALSE(flag("laodingImages"));
    EXPECT_EQ(text("rulesMetaResponce"), "NULL");
    EXPECT_FALSE(promotion().metadataParsed());
}

TEST_F(PromotionTest, ASilentServerHitsTheTimeOutAndAFailedFetchIsTriedAgainLater) {
    promotion().limits.requestTimeoutSeconds = 1;
    server.on(kMeta, silentFor(10s, "useCase=3"));
    server.on(kExit, silentFor(10s, ""));
    promotion().callForLinks();
    ASSERT_TRUE(settle()) << "the requests never timed out";
    for (const auto& e : traced("http")) EXPECT_EQ(e["status"].asInt(), 0) << e["url"].asString();
    EXPECT_EQ(stored("useCase"), 2);
    EXPECT_FALSE(flag("laodingImages"));

    serveFixtures();
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stored("useCase"), 1) << "the next call after a time-out did not fetch again";
}

TEST_F(PromotionTest, NoServerReachableLeavesEverythingAsTheSplashWroteIt) {
    server.stop();
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stored("useCase"), 2);
    EXPECT_EQ(text("rulesMetaResponce"), "NULL");
    EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Pro), "");
}

TEST_F(PromotionTest, AServerBaseThatIsNotHttpFetchesNothing) {
    setPromotionBaseUrl("file:///etc");
    promotion().callForLinks();
    EXPECT_EQ(engine::HttpClient::shared()->pendingCount(), 0u);
}

TEST_F(PromotionTest, AnAnswerAfterTheSingletonIsGoneChangesNothing) {
    server.on(kMeta, heldAfter(5, "a=on|b=on|useCase=3|load=4|show=2"));
    server.on(kExit, heldAfter(5, "head,<ids>com.a</ids>"));
    promotion().callForLinks();
    ASSERT_TRUE(server.waitForHits(kMeta, 1));
    Promotion::destroyInstance();
    server.release();
    ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::shared()->pendingCount() == 0; }));
    EXPECT_EQ(stored("useCase"), 2);
    EXPECT_EQ(text("rulesMetaResponce"), "NULL");
}

// --- hostile bodies --------------------------------------------------------------------------------

struct HostileMetadata {
    const char* name;
    std::string body;
    int useCase, load, show;  // expected afterwards (2, 5, 1 were stored before)
};

TEST_F(PromotionTest, HostileMetadataNeverCrashesAndKeepsTheTimingSane) {
    const std::vector<HostileMetadata> rows = {
        {"truncated", "a=on|b=off|useCase=3|lo", 3, 5, 1},
        {"empty", "", 2, 5, 1},
        {"a megabyte of separators", std::string(1 << 20, '|'), 2, 5, 1},
        {"no equals signs", "on|off|3|4|2|x|y|z|w", 2, 5, 1},
        {"not numbers", "a=on|b=on|useCase=three|load=4s|show= ", 2, 5, 1},
        {"too big a number", "a=|b=|useCase=99999999999999999999|load=-0x10|show=+1", 2, 5, 1},
        {"out of range", "a=|b=|useCase=7|load=3600|show=-5", 2, 5, 1},
        {"zero load is allowed", "a=|b=|useCase=3|load=0|show=0", 3, 0, 0},
        {"not UTF-8", "a=on|b=on|useCase=3|load=\xff\xfe|show=2", 2, 5, 1},
        {"empty fields and line ends", "a=on\r\n|b=\r\n|useCase=1\r\n|load=\r\n|show=10\r\n", 1, 5, 10},
        {"more than nine fields", "a=|b=|useCase=3|load=4|show=2|f=|g=|h=|i=|useCase=1", 3, 4, 2},
        {"pictures with other schemes",
         "a=on|b=|useCase=1|load=1|show=1|f=|thumb=file:///etc/passwd|h=|"
         "pro=javascript:alert(1)",
         1, 1, 1},
        {"picture addresses with spaces",
         "a=|b=|useCase=1|load=2|show=3|f=|thumb=http://a b/c.png|h=|pro=http:///x.png", 1, 2, 3},
    };
    server.on(kExit, reply(404, ""));
    for (const HostileMetadata& row : rows) {
        SCOPED_TRACE(row.name);
        Promotion::destroyInstance();
        promotion().limits.requestTimeoutSeconds = 2;
        Settings::instance().setInt("useCase", 2);
        Settings::instance().setInt("load", 5);
        Settings::instance().setInt("show", 1);
        server.on(kMeta, reply(200, row.body));
        promotion().callForLinks();
        ASSERT_TRUE(settle());
        EXPECT_EQ(stored("useCase"), row.useCase);
        EXPECT_EQ(stored("load"), row.load);
        EXPECT_EQ(stored("show"), row.show);
    }
    EXPECT_TRUE(traced("download").empty()) << "a hostile picture address was downloaded";
}

TEST_F(PromotionTest, AMegabyteOfSeparatorsSplitsIntoNineEmptyFields) {
    PromotionMetadata m = parsePromotionMetadata(std::string(1 << 20, '|'));
    EXPECT_EQ(m.fieldCount, 9u);
    EXPECT_FALSE(m.useCase.has_value());
    EXPECT_TRUE(m.apps.empty());
    EXPECT_TRUE(m.proUrl.empty());
}

TEST_F(PromotionTest, ExitListsAreCutWithoutReadingPastWhatIsThere) {
    struct Row {
        const char* body;
        const char* id0;
        const char* id1;
        const char* image;
        int imageApp;  // the promoted app the picture was listed with
    };
    const Row rows[] = {
        {"head,<ids>com.a.b</ids><img>https://h/x.png</img>,<ids>com.c</ids>", "com.a.b", "com.c", "https://h/x.png",
         0},
        {"head,<ids>com.a.b</ids>,<ids>com.c</ids><img>https://h/y.png</img>", "com.a.b", "com.c", "https://h/y.png",
         1},
        {"head,<ids>com.a</ids><img></img>,<ids>com.c</ids><img>https://h/z.png</img>", "com.a", "com.c",
         "https://h/z.png", 1},
        {"head,<ids>com.a.b", "", "", "", -1},
        {"head", "", "", "", -1},
        {"", "", "", "", -1},
        {",</ids>com.a<ids>,<img></img>", "", "", "", -1},
        {"head,<ids>com.a;rm -rf</ids>,<ids>com.b&referrer=x</ids>", "com.a;rm -rf", "com.b&referrer=x", "", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        PromotionExitList list = parsePromotionExitList(row.body);
        EXPECT_EQ(list.appIds[0], row.id0);
        EXPECT_EQ(list.appIds[1], row.id1);
        EXPECT_EQ(list.imageUrl, row.image);
        EXPECT_EQ(list.imageApp, row.imageApp);
    }
}

TEST_F(PromotionTest, OnlyPackageNamesOpenAStorePage) {
    const std::pair<std::string, bool> rows[] = {
        {"com.quorvelstudio.Tessaly", true},
        {"a", true},
        {"a_b.c1", true},
        {"", false},
        {"1com.a", false},
        {".com.a", false},
        {"com..a", false},
        {"com.a.", false},
        {"com.a;b", false},
        {"com.a&b=c", false},
        {"com.a/b", false},
        {"market://x", false},
        {"com.a b", false},
        {"com.a\nb", false},
        {std::string(256, 'a'), false},
        {"_a", false},
    };
    for (const auto& [id, wellFormed] : rows) {
        engine::Trace::instance().clear();
        EXPECT_EQ(openStorePageOfApp(id), wellFormed) << "id \"" << id << "\"";
        auto opened = traced("url_open");
        ASSERT_EQ(opened.size(), wellFormed ? 1u : 0u) << "id \"" << id << "\"";
        if (wellFormed) {
            EXPECT_EQ(opened[0]["url"].asString(), "market://details?id=" + id);
        }
    }
}

TEST_F(PromotionTest, PlainHttpPicturesOnlyWhenTheServerBaseIsPlainHttp) {
    EXPECT_TRUE(isAcceptablePictureUrl("http://127.0.0.1:8080/p.png"));
    setPromotionBaseUrl("https://quorvelstudio.com");
    EXPECT_FALSE(isAcceptablePictureUrl("http://quorvelstudio.com/p.png"));
    EXPECT_TRUE(isAcceptablePictureUrl("https://quorvelstudio.com/p.png"));
    EXPECT_FALSE(isAcceptablePictureUrl("https://"));
    EXPECT_FALSE(isAcceptablePictureUrl("https://" + std::string(3000, 'a')));
}

struct HostilePicture {
    const char* name;
    std::string bytes;
};

TEST_F(PromotionTest, APictureThatIsNotAPngIsNeverUsed) {
    const std::vector<HostilePicture> rows = {
        {"a GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"text", "<html>not found</html>"},
        {"a truncated PNG", fixture("pro.png").substr(0, 200)},
        {"a PNG header claiming 100000 pixels a side", hugePngHeader(100000)},
    };
    for (const HostilePicture& row : rows) {
        SCOPED_TRACE(row.name);
        Promotion::destroyInstance();
        engine::HttpClient::destroyShared();
        writeSplashSettings();
        promotion().limits.downloadTimeoutSeconds = 2;
        serveFixtures();
        server.on(kDir + "pro.png", reply(200, row.bytes));
        promotion().callForLinks();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(flag("downloadAdImageComplete"));
        EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Pro), "");
        EXPECT_FALSE(fs::exists(text("adImagePath"))) << "the bad picture was left in the writable folder";
        EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Thumb), text("newImagePath"))
            << "a good picture beside a bad one was not used";
    }
}

// 44 bytes whose text chunk claims 2 GiB: checking the download must not take what it claims.
TEST_F(PromotionTest, APictureWhoseChunkClaimsGigabytesIsRefusedWithoutTakingThem) {
    serveFixtures();
    server.on(kDir + "pro.png",
              reply(200, readFile(fs::path(TESSALY_SOURCE_DIR) / "tests/fixtures/hostile-png/claims-2gb-tEXt.png")));
    testsupport::PeakGrowth growth;
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(flag("downloadAdImageComplete"));
    EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Pro), "");
    EXPECT_EQ(promotion().usablePicture(Promotion::Picture::Thumb), text("newImagePath"));
    if (growth.available()) {
        EXPECT_LT(growth.mib(), 64) << "the promotion's downloads took " << growth.mib() << " MiB";
    }
}

// An answer with no body and that status, given only once the test calls release().
Handler failOnRelease(int status) {
    return [status](Exchange& x) {
        if (x.waitForRelease()) x.send(head(status, lengthField(0)));
    };
}

TEST_F(PromotionTest, TheFirstFailedDownloadDropsTheExitListAndTheSecondTheMetadata) {
    serveFixtures();
    // Both pictures fail only once both lists have arrived: a picture failing before the exit list
    // is in would be overwritten by the list itself, and which comes first is up to the network.
    server.on(kDir + "exit.png", failOnRelease(404));
    server.on(kDir + "pro.png", failOnRelease(500));
    promotion().callForLinks();
    ASSERT_TRUE(pumpUntil([this] { return server.hits(kDir + "exit.png") > 0 && server.hits(kDir + "pro.png") > 0; }))
        << "both pictures are asked for once their lists are in";
    server.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(text("rulesExitMetaResponce"), "NULL");
    EXPECT_EQ(text("rulesMetaResponce"), "NULL");
    EXPECT_FALSE(flag("downloadExitImageComplete"));
    EXPECT_FALSE(flag("downloadAdImageComplete"));
    EXPECT_TRUE(flag("downloadThumbImageComplete"));
    EXPECT_EQ(promotion().finishedDownloads(), 3);
}

TEST_F(PromotionTest, AnOversizedPictureIsRefusedWhileItArrives) {
    serveFixtures();
    promotion().limits.maxPictureBytes = 1000;
    promotion().callForLinks();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(flag("downloadAdImageComplete"));
    EXPECT_FALSE(fs::exists(text("adImagePath")));
}

}  // namespace
