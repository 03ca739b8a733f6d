// File lookup over the asset root, search paths and writable folder, and the POSIX side of the
// crash-safe file replacement (mkstemp, write, fsync, rename, fsync of the folder).
#include "engine/storage/FileUtils.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/base/Trace.hpp"
#include "engine/storage/AssetSource.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Turns asset names into paths, reads files up to a size limit, and replaces files so that a crash
// leaves the old or the new content. A name is screened first, then tried under the asset root,
// the search paths in order and the writable folder. Relative asset paths go to the package source
// when one is set, and the rest go to disk. Writing fills a temporary file beside the target and
// renames it over the target. Failures come back as empty results or false, with the reason in an
// error string or the log.
void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts as one.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Compares whole components, so "a/../b" matches while "a/..b" does not.
bool hasParentComponent(std::string_view name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// A name we refuse to resolve, with the reason for the log line; nullptr when acceptable.
const char* refusal(std::string_view name) {
    // C calls stop at a NUL, so the file looked up would not be the one the full name spells.
    if (name.find('\0') != std::string_view::npos) return "holds a NUL byte";
    if (hasParentComponent(name)) return "holds a \"..\" component";
    return nullptr;
}

std::string withSlash(std::string dir) {
    // An empty folder stays empty; adding a slash would turn it into the root of the disk.
    if (!dir.empty() && dir.back() != '/') dir.push_back('/');
    return dir;
}

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withSlash(xdg) + "tessaly/";  // a relative value is invalid by the XDG rules
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return withSlash(home) + ".local/share/tessaly/";
    // The user id in the name keeps the folders of different users apart.
    return "/tmp/tessaly-" + std::to_string(::getuid()) + "/";
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or a call that makes no progress would loop forever.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too. Some file systems refuse to
// fsync a folder; the new file is in place regardless, so that is not a failure.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Reads to the end. The buffer starts one byte past the size fstat saw, so a file that grows
// meanwhile is read whole, still within the limit.
std::optional<std::string> readAll(int fd, std::size_t sizeHint, std::size_t maxBytes, std::string* error) {
    // One byte beyond the limit is enough to prove a file too large. The test keeps the sum from
    // wrapping to 0 at SIZE_MAX.
    const std::size_t cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    // For a 1000-byte file with a limit of 4096 the buffer is 1001 bytes: the first read can take
    // all 1000 and the next returns 0, with no regrowth.
    std::string bytes(std::min(sizeHint + 1, cap), '\0');
    std::size_t done = 0;
    for (;;) {
        // A full buffer must grow before reading, because a read of zero bytes returns 0 and would
        // pass for the end of the file.
        if (done == bytes.size()) bytes.resize(std::min(std::max<std::size_t>(bytes.size() * 2, 1), cap));
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            setError(error, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        if (done > maxBytes) {
            setError(error, "larger than " + std::to_string(maxBytes) + " bytes");
            return std::nullopt;
        }
    }
    bytes.resize(done);
    return bytes;
}

std::string folderOf(const std::string& path) {
    std::string parent = fs::path(path).parent_path().string();
    // A bare file name has no parent part, and an empty path cannot be opened as a folder.
    return parent.empty() ? std::string(".") : parent;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

FileUtils::FileUtils() : writablePath_(defaultWritablePath()) {}

FileUtils::~FileUtils() = default;

// Takes ownership; passing null sends all lookups back to disk.
void FileUtils::setAssetSource(std::unique_ptr<AssetSource> source) { source_ = std::move(source); }

bool FileUtils::isPackagePath(const std::string& path) const { return source_ && !path.empty() && path.front() != '/'; }

// A candidate under the asset root: in the package when there is one, else on disk.
bool FileUtils::isAssetFile(const std::string& path) const {
    return isPackagePath(path) ? source_->isFile(path) : isRegularFile(path);
}

void FileUtils::setAssetRoot(const std::string& dir) { assetRoot_ = withSlash(dir); }

void FileUtils::addSearchPath(const std::string& folder) {
    // Stored without trailing slashes because fullPath() adds its own, and so that "sounds" and
    // "sounds/" count as the same entry. A lone "/" is kept.
    std::string clean = withoutTrailingSlashes(folder);
    if (clean.empty()) {
        logf("files: empty search path ignored; the asset root is always searched");
        return;
    }
    if (const char* why = refusal(clean)) {
        logf("files: search path \"%s\" ignored: it %s", clean.c_str(), why);
        return;
    }
    for (const std::string& existing : searchPaths_) {
        if (existing == clean) {
            logf("files: search path \"%s\" is already in the list", clean.c_str());
            return;
        }
    }
    // Order matters: the folder added first is searched first.
    searchPaths_.push_back(std::move(clean));
}

void FileUtils::clearSearchPaths() { searchPaths_.clear(); }

std::size_t FileUtils::longestSearchPath() const {
    std::size_t longest = 0;
    for (const std::string& folder : searchPaths_) longest = std::max(longest, folder.size());
    return longest;
}

std::string FileUtils::fullPath(const std::string& name) const {
    if (name.empty()) return {};
    if (const char* why = refusal(name)) {
        logf("files: refused name \"%s\": it %s", name.c_str(), why);
        return {};
    }
    // An absolute name is checked on disk as it stands, with no search and no package.
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // Every candidate is spelled in the one buffer: a sound played or a picture looked up goes
    // through several folders, and building each path anew cost two allocations a folder.
    std::string candidate;
    // Room for the longest candidate: root, folder, one slash and name. The writable folder is
    // counted in too, so the buffer does not grow on the way.
    candidate.reserve(assetRoot_.size() + longestSearchPath() + writablePath_.size() + name.size() + 1);
    candidate.append(assetRoot_).append(name);
    if (isAssetFile(candidate)) return candidate;
    for (const std::string& folder : searchPaths_) {
        candidate.clear();
        // An absolute search folder stands by itself, and its leading slash also keeps it out of
        // the package.
        if (folder.front() != '/') candidate.append(assetRoot_);
        candidate.append(folder).append("/").append(name);
        if (isAssetFile(candidate)) return candidate;
    }
    // Tried last, so an asset of the same name wins. The member is used instead of writablePath(),
    // which would create the folder during a mere lookup.
    candidate.assign(writablePath_).append(name);
    return isRegularFile(candidate) ? candidate : std::string();
}

std::optional<std::string> FileUtils::readFile(const std::string& name, std::size_t maxBytes) const {
    std::string path = fullPath(name);
    // A name that is not found gives nullopt without a log line here; only a file that was found
    // but could not be read is logged below.
    if (path.empty()) return std::nullopt;
    std::string error;
    std::optional<std::string> bytes = readPath(path, maxBytes, &error);
    if (!bytes) logf("files: cannot read \"%s\": %s", name.c_str(), error.c_str());
    return bytes;
}

std::optional<std::string> FileUtils::readPath(const std::string& path, std::size_t maxBytes,
                                               std::string* error) const {
    if (!isPackagePath(path)) return readFileAt(path, maxBytes, error);
    std::string reason;
    std::optional<std::string> bytes = source_->read(path, maxBytes, &reason);
    if (!bytes) setError(error, "in the package: " + (reason.empty() ? std::string("cannot be read") : reason));
    return bytes;
}

bool FileUtils::setWritablePath(const std::string& dir) {
    if (dir.empty()) {
        logf("files: empty writable folder ignored; keeping %s", writablePath_.c_str());
        return false;
    }
    std::string error;
    // The folder must exist before the setting changes, so a failure leaves the previous folder in
    // use.
    if (!createFolders(dir, &error)) {
        logf("files: cannot use %s as the writable folder (%s); keeping %s", dir.c_str(), error.c_str(),
             writablePath_.c_str());
        return false;
    }
    writablePath_ = withSlash(dir);
    writableReady_ = true;
    return true;
}

const std::string& FileUtils::writablePath() const {
    // The folder is created on first request. The flag is set before the attempt, so a failure is
    // logged once and not tried again on each call.
    if (!writableReady_) {
        writableReady_ = true;
        std::string error;
        if (!createFolders(writablePath_, &error))
            logf("files: cannot create the writable folder %s: %s", writablePath_.c_str(), error.c_str());
    }
    return writablePath_;
}

void FileUtils::reset() {
    assetRoot_.clear();
    source_.reset();
    searchPaths_.clear();
    writablePath_ = defaultWritablePath();
    // The default folder has to be created anew when it is next asked for.
    writableReady_ = false;
}

bool FileUtils::writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
    std::string errorText;
    // Placed beside the target so the rename stays within one folder, where it replaces the old
    // file in a single step. mkstemp fills in the X's in place.
    std::string temp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    bool ok = fd >= 0;
    if (!ok) errorText = std::string("cannot create a temporary file: ") + std::strerror(errno);
    if (ok) {
        ::fchmod(fd, 0644);  // mkstemp makes it private; these are ordinary files of the user
        // The data must reach the disk before the rename, or a crash could leave the final name on
        // a file with missing content.
        ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
        if (!ok) errorText = std::string("cannot write the temporary file: ") + std::strerror(errno);
        // Closed even after a failed write, but then the first error is the one reported.
        if (::close(fd) != 0 && ok) {
            ok = false;
            errorText = std::string("cannot close the temporary file: ") + std::strerror(errno);
        }
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
            ok = false;
            errorText = std::string("cannot rename the temporary file: ") + std::strerror(errno);
        }
        // A crash before this point leaves the temporary behind for removeStaleTemporaries().
        if (!ok) ::unlink(temp.c_str());
    }
    if (ok) {
        syncFolder(folderOf(path));
        return true;
    }
    if (error)
        *error = errorText;
    else
        logf("files: cannot write %s: %s", path.c_str(), errorText.c_str());
    return false;
}

// Call it only while no write to the same path is under way, since that write's temporary would
// match as well.
void FileUtils::removeStaleTemporaries(const std::string& path) {
    const std::string prefix = fs::path(path).filename().string() + ".tmp-";
    constexpr std::size_t kSuffix = 6;  // the XXXXXX mkstemp fills in
    std::error_code ec;
    int removed = 0;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The exact length keeps longer names out: for "save.dat" the prefix has 13 characters, so
        // only names of 19 qualify.
        if (name.size() == prefix.size() + kSuffix && name.starts_with(prefix) && it->is_regular_file(ec)) {
            // A separate error code, so one file that cannot be removed does not end the loop.
            std::error_code removeError;
            if (fs::remove(it->path(), removeError)) ++removed;
        }
    }
    if (removed > 0) logf("files: removed %d unfinished temporary file(s) beside %s", removed, path.c_str());
}

std::optional<std::string> FileUtils::readFileAt(const std::string& path, std::size_t maxBytes, std::string* error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        setError(error, std::strerror(errno));
        return std::nullopt;
    }
    struct stat st {};
    // Checked on the open descriptor, so the answer is about the very file being read. Opening a
    // folder read-only succeeds, which is why the type is tested.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, "not a regular file");
        return std::nullopt;
    }
    // Refuses by size before any buffer is allocated; readAll() checks again in case the file
    // grows.
    if (static_cast<std::size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        setError(error, "larger than " + std::to_string(maxBytes) + " bytes");
        return std::nullopt;
    }
    std::optional<std::string> bytes = readAll(fd, static_cast<std::size_t>(st.st_size), maxBytes, error);
    ::close(fd);
    return bytes;
}

bool FileUtils::createFolders(const std::string& dir, std::string* error) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The folder's existence decides, not the error code, so one that is already there counts as
    // success.
    if (fs::is_directory(dir)) return true;
    setError(error, ec ? ec.message() : std::string("not a folder"));
    return false;
}

}  // namespace engine
