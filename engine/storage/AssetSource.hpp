// Packaged game data that is not a folder on disk: on Android the application package, read
// through the platform's asset manager. When FileUtils has one, the asset root and the relative
// search paths are looked up in it instead of on disk; the writable folder and absolute names stay
// on disk.
//
// Paths are '/'-separated and relative to the package's asset folder ("scenes/wakeUp.csb"); they
// never start with '/', which is how FileUtils tells a package path from a file on disk. Folders
// are not files. Called on the main thread (FileUtils), but an implementation must not rely on it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

class AssetSource {
public:
    virtual ~AssetSource() = default;

    // True when `path` names a file of the package (a folder is not one).
    virtual bool isFile(const std::string& path) const = 0;
    // The whole file. nullopt with the reason in `error` (when given) when it is missing, larger
    // than maxBytes, or cannot be read.
    virtual std::optional<std::string> read(const std::string& path, std::size_t maxBytes,
                                            std::string* error) const = 0;
};

}  // namespace engine
