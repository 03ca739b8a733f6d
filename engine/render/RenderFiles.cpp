// Default and configured look-up of render assets and the writable folder.
#include "engine/render/RenderFiles.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Trace.hpp"

namespace engine {
namespace {

// Finds render assets and the writable folder through two replaceable callbacks, and reads asset
// text. Both callbacks sit in function-local statics, built on first use, so a setter may run even
// during static initialisation. readText takes its path from fullPath, which asks the callback
// when one is set and searches the disk otherwise.
std::function<std::string(const std::string&)>& resolver() {
    static std::function<std::string(const std::string&)> r;
    return r;
}

std::function<std::string()>& writable() {
    static std::function<std::string()> w;
    return w;
}

std::string defaultPath(const std::string& name) {
    // With an error_code a failed query counts as not found instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(name, ec)) return name;
#ifdef TESSALY_SOURCE_DIR
    std::string inTree = std::string(TESSALY_SOURCE_DIR) + "/assets/" + name;
    if (std::filesystem::is_regular_file(inTree, ec)) return inTree;
#endif
    return {};
}

}  // namespace

void RenderFiles::setAssetResolver(std::function<std::string(const std::string&)> r) { resolver() = std::move(r); }
void RenderFiles::setWritableFolder(std::function<std::string()> folder) { writable() = std::move(folder); }

std::string RenderFiles::fullPath(const std::string& assetName) {
    // A set resolver decides alone: defaultPath is not tried after it returns "".
    return resolver() ? resolver()(assetName) : defaultPath(assetName);
}

bool RenderFiles::readText(const std::string& assetName, std::string& out) {
    std::string path = fullPath(assetName);
    if (path.empty()) {
        logf("render asset %s not found", assetName.c_str());
        warn("shader", assetName);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // Inserting a buffer that yields no characters sets the fail bit, so an empty file ends here
    // too.
    if (!in || !(text << in.rdbuf())) {
        logf("render asset %s cannot be read at %s", assetName.c_str(), path.c_str());
        warn("shader", assetName);
        return false;
    }
    out = std::move(text).str();
    return true;
}

std::string RenderFiles::writableFolder() {
    std::string folder = writable() ? writable()() : std::string();
    // "" stays "", since a lone slash would mean the root folder.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace engine
