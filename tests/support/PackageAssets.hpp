// A stand-in for the application package behind the engine's file lookup: the same AssetSource
// interface the Android asset manager implements, holding files in memory and, when given a
// folder, every file under it as if packed. It records what the lookup asked for, so a test sees
// which paths went to the package.
#pragma once

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/AssetSource.hpp"
#include "engine/storage/FileUtils.hpp"

namespace testsupport {

class PackageAssets : public engine::AssetSource {
public:
    explicit PackageAssets(std::string folder = {}) : folder_(std::move(folder)) {}

    void add(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }

    bool isFile(const std::string& path) const override {
        asked.push_back(path);
        if (files_.count(path)) return true;
        struct stat st {};
        return !folder_.empty() && ::stat((folder_ + "/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }

    std::optional<std::string> read(const std::string& path, std::size_t maxBytes, std::string* error) const override {
        reads.push_back(path);
        auto it = files_.find(path);
        if (it == files_.end()) {
            if (folder_.empty()) {
                if (error) *error = "no such asset";
                return std::nullopt;
            }
            return engine::FileUtils::readFileAt(folder_ + "/" + path, maxBytes, error);
        }
        if (it->second.size() > maxBytes) {
            if (error) *error = "larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        return it->second;
    }

    mutable std::vector<std::string> asked;  // every isFile question, in order
    mutable std::vector<std::string> reads;  // every read, in order

private:
    std::string folder_;
    std::map<std::string, std::string> files_;
};

}  // namespace testsupport
