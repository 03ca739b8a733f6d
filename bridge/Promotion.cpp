// Cross-promotion: fetching, parsing and the picture downloads. The parsers never index past what
// they found; the singleton writes the settings the popups and the ad overlay read.
#include "bridge/Promotion.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "bridge/GameConfig.hpp"
#include "engine/base/Misuse.hpp"
#include "engine/base/Platform.hpp"
#include "engine/base/Trace.hpp"
#include "engine/net/Downloader.hpp"
#include "engine/net/HttpClient.hpp"
#include "engine/render/Image.hpp"
#include "engine/storage/FileUtils.hpp"
#include "services/SettingsKeys.hpp"

namespace {

// Fetches two small text files from the promotion server, stores and parses them, and downloads
// the pictures they name. callForLinks starts the fetches; each answer passes acceptBody into the
// settings, is parsed from there, and leads to requestPicture, which starts at most one download
// per picture. The downloader's callbacks then check the file and set that picture's flag, or
// count a failure. usablePicture hands out a path only when the flag, this object's set of checked
// files and the disk agree. Requests and callbacks hold a weak reference to life_, so a late
// answer finds it expired and does nothing.
constexpr std::size_t kMetadataFields = 9;
constexpr std::size_t kMaxListedApps = 16;
constexpr std::size_t kMaxUrlBytes = 2048;
constexpr std::size_t kMaxAppIdBytes = 255;

std::string_view trimmed(std::string_view s) {
    const char* space = " \t\r\n\f\v";
    std::size_t first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    std::size_t last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// The text after the first "=", trimmed; empty when there is no "=".
std::string_view valueOf(std::string_view field) {
    std::size_t eq = field.find('=');
    return eq == std::string_view::npos ? std::string_view{} : trimmed(field.substr(eq + 1));
}

// The whole text must be a decimal int: "30" gives 30, while "30s" stops before the end and
// "99999999999" overflows, so both give none. A leading "-" is accepted, a "+" is not.
std::optional<int> wholeNumber(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// At most `limit` pieces; the last one is not split further, so a body of a million separators
// costs no more than nine pieces.
std::vector<std::string_view> splitAt(std::string_view text, char separator, std::size_t limit) {
    std::vector<std::string_view> pieces;
    while (pieces.size() + 1 < limit) {
        std::size_t at = text.find(separator);
        if (at == std::string_view::npos) break;
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

// The text between the first `open` and the `close` after it; empty when either is missing.
std::string_view between(std::string_view text, std::string_view open, std::string_view close) {
    std::size_t start = text.find(open);
    if (start == std::string_view::npos) return {};
    // The closing mark is sought only after the opening one. In "<ids>a.b</ids>" the start moves
    // to 5 and the end is found at 8, which leaves "a.b".
    start += open.size();
    std::size_t end = text.find(close, start);
    return end == std::string_view::npos ? std::string_view{} : trimmed(text.substr(start, end - start));
}

// substr shortens the count when the text is shorter than the prefix, so a short text compares
// unequal instead of being read past its end.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// --- formats -----------------------------------------------------------------------------------

PromotionMetadata parsePromotionMetadata(std::string_view body) {
    PromotionMetadata m;
    // One piece more than the fields wanted, so that the ninth field ends at its own separator;
    // with a limit of nine it would swallow everything behind it.
    std::vector<std::string_view> fields = splitAt(body, '|', kMetadataFields + 1);
    if (fields.size() > kMetadataFields) fields.resize(kMetadataFields);  // the rest is ignored
    m.fieldCount = fields.size();
    // Slots without a field stay empty views, so a short body needs no further checks: its missing
    // switches read as off and its missing numbers as none.
    std::array<std::string_view, kMetadataFields> v{};
    for (std::size_t i = 0; i < fields.size(); ++i) v[i] = valueOf(fields[i]);
    // Exact and case-sensitive: "on" switches it on, while "ON", "1" or an empty value leaves it
    // off.
    m.switch1 = v[0] == "on";
    m.switch2 = v[1] == "on";
    m.useCase = wholeNumber(v[2]);
    m.load = wholeNumber(v[3]);
    m.show = wholeNumber(v[4]);
    // Splitting an empty text still yields one empty piece, so without this test an empty list
    // would become a list with one nameless app.
    if (!v[5].empty()) {
        for (std::string_view app : splitAt(v[5], ',', kMaxListedApps)) m.apps.emplace_back(trimmed(app));
    }
    m.thumbUrl = v[6];
    m.featuredApp = v[7];
    m.proUrl = v[8];
    return m;
}

PromotionExitList parsePromotionExitList(std::string_view body) {
    PromotionExitList list;
    // The fourth piece only collects the remainder, so the third item ends at the third comma:
    // "a,b,c,d,e" gives "a", "b", "c" and "d,e", of which the second and third are kept.
    std::vector<std::string_view> items = splitAt(body, ',', 4);
    if (items.size() > 1) list.item2 = items[1];
    if (items.size() > 2) list.item3 = items[2];
    const std::string* stored[2] = {&list.item2, &list.item3};
    for (int i = 0; i < 2; ++i) {
        list.appIds[i] = between(*stored[i], "<ids>", "</ids>");
        std::string_view img = between(*stored[i], "<img>", "</img>");
        // The first item that has a picture wins, and imageApp records which one it was. If only
        // item3 carries an <img>, imageApp is 1 and the matching id is appIds[1].
        if (list.imageUrl.empty() && !img.empty()) {
            list.imageUrl = img;
            list.imageApp = i;
        }
    }
    return list;
}

bool isWellFormedAppId(std::string_view id) {
    if (id.empty() || id.size() > kMaxAppIdBytes || !isLetter(id.front())) return false;
    // Starting from "." makes a leading dot look like a doubled one. Each step refuses two dots in
    // a row, and the final test refuses a trailing one: "a.b" passes, "a..b" and "a." do not.
    char previous = '.';
    for (char c : id) {
        if (c == '.' && previous == '.') return false;
        if (!isLetter(c) && !isDigit(c) && c != '_' && c != '.') return false;
        previous = c;
    }
    return previous != '.';
}

bool openStorePageOfApp(std::string_view id) {
    if (!isWellFormedAppId(id)) {
        engine::logf("promotion: app id \"%.64s\" is not a package name; no store page opened",
                     std::string(id).c_str());
        return false;
    }
    // A well-formed id holds only letters, digits, "_" and ".", none of which needs escaping in a
    // query, so it is appended as it is.
    engine::openUrl("market://details?id=" + std::string(id));
    return true;
}

bool isAcceptablePictureUrl(std::string_view url) {
    if (url.size() > kMaxUrlBytes) return false;
    for (char c : url) {
        // Where char is signed, bytes from 0x80 up would be negative and would fail the test below
        // as if they were control characters; the cast lets them through.
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    std::string_view rest;
    // The scheme is matched in lower case only. Plain http is accepted only while the promotion
    // server's own base address is http too.
    if (startsWith(url, "https://")) {
        rest = url.substr(8);
    } else if (startsWith(url, "http://") && startsWith(promotionBaseUrl(), "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    return !rest.empty() && rest.front() != '/';
}

// --- the singleton -----------------------------------------------------------------------------

namespace {
Promotion* theInstance = nullptr;
}

// What differs between the three pictures, so that requestPicture and the callbacks can share one
// path. The members are named by pointer and applied to the instance at hand; the identifier
// travels with the download and leads the success callback back to its row.
struct Promotion::PictureSlot {
    bool Promotion::*requested;
    std::string Promotion::*url;
    setting::Key<bool> flag;
    setting::Key<std::string> path;
    const char* fileName;
    const char* identifier;
};

// The rows are indexed by the value of Picture, so their order must follow the enumerators; a new
// picture needs a row at its own position.
const Promotion::PictureSlot& Promotion::slot(Picture which) {
    static const PictureSlot slots[] = {
        {&Promotion::proRequested_, &Promotion::proUrl_, setting::downloadAdImageComplete, setting::adImagePath,
         "adImage.png", "promotionLoader"},
        {&Promotion::thumbRequested_, &Promotion::thumbUrl_, setting::downloadThumbImageComplete, setting::newImagePath,
         "newImage.png", "thumbLoader"},
        {&Promotion::exitRequested_, &Promotion::exitUrl_, setting::downloadExitImageComplete, setting::exitImagePath,
         "exitImage.png", "exitLoader"},
    };
    return slots[static_cast<int>(which)];
}

// Created on first use. After destroyInstance the next call builds a new object, which starts
// without the old one's parsed lists, request marks and checked pictures; exists() asks without
// creating.
Promotion* Promotion::instance() {
    if (!theInstance) theInstance = new Promotion();
    return theInstance;
}

bool Promotion::exists() { return theInstance != nullptr; }

void Promotion::destroyInstance() {
    delete theInstance;
    theInstance = nullptr;
}

Promotion::Promotion() : downloader_(std::make_unique<engine::Downloader>()), life_(std::make_shared<int>(0)) {
    // The callbacks hold the token weakly: a strong copy would keep it alive after the object and
    // defeat the test before each use of "this".
    std::weak_ptr<int> alive = life_;
    downloader_->onSuccess = [this, alive](const engine::DownloadTask& t) {
        if (alive.lock()) successCallback(t.url, t.storagePath, t.identifier);
    };
    downloader_->onError = [this, alive](const engine::DownloadTask& t, int code, const std::string& message) {
        if (alive.lock()) errorCallback(t, code, message);
    };
    downloader_->onProgress = [this, alive](const engine::DownloadTask&, std::int64_t, std::int64_t) {
        if (alive.lock()) progressCallback();
    };
}

// Defined here, where Downloader is a complete type, which the unique_ptr needs in order to delete
// it.
Promotion::~Promotion() = default;

// An empty result means that the base is not an http(s) address. Base and path are joined without
// adding a slash.
std::string Promotion::serverUrl(const char* path) {
    const std::string& base = promotionBaseUrl();
    if (!startsWith(base, "https://") && !startsWith(base, "http://")) return {};
    return base + path;
}

void Promotion::callForLinks() {
    // A file already parsed in this run is not fetched again: the exit popup calls this each time
    // a scene enters the stage.
    if (!setting::downloadExitImageComplete.get() && !exitListParsed_) {
        fetch(kExitListPath, &Promotion::onHttpRequestCompleted);
    }
    if (!(setting::downloadAdImageComplete.get() && setting::loadingImages.get()) && !metadataParsed_) {
        fetch(kMetadataPath, &Promotion::onHttpRequestCompleted2);
    }
}

// Accepts a null response, which counts as failed. Only status 200 will do; another success code
// such as 204 is treated as a failure too.
bool isResponseOk(const engine::HttpResponse* response) {
    return response && response->error.empty() && response->status == 200;
}

// When this returns false nothing was sent and onComplete is never called. It adds no life check
// of its own, so a callback that uses this object has to bring one, as fetch does.
bool Promotion::sendGet(const char* path, std::function<void(const engine::HttpResponse&)> onComplete) const {
    std::string url = serverUrl(path);
    if (url.empty()) return false;
    engine::HttpRequest request;
    request.url = std::move(url);
    request.tag = kRequestTag;
    request.connectTimeoutSeconds = limits.connectTimeoutSeconds;
    request.timeoutSeconds = limits.requestTimeoutSeconds;
    request.maxBodyBytes = limits.maxBodyBytes;
    request.onComplete = std::move(onComplete);
    engine::HttpClient::shared()->send(std::move(request));
    return true;
}

void Promotion::fetch(const char* path, void (Promotion::*handler)(engine::HttpClient*, const engine::HttpResponse*)) {
    std::weak_ptr<int> alive = life_;
    // The client that delivers an answer is the shared one (a completion never outlives it).
    bool sent = sendGet(path, [this, alive, handler](const engine::HttpResponse& response) {
        if (alive.lock()) (this->*handler)(engine::HttpClient::shared(), &response);
    });
    if (!sent) {
        engine::logf("promotion: server base \"%s\" is not an http(s) address; nothing fetched",
                     promotionBaseUrl().c_str());
    }
}

// On success the body is in the settings and true is returned; on failure loadingImages is cleared
// and the caller must stop. Both callers parse the stored text rather than the response, so what
// they use is what the settings hold.
bool Promotion::acceptBody(const engine::HttpResponse* response, setting::Key<std::string> key, const char* what) {
    if (!isResponseOk(response)) {
        engine::logf("promotion: no %s (status %ld%s%s)", what, response ? response->status : 0L,
                     response && !response->error.empty() ? ", " : "", response ? response->error.c_str() : "");
        setting::loadingImages.set(false);
        return false;
    }
    key.set(response->body);
    if (key.get() != response->body) {  // the store refuses text that is not UTF-8
        engine::logf("promotion: the %s could not be stored; ignored", what);
        setting::loadingImages.set(false);
        return false;
    }
    return true;
}

void Promotion::onHttpRequestCompleted2(engine::HttpClient*, const engine::HttpResponse* response) {
    // Returning here leaves metadataParsed_ false, so a failed fetch does not stop a later
    // callForLinks from trying again.
    if (!acceptBody(response, setting::rulesMetaResponse, "metadata")) return;
    metadata_ = parsePromotionMetadata(setting::rulesMetaResponse.get());
    if (metadata_.fieldCount < kMetadataFields) {
        engine::logf("promotion: metadata has %zu of %zu fields; the missing ones count as empty", metadata_.fieldCount,
                     kMetadataFields);
    }
    storeTiming(metadata_);
    if (!metadata_.thumbUrl.empty()) {
        thumbUrl_ = metadata_.thumbUrl;
        downLoadImageThumb();
    }
    if (!metadata_.proUrl.empty()) {
        proUrl_ = metadata_.proUrl;
        downLoadImagePro();
    }
    metadataParsed_ = true;
    // With no picture to fetch, no downloader callback would come to clear loadingImages, so it is
    // checked here as well.
    downloadsFinishedCheck();
}

void Promotion::storeTiming(const PromotionMetadata& m) {
    struct Entry {
        setting::Key<int> key;
        // A reference into the metadata passed in, so the entries must not outlive this call.
        const std::optional<int>& value;
        int (*sane)(int);
    };
    const Entry entries[] = {{setting::useCase, m.useCase, &PromotionTiming::useCase},
                             {setting::load, m.load, &PromotionTiming::load},
                             {setting::show, m.show, &PromotionTiming::show}};
    for (const Entry& e : entries) {
        // A missing or unreadable number leaves the stored setting as it was; one that is merely
        // out of range is replaced by what its "sane" function returns, and that is stored.
        if (!e.value) {
            engine::logf("promotion: \"%s\" missing or not a number; kept %d", e.key.text(), e.key.get());
            continue;
        }
        int value = e.sane(*e.value);
        if (value != *e.value)
            engine::logf("promotion: \"%s\" = %d is out of range; using %d", e.key.text(), *e.value, value);
        e.key.set(value);
    }
}

void Promotion::onHttpRequestCompleted(engine::HttpClient*, const engine::HttpResponse* response) {
    if (!acceptBody(response, setting::rulesExitMetaResponse, "exit list")) return;
    exitList_ = parsePromotionExitList(setting::rulesExitMetaResponse.get());
    exitUrl_ = exitList_.imageUrl;
    exitListParsed_ = true;
    downLoadImageExit();
    downloadsFinishedCheck();
}

void Promotion::downLoadImagePro() { requestPicture(Picture::Pro, proUrl_); }
void Promotion::downLoadImageThumb() { requestPicture(Picture::Thumb, thumbUrl_); }
void Promotion::downLoadImageExit() { requestPicture(Picture::Exit, exitUrl_); }

// An empty or refused address returns before the picture is marked as requested, so a later call
// with a good address can still start it. Once marked, nothing here clears the mark, even after a
// failed download.
void Promotion::requestPicture(Picture which, const std::string& url) {
    const PictureSlot& p = slot(which);
    if (this->*p.requested) return;
    if (url.empty()) return;
    if (!isAcceptablePictureUrl(url)) {
        engine::logf("promotion: picture address for %s refused (not an acceptable http(s) URL)", p.fileName);
        return;
    }
    this->*p.requested = true;
    // Cleared before the download starts, so usablePicture offers nothing while the file of that
    // name is being replaced.
    p.flag.set(false);
    // Must be built from the same folder and name as the download target below: usablePicture
    // looks this stored path up among the paths that passed validation.
    p.path.set(engine::FileUtils::instance().writablePath() + p.fileName);
    downloadImageFromUrl({url}, {p.fileName}, p.identifier);
}

void Promotion::downloadImageFromUrl(const std::vector<std::string>& urls, const std::vector<std::string>& fileNames,
                                     const std::string& identifier) {
    if (!downloader_) return;
    setting::loadingImages.set(true);
    downloader_->connectTimeoutSeconds = limits.connectTimeoutSeconds;
    downloader_->timeoutSeconds = limits.downloadTimeoutSeconds;
    downloader_->maxBytes = limits.maxPictureBytes;
    const std::string& folder = engine::FileUtils::instance().writablePath();
    std::set<std::string> started;  // one download per URL
    // Addresses and names are paired by position, and the shorter list sets the number of pairs.
    for (std::size_t i = 0; i < urls.size() && i < fileNames.size(); ++i) {
        if (fileNames[i].find('/') != std::string::npos) {
            engine::misuse("picture name \"" + fileNames[i] + "\" is not a plain file name");
            continue;
        }
        // insert reports false for an address already seen. The first name given for it gets the
        // file; later names for the same address get none.
        if (!started.insert(urls[i]).second) continue;
        downloader_->download(urls[i], folder + fileNames[i], identifier);
    }
}

bool Promotion::validatePicture(const std::string& path) {
    // The size from the header first, so a small file claiming a huge picture is never inflated.
    std::array<unsigned char, 24> head{};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // A PNG stores numbers with the highest byte first: the bytes 00 00 04 00 read as 1024. Its
    // width stands at offset 16 and its height at 20, so 24 bytes are enough.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) |
               (std::uint32_t{head[at + 2]} << 8) | std::uint32_t{head[at + 3]};
    };
    const auto side = static_cast<std::uint32_t>(limits.maxPictureSide);
    // A file shorter than 24 bytes skips this test and goes on to the decoder below.
    if (in.gcount() == 24 && (be32(16) > side || be32(20) > side)) {
        engine::logf("promotion: %s is %ux%u, larger than %d a side; not used", path.c_str(), be32(16), be32(20),
                     limits.maxPictureSide);
        return false;
    }
    std::string error;
    if (!engine::decodePngFile(path, &error)) {
        engine::logf("promotion: %s is not a usable PNG (%s); not used", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void Promotion::successCallback(const std::string& url, const std::string& storagePath, const std::string& identifier) {
    ++finished_;
    // Stays null when the identifier belongs to none of the three pictures; the file is then still
    // checked and recorded, but no flag is set.
    const PictureSlot* p = nullptr;
    for (Picture which : {Picture::Exit, Picture::Pro, Picture::Thumb}) {
        if (identifier == slot(which).identifier) p = &slot(which);
    }
    if (!validatePicture(storagePath)) {
        std::error_code ignored;
        // The error_code overload does not throw, so a file that cannot be deleted does not keep
        // the failure from being counted.
        std::filesystem::remove(storagePath, ignored);
        noteFailure(identifier, url, "not a usable PNG");
        return;
    }
    validPictures_.insert(storagePath);
    if (p) p->flag.set(true);
    downloadsFinishedCheck();
}

void Promotion::errorCallback(const engine::DownloadTask& task, int errorCode, const std::string& message) {
    ++finished_;
    noteFailure(task.identifier, task.url, std::to_string(errorCode) + ": " + message);
}

// The first failure of the run drops the exit list, the second the metadata, as the popups expect.
void Promotion::noteFailure(const std::string& identifier, const std::string& url, const std::string& why) {
    ++failures_;
    engine::logf("promotion: picture %s from %s failed (%s)", identifier.c_str(), url.c_str(), why.c_str());
    if (failures_ == 1) {
        setting::rulesExitMetaResponse.set("NULL");
        setting::downloadExitImageComplete.set(false);
    } else if (failures_ == 2) {
        setting::rulesMetaResponse.set("NULL");
        setting::downloadAdImageComplete.set(false);
    }
    downloadsFinishedCheck();
}

void Promotion::downloadsFinishedCheck() {
    if (downloader_ && downloader_->pendingCount() == 0) setting::loadingImages.set(false);
}

std::string Promotion::usablePicture(Picture which) const {
    const PictureSlot& p = slot(which);
    std::string path = p.path.get();
    // The flag alone is not enough, since it lives in the settings and not in this object: the
    // path must also have passed validatePicture here.
    if (!p.flag.get() || !validPictures_.count(path)) return {};
    std::error_code ignored;
    // The file may have been deleted since it was checked. An error while looking counts as absent
    // and gives an empty path.
    return std::filesystem::is_regular_file(path, ignored) ? path : std::string{};
}
