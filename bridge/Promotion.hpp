// Cross-promotion: the maker's two small files on its web server (the promotion metadata and the
// exit list), the interstitial timing they carry, and the three promotion pictures downloaded into
// the writable folder. `Promotion` is a process-wide singleton; the splash scene starts it, the exit
// popup calls it again each time it is built, and the two popups (`mainAd`, `exitMenu`) read what it
// stored. File formats, limits and the safe-fallback rules: docs/promotion.md.
//
// Everything from the server is untrusted: bodies are size-limited, fields may be missing, numbers
// may be garbage, timing values are kept within sane ranges, picture URLs must be absolute http(s)
// (plain http only when the configured server base is plain http itself), promoted app ids must be
// package names, and a downloaded picture counts only once it decodes as a PNG.
//
// Threads: main thread only. HTTP and download completions arrive on the main thread.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/SettingsKeys.hpp"

namespace engine {
class Downloader;
class HttpClient;
struct DownloadTask;
struct HttpResponse;
}  // namespace engine

// --- the file formats, as pure functions ---------------------------------------------------------

// The nine "|"-separated fields of the metadata file; each field is "name=value" and only the value
// (after the first "=") counts. Values are trimmed of surrounding white space.
struct PromotionMetadata {
    bool switch1 = false;  // field 1 is "on": the title shows its promotion panel
    bool switch2 = false;  // field 2 is "on": kept, no effect yet
    // Fields 3–5 as whole decimal numbers; nullopt when missing or not a number.
    std::optional<int> useCase, load, show;
    std::vector<std::string> apps;  // field 6 split at ",": the apps of the title's thumbnail row
    std::string thumbUrl;           // field 7: "newImage.png"
    std::string featuredApp;        // field 8: the app the title's big picture opens
    std::string proUrl;             // field 9: "adImage.png"
    std::size_t fieldCount = 0;     // fields present, at most nine
};
PromotionMetadata parsePromotionMetadata(std::string_view body);

// The exit list: split at ","; items 2 and 3 are the two promoted apps of the exit popup; from each
// in turn the text between "<ids>" and "</ids>" (the app id) and between "<img>" and "</img>" are
// cut out. The first "<img>" text found is the exit picture's URL; it belongs to the app of the
// item it was found in, so the picture is shown on the button that opens that app.
struct PromotionExitList {
    std::string item2, item3;
    std::array<std::string, 2> appIds;  // as cut out; may be empty or malformed
    std::string imageUrl;
    int imageApp = -1;  // 0 or 1: the promoted app whose item carried imageUrl; -1 for none
};
PromotionExitList parsePromotionExitList(std::string_view body);

// Letters, digits, "_" and ".", starting with a letter, no empty segment, at most 255 characters.
bool isWellFormedAppId(std::string_view id);
// Opens "market://details?id=" + id through the engine's link opener when the id is well formed;
// false (and a log line) otherwise, so a remote list cannot make us open another kind of link.
bool openStorePageOfApp(std::string_view id);
// The game's own store page (the rate-us button).
constexpr const char* kOwnAppId = "com.quorvelstudio.Tessaly";

// The interstitial timing the server may set; a value outside these ranges falls back to the
// default, so no remote value can keep a child behind the ad overlay.
struct PromotionTiming {
    static constexpr int kDefaultUseCase = 2, kDefaultLoad = 5, kDefaultShow = 1;
    static constexpr int kMaxLoadSeconds = 10, kMaxShowSeconds = 10;
    static int useCase(int v) { return v >= 1 && v <= 3 ? v : kDefaultUseCase; }
    static int load(int v) { return v >= 0 && v <= kMaxLoadSeconds ? v : kDefaultLoad; }
    static int show(int v) { return v >= 0 && v <= kMaxShowSeconds ? v : kDefaultShow; }
};

// The one rule for an answer from the promotion server: a complete transfer (no error) with status
// 200. A failed transfer is never OK, whatever status it reported before it failed; null is not OK.
bool isResponseOk(const engine::HttpResponse* response);

// An absolute http(s) URL without spaces or control characters, at most 2,048 bytes; plain http
// only when the promotion server's base address is plain http.
bool isAcceptablePictureUrl(std::string_view url);

