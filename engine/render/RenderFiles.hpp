// Where the render module finds its files: shader sources by asset name, and the writable folder
// that screen captures go to. The application points both at its file utilities (search paths and
// writable folder) at start-up; until it does, asset names are looked up as given and then under the
// source tree's assets/ folder, and captures go to the current folder. Main thread.
#pragma once

#include <functional>
#include <string>

namespace engine {

class RenderFiles {
public:
    // name → full path, or "" when the asset is not found.
    static void setAssetResolver(std::function<std::string(const std::string&)> resolver);
    static void setWritableFolder(std::function<std::string()> folder);

    static std::string fullPath(const std::string& assetName);
    // The text of an asset; false (logged, with a `warn`) when it is missing or unreadable.
    static bool readText(const std::string& assetName, std::string& out);
    // The writable folder, ending with '/' unless empty (the current folder).
    static std::string writableFolder();
};

}  // namespace engine
