// The persistent settings store: typed values (bool, int, string) under string keys, kept in a JSON
// file in the writable folder (format in docs/storage.md). Writes change memory and mark the store
// dirty; flush() — which the frame loop calls at the end of every frame — replaces the file
// atomically, so a crash at any moment leaves the old or the new file. A file that cannot be read
// is renamed aside ("<file>.corrupt-<n>"), never deleted, and the store starts empty.
// Every write is traced as `setting` (key, type, value), also when the value does not change.
// Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Settings {
public:
    static constexpr const char* kFileName = "settings.json";
    // A settings file larger than this is treated as corrupt.
    static constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;

    static Settings& instance();

    // Flushes and forgets any file open before, then loads `filePath`. True when the file was
    // loaded or does not exist yet (empty store); false when it was corrupt or unreadable — it is
    // then set aside, warned about, and the store starts empty and saves to `filePath` again.
    bool open(const std::string& filePath);
    // open() on kFileName in FileUtils' writable folder.
    bool openInWritableFolder();
    const std::string& filePath() const { return path_; }

    // A missing key, or one stored with another type, gives the fallback. The key is looked up as
    // given, without a copy, so reading with a literal key allocates nothing (scenes poll settings
    // from their timers, and a key past the short-string size would otherwise cost an allocation).
    bool getBool(std::string_view key, bool fallback = false) const;
    int getInt(std::string_view key, int fallback = 0) const;
    std::string getString(std::string_view key, const std::string& fallback = "") const;
    bool has(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

    // A write replaces the key's value and type. Keys and string values must be UTF-8 and keys
    // hold no NUL byte; anything else is refused with a log line (and not traced).
    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);

    // Writes the file when dirty; with nothing changed it returns at once (no I/O, no allocation).
    // On failure: a log line (once per run of failures), false, and the store stays dirty so the
    // next flush tries again. False too when dirty with no file open.
    bool flush();
    bool dirty() const { return dirty_; }

    // Flushes, then forgets the file and the values.
    void close();
    // Forgets everything without writing (tests, and a child process in the crash test).
    void reset();

private:
    using Entry = std::variant<bool, int, std::string>;
    using Entries = std::map<std::string, Entry, std::less<>>;

    Settings() = default;
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    template <typename T>
    const T* find(std::string_view key) const;
    void write(const std::string& key, Entry value);
    void setAside(const std::string& reason);

    Entries entries_;
    std::string path_;
    bool dirty_ = false;
    bool failing_ = false;  // the last flush failed: do not log the same failure every frame
};

}  // namespace engine