// --- the singleton ---------------------------------------------------------------------------

class Promotion {
public:
    static constexpr const char* kMetadataPath = "/quorvelstudio_extra/universal/start_universal_landscape.txt";
    static constexpr const char* kExitListPath = "/quorvelstudio_extra/universal/back_exit.xml";
    static constexpr const char* kRequestTag = "Get Response";

    // Time-outs and size limits; the tests shorten them.
    struct Limits {
        int connectTimeoutSeconds = 4;
        int requestTimeoutSeconds = 8;
        int downloadTimeoutSeconds = 30;
        std::size_t maxBodyBytes = 16 * 1024;
        std::size_t maxPictureBytes = 2 * 1024 * 1024;
        int maxPictureSide = 2048;
    };

    enum class Picture { Pro, Thumb, Exit };

    static Promotion* instance();
    static bool exists();
    // Drops the singleton, abandoning its downloads (tests).
    static void destroyInstance();

    // Sends the GET requests that are still useful (see docs/promotion.md).
    void callForLinks();
    // The one way the game asks the promotion server for a file: a GET of serverUrl(path) tagged
    // kRequestTag, with the time-outs and body limit of `limits`; `onComplete` gets the answer on
    // the main thread. False, and nothing sent, when the server base is not an http(s) address.
    // The popups send their own requests through it too.
    bool sendGet(const char* path, std::function<void(const engine::HttpResponse&)> onComplete) const;
    // Exit list and metadata responses; a null response counts as a failure.
    void onHttpRequestCompleted(engine::HttpClient* client, const engine::HttpResponse* response);
    void onHttpRequestCompleted2(engine::HttpClient* client, const engine::HttpResponse* response);

    // Each requests its picture at most once per run.
    void downLoadImagePro();
    void downLoadImageThumb();
    void downLoadImageExit();
    void downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                              const std::string& identifier);

    void successCallback(const std::string& url, const std::string& storagePath, const std::string& identifier);
    void errorCallback(const engine::DownloadTask& task, int errorCode, const std::string& message);
    void progressCallback() {}

    // What the popups read.
    const PromotionMetadata& metadata() const { return metadata_; }
    const PromotionExitList& exitList() const { return exitList_; }
    bool metadataParsed() const { return metadataParsed_; }
    bool exitListParsed() const { return exitListParsed_; }
    // The downloaded picture's path when its completion flag is set and it decoded as a PNG in this
    // run; "" otherwise (the popups then keep their built-in pictures).
    std::string usablePicture(Picture which) const;
    int finishedDownloads() const { return finished_; }
    // The title's promotion panel opens at most once per run: true the first time only.
    bool claimTitlePanel() { return !std::exchange(titlePanelShown_, true); }

    // The promotion server's address of a path ("" when the configured base is not http(s)).
    static std::string serverUrl(const char* path);

    Limits limits;

private:
    Promotion();
    ~Promotion();
    Promotion(const Promotion&) = delete;
    Promotion& operator=(const Promotion&) = delete;

    struct PictureSlot;
    static const PictureSlot& slot(Picture which);
    void requestPicture(Picture which, const std::string& url);
    void fetch(const char* path, void (Promotion::*handler)(engine::HttpClient*, const engine::HttpResponse*));
    bool acceptBody(const engine::HttpResponse* response, setting::Key<std::string> key, const char* what);
    void storeTiming(const PromotionMetadata& m);
    bool validatePicture(const std::string& path);
    void noteFailure(const std::string& identifier, const std::string& url, const std::string& why);
    void downloadsFinishedCheck();

    std::unique_ptr<engine::Downloader> downloader_;
    // Requests capture a weak reference to this token, so a completion after destroyInstance()
    // finds it gone and does nothing.
    std::shared_ptr<int> life_;
    int finished_ = 0;
    int failures_ = 0;
    bool proRequested_ = false, thumbRequested_ = false, exitRequested_ = false;
    bool metadataParsed_ = false, exitListParsed_ = false;
    bool titlePanelShown_ = false;
    PromotionMetadata metadata_;
    PromotionExitList exitList_;
    std::string proUrl_, thumbUrl_, exitUrl_;
    std::set<std::string> validPictures_;  // paths that decoded as PNGs in this run
};
