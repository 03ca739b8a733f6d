// The particle system node: made from a file through the file utilities, driven by the frame loop,
// drawn as one quad per particle in the node's space, and never null when the file is bad.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PlistFixture.hpp"
#include "engine/particles/ParticleSystem.hpp"
#include "engine/render/Texture.hpp"
#include "engine/scene/Director.hpp"
#include "engine/scene/Scene.hpp"
#include "engine/storage/FileUtils.hpp"

namespace fs = std::filesystem;
using engine::ParticleSystem;
using fixture::integer;
using fixture::real;

namespace {

// Gives each test its own asset folder and a director running an empty scene. The director and the
// file utilities are shared by the whole program, so they are reset around each test.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("TESSALY_TEST_TMP");
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test's name in the path keeps tests that run side by side out of each other's files.
        root = fs::path(base ? base : fs::temp_directory_path().string()) / "particles" / info->name();
        // TearDown leaves the files on disk, so an earlier run's must go first; a stale spark.png
        // could hide a failure.
        fs::remove_all(root);
        fs::create_directories(root / "fx");
        engine::FileUtils::instance().setAssetRoot(root.string());
        engine::Director::instance().reset();
        scene = engine::Scene::create("ParticleScene");
        engine::Director::instance().runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::FileUtils::instance().reset();
    }
    void writeFile(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the engine reads it. Binary mode keeps the line ends as written.
        std::ofstream(root / name, std::ios::binary) << text;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) engine::Director::instance().step();
    }
    fs::path root;
    engine::Scene* scene = nullptr;
    // As a member it is built before SetUp and destroyed after TearDown, so warnings from the
    // whole test are recorded.
    fixture::WarnRecorder recorder;
};

// 30 particles living 1 s make 30 a second, and the duration of -1 sets no end. The texture name
// has no folder, so it has to be found next to the property list in fx/.
const fixture::Entries kSpark = {
    {"maxParticles", integer(30)},
    {"particleLifespan", real(1)},
    {"duration", real(-1)},
    {"speed", real(50)},
    {"sourcePositionx", real(160)},
    {"sourcePositiony", real(120)},
    {"textureFileName", fixture::string("spark.png")},
};

// Four bytes a pixel, all 200, alpha included. The cast comes first so the product is worked out
// as size_t, not int.
engine::Image solid(int side) {
    return {side, side, std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side * 4, 200)};
}

}  // namespace

TEST_F(ParticleSystemTest, LoadsAFileWithItsTextureBesideItAndRunsOnStage) {
    writeFile("fx/spark.plist", fixture::plist(kSpark));
    // Written before create(), since the texture is expected right after it, before any frame has
    // run.
    ASSERT_TRUE(engine::writePngFile((root / "fx/spark.png").string(), solid(6)));
    ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->emitter().config().textureSource, engine::TextureSource::File);
    ASSERT_NE(system->texture(), nullptr);
    // The side of 6 shows that the picture is the one written above and not a substitute.
    EXPECT_EQ(system->texture()->width(), 6);
    EXPECT_EQ(system->position(), (engine::Vec2{160, 120})) << "the node starts where the designer put the emitter";
    scene->addChild(system);
    steps(30);
    EXPECT_TRUE(system->isActive());
    // The bound lies well below the 30 expected, so the test does not depend on the exact length
    // of a step.
    EXPECT_GT(system->emitter().particles().size(), 20u) << "30 a second for about a second";
    EXPECT_TRUE(recorder.warnings().empty());
}

TEST_F(ParticleSystemTest, StopAndResetDriveTheEmitter) {
    writeFile("fx/spark.plist", fixture::plist(kSpark));
    ASSERT_TRUE(engine::writePngFile((root / "fx/spark.png").string(), solid(2)));
    ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
    scene->addChild(system);
    steps(15);
    system->stopSystem();
    // Emission has ended, but particles younger than a second are still alive and keep the system
    // active.
    EXPECT_TRUE(system->isActive());
    steps(45);
    EXPECT_FALSE(system->isActive()) << "every particle lives one second";
    system->resetSystem();
    steps(5);
    EXPECT_TRUE(system->isActive());
    EXPECT_FALSE(system->emitter().particles().empty());
}

