// The trusted-authority bundle and the reading of a folder of PEM files.
#include "engine/net/TlsTrust.hpp"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "engine/storage/FileUtils.hpp"

namespace engine {
namespace {

constexpr std::size_t kMaxCertificateFileBytes = std::size_t{1} << 20;
constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
constexpr std::string_view kEnd = "-----END CERTIFICATE-----";

// Guards the string in bundle(): take it before calling bundle() and hold it for as long as the
// returned reference is in use.
std::mutex trustMutex;
std::string& bundle() {
    static std::string pem;
    return pem;
}

// Appends the complete certificate blocks of one file's text.
void appendBlocks(std::string_view text, std::string& out) {
    std::size_t at = 0;
    while ((at = text.find(kBegin, at)) != std::string_view::npos) {
        std::size_t end = text.find(kEnd, at + kBegin.size());
        // With no end marker left, no later block can be complete either, so the rest of the text
        // is dropped.
        if (end == std::string_view::npos) return;
        // In BEGIN a, BEGIN b, END, the END found for a lies past the second BEGIN; restarting
        // there drops the stump and keeps b whole.
        std::size_t next = text.find(kBegin, at + kBegin.size());
        if (next != std::string_view::npos && next < end) {  // a block cut short by the next one
            at = next;
            continue;
        }
        out.append(text.substr(at, end + kEnd.size() - at)).append("\n");
        at = end + kEnd.size();
    }
}

}  // namespace

std::string readCertificateFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so an entry whose type cannot be read is merely skipped, while an error
        // in ec ends the listing with the names gathered so far.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    std::string out;
    for (const std::string& file : files) {
        std::optional<std::string> text = FileUtils::readFileAt(file, kMaxCertificateFileBytes);
        if (text) appendBlocks(*text, out);
    }
    return out;
}

void setTrustedCertificates(std::string pemBundle) {
    std::lock_guard<std::mutex> lock(trustMutex);
    bundle() = std::move(pemBundle);
}

// The copy is made under the lock, so a later setTrustedCertificates cannot change the string a
// caller is using.
std::string trustedCertificates() {
    std::lock_guard<std::mutex> lock(trustMutex);
    return bundle();
}

}  // namespace engine
