// The trusted-authority bundle: collecting the certificate blocks of a folder of PEM files (the
// form of Android's system store), and transfers going on with a bundle set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "LoopbackServer.hpp"
#include "NetTestSupport.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/net/TlsTrust.hpp"

using namespace nettest;

namespace {

namespace fs = std::filesystem;

// The closing marker has no newline after it, so each caller decides what follows a block.
std::string block(const std::string& body) {
    return "-----BEGIN CERTIFICATE-----\n" + body + "\n-----END CERTIFICATE-----";
}

// Opening an ofstream does not create folders, so the parent is made first; `sub/d.0` depends on
// it.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class TlsTrustTest : public testing::Test {
protected:
    // The process id in the name keeps test programs running side by side apart, and the removal
    // clears what an earlier process with the same id left.
    TlsTrustTest() {
        const char* base = std::getenv("TESSALY_TEST_TMP");
        folder = fs::path(base && base[0] ? base : fs::temp_directory_path().string()) /
                 ("tls-trust-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~TlsTrustTest() override {
        engine::setTrustedCertificates("");
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(TlsTrustTest, AFolderGivesItsCompleteBlocksInNameOrder) {
    // Android's files carry the certificate's text form before the PEM block.
    write(folder / "b.0", "Certificate:\n    Data: …\n" + block("BBBB") + "\nSHA1 Fingerprint=…\n");
    // Two complete blocks come out, while the third has no end marker and is dropped.
    write(folder / "a.0", block("AAAA") + "\n" + block("A2") + "\n-----BEGIN CERTIFICATE-----\ncut short");
    // The first begin marker meets another one before any end marker, so reading has to start
    // again at the second; only the CCCC block is expected.
    write(folder / "c.0", "-----BEGIN CERTIFICATE-----\nno end " + block("CCCC"));
    write(folder / "notes.txt", "no certificate here");
    write(folder / "sub" / "d.0", block("DDDD"));
    // A complete block with a body of 2,097,152 characters, yet missing from the expected text: a
    // file this large is passed over.
    write(folder / "huge.0", block(std::string(2 << 20, 'H')));
    EXPECT_EQ(engine::readCertificateFolder(folder.string()),
              block("AAAA") + "\n" + block("A2") + "\n" + block("BBBB") + "\n" + block("CCCC") + "\n");
    EXPECT_EQ(engine::readCertificateFolder((folder / "none").string()), "") << "a missing folder gives nothing";
}

TEST_F(TlsTrustTest, TransfersGoOnWithABundleSet) {
    // A machine may have no such folder. The made-up block then stands in, which is enough because
    // the loopback transfer is plain http and checks no certificate.
    std::string system = engine::readCertificateFolder("/etc/ssl/certs");
    engine::setTrustedCertificates(system.empty() ? block("AAAA") : system);
    EXPECT_FALSE(engine::trustedCertificates().empty());

    startRecordingTrace();
    LoopbackServer server;
    server.on("/ok", reply(200, "hello"));
    std::optional<engine::HttpResponse> got;
    engine::HttpRequest request;
    request.url = server.url("/ok");
    request.onComplete = [&got](const engine::HttpResponse& r) { got = r; };
    engine::HttpClient::shared()->send(std::move(request));
    ASSERT_TRUE(pumpUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->status, 200) << "the bundle option must be accepted by libcurl";
    engine::HttpClient::destroyShared();
    server.stop();
    // Tasks still queued run here, while `got` is alive for the callback that refers to it.
    engine::MainQueue::instance().runPending();
}

}  // namespace