TEST_F(ParticleSystemTest, BadFilesGiveAWarnAndAnEmptyInactiveSystem) {
    // A well-formed property list with a sprite sheet's keys and none of an emitter's, so parsing
    // works and only the content is wrong. The next file breaks off inside its dictionary, and
    // missing.plist is never written.
    writeFile("sheet.plist", fixture::plist({{"frames", "<dict/>"}, {"metadata", "<dict/>"}}));
    writeFile("broken.plist", "<plist><dict><key>maxParticles</key>");
    for (const char* name : {"missing.plist", "sheet.plist", "broken.plist"}) {
        // Without this the second name would still see the first one's warning, and the comparison
        // below wants exactly one.
        engine::Trace::instance().clear();
        ParticleSystem* system = ParticleSystem::create(name);
        ASSERT_NE(system, nullptr) << name;
        EXPECT_EQ(recorder.warnings(), std::vector<std::string>{std::string("particle file:") + name});
        scene->addChild(system);
        steps(3);
        EXPECT_FALSE(system->isActive()) << name;
        // Visiting the node with a queue of its own keeps anything else in the scene out of the
        // count.
        engine::RenderQueue queue;
        system->visit(queue, engine::Affine::identity(), 1.0f, engine::Color3B::white());
        EXPECT_TRUE(queue.commands().empty()) << name << " should draw nothing";
    }
}

TEST_F(ParticleSystemTest, DrawsOneQuadPerParticleInTheNodesSpace) {
    engine::ParticleConfig config;
    config.maxParticles = 1000;
    config.lifespan = 10;  // 100 a second, none dying
    config.startSize = 8;
    config.startColor = {1, 0.5f, 0, 1};
    // A destination factor of one adds to what is already drawn, which is why the quad is expected
    // to be Additive.
    config.blend.destination = engine::BlendFunc::kOne;
    config.texture = solid(4);
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setPosition(100, 50);
    system->setScale(2);
    scene->addChild(system);
    // Updated directly instead of through the director so the time is exact: 0.05 s at 100 a
    // second is 5 particles.
    system->update(50'000);
    ASSERT_EQ(system->emitter().particles().size(), 5u);
    engine::RenderQueue queue;
    system->visit(queue, engine::Affine::identity(), 1.0f, engine::Color3B::white());
    ASSERT_EQ(queue.commands().size(), 5u);
    const engine::RenderCommand& quad = queue.commands().front();
    EXPECT_EQ(quad.blend, engine::BlendMode::Additive);
    EXPECT_EQ(quad.texture, system->texture());
    // Vertices 0 and 3 are opposite corners, so their midpoint is the quad's centre. Vertices 0
    // and 1 share a horizontal edge, which gives the width below.
    engine::Vec2 centre = (quad.vertices[0].position + quad.vertices[3].position) / 2;
    // The first command belongs to the first particle. Its position is local to the node, so the
    // node's offset and scale must be applied before comparing.
    engine::Vec2 expected = system->toWorldSpace(system->emitter().particles().front().position);
    EXPECT_NEAR(centre.x, expected.x, 1e-3f);
    EXPECT_NEAR(centre.y, expected.y, 1e-3f);
    EXPECT_NEAR(quad.vertices[1].position.x - quad.vertices[0].position.x, 16, 1e-3f) << "8 points scaled by 2";
    // 0.5 * 255 = 127.5, rounded up to 128.
    EXPECT_EQ(quad.vertices[0].color, (engine::Color4B{255, 128, 0, 255}));
}

TEST_F(ParticleSystemTest, AutoRemoveLeavesTheParentWhenTheEffectEnds) {
    engine::ParticleConfig config;
    config.maxParticles = 10;
    // At 10 / 0.2 = 50 a second, 0.1 s emits about five particles, and the last is gone by about
    // 0.3 s, well within the 30 steps.
    config.lifespan = 0.2f;
    config.duration = 0.1f;
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // Taken while the system is alive; the raw pointer must not be used after the steps, as the
    // system should be destroyed by then.
    engine::WeakRef<ParticleSystem> weak(system);
    steps(30);
    EXPECT_EQ(weak.get(), nullptr) << "the finished system should have left the scene and died";
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(ParticleSystemTest, AGameParticleFileLoadsByAssetName) {
    fs::path assets = fs::path(TESSALY_SOURCE_DIR) / "assets";
    if (!fs::is_regular_file(assets / "particles/heartFall.plist")) GTEST_SKIP() << "no game particle files";
    // Replaces the temporary root from SetUp; TearDown resets it, so the next test is not
    // affected.
    engine::FileUtils::instance().setAssetRoot(assets.string());
    ParticleSystem* system = ParticleSystem::create("particles/heartFall.plist");
    // The picture is stored inside the property list, so no image file is needed beside it.
    EXPECT_EQ(system->emitter().config().textureSource, engine::TextureSource::Embedded);
    scene->addChild(system);
    steps(60);
    EXPECT_TRUE(system->isActive());
    EXPECT_FALSE(system->emitter().particles().empty());
    EXPECT_TRUE(recorder.warnings().empty());
}
