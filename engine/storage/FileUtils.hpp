// Where files live: the asset root and its search paths (read-only game data), the writable folder
// (settings, captures, downloads), and the one crash-safe way to replace a file on disk.
// Asset names may come from outside (scene files, host messages, the promotion server), so a
// relative name is always resolved under one of our roots and a ".." component is refused.
// Main thread only, except writeFileAtomically, readFileAt and createFolders, which touch no shared
// state and may run on any thread when given an `error` string (the log is main-thread only).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AssetSource;

class FileUtils {
public:
    // Bigger files are refused by readFile unless the caller asks for more.
    static constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;

    static FileUtils& instance();

    // The folder asset names are relative to; empty means the working directory.
    void setAssetRoot(const std::string& dir);
    const std::string& assetRoot() const { return assetRoot_; }  // "" or ends with '/'

    // Where the asset root lives: a package (AssetSource) instead of the disk. With one, the asset
    // root is a folder inside the package ("" for its top) and relative search paths are package
    // folders; absolute search paths, absolute names and the writable folder stay on disk, so the
    // writable folder must be absolute. Null goes back to the disk.
    void setAssetSource(std::unique_ptr<AssetSource> source);
    const AssetSource* assetSource() const { return source_.get(); }
    // A path fullPath returned that lives in the package (relative, with a source set).
    bool isPackagePath(const std::string& path) const;

    // Folders under the asset root (or absolute), searched after the root itself in the order added.
    // A folder already in the list or holding a ".." component is ignored with a log line.
    void addSearchPath(const std::string& folder);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void clearSearchPaths();

    // The first existing regular file among root/name, root/<search path>/name… and
    // <writable>/name; an absolute name is returned as is when it exists. With an asset source the
    // first candidates are package paths (see isPackagePath). Empty when not found
    // or refused (a ".." component, a NUL byte); a refusal is logged, a miss is not.
    std::string fullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }
    // The whole file found by fullPath. nullopt when missing (silent), larger than maxBytes or
    // unreadable (logged).
    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes = kDefaultReadLimit) const;
    // Reads exactly a path fullPath returned: from the package when it is a package path, else from
    // disk. nullopt with a reason in `error` (when given).
    std::optional<std::string> readPath(const std::string& path, std::size_t maxBytes,
                                        std::string* error = nullptr) const;

    // Creates the folder with its parents. False (and logged) when it cannot be made; the previous
    // writable folder is kept then.
    bool setWritablePath(const std::string& dir);
    // Ends with '/'. Default: $XDG_DATA_HOME/tessaly/ or ~/.local/share/tessaly/, created on first use.
    const std::string& writablePath() const;

    // Replaces `path` so that a crash at any moment leaves either the old or the new file: the
    // bytes go to a temporary file beside it ("<path>.tmp-XXXXXX"), which is fsynced and renamed
    // over `path`, then the folder is fsynced. On failure the old file is untouched, the temporary
    // file removed, and the reason goes to `error` when given, else to the log.
    static bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // Removes the "<path>.tmp-*" files a crash during writeFileAtomically may have left.
    static void removeStaleTemporaries(const std::string& path);
    // Reads exactly `path` (no lookup). nullopt with a reason in `error` when given.
    static std::optional<std::string> readFileAt(const std::string& path, std::size_t maxBytes,
                                                 std::string* error = nullptr);
    // mkdir -p. True when the folder exists afterwards.
    static bool createFolders(const std::string& dir, std::string* error = nullptr);

    // Back to the start-up state: no asset root or source, no search paths, the default writable folder.
    void reset();

private:
    FileUtils();
    ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;
    std::size_t longestSearchPath() const;
    bool isAssetFile(const std::string& path) const;

    std::string assetRoot_;
    std::vector<std::string> searchPaths_;
    std::unique_ptr<AssetSource> source_;
    // Resolved lazily so that merely touching the singleton creates no folder in the user's home.
    mutable std::string writablePath_;
    mutable bool writableReady_ = false;
};

}  // namespace engine
