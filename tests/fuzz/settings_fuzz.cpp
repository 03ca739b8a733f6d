// The settings file, as a crash or another program may have left it: any content opens (or is set
// aside, and the store starts empty), and a value written afterwards is there after a reopen.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.hpp"
#include "engine/storage/Settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Settings& s = engine::Settings::instance();
    std::string path = fuzzsupport::writeInput("settings.json", data, size);
    s.open(path);
    for (const char* key : {"music", "sound", "level", "rulesMetaResponce", "adData", "scaleY", ""}) {
        (void)s.getBool(key);
        (void)s.getInt(key, -1);
        (void)s.getString(key);
    }
    s.setInt("fuzzWritten", 7);
    s.setString("fuzzText", "caf\xc3\xa9");
    if (!s.flush()) fuzzsupport::fail("a fresh store could not be saved");
    s.open(path);
    if (s.getInt("fuzzWritten") != 7 || s.getString("fuzzText") != "caf\xc3\xa9")
        fuzzsupport::fail("a saved value was lost on reopening");
    s.reset();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(fuzzsupport::scratchDir(), ignored))
        std::filesystem::remove(entry.path(), ignored);
    return 0;
}
