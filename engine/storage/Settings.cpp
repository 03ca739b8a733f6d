// The settings store: the in-memory map, its JSON form (jansson) and the load / set-aside / save
// cycle. The file is read whole and checked whole: one bad entry makes the file corrupt, since a
// store that silently drops part of a player's progress is worse than one that says it started over.
#include "engine/storage/Settings.hpp"

#include <jansson.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/base/Trace.hpp"
#include "engine/storage/FileUtils.hpp"

namespace engine {
namespace {

// unique_ptr skips the deleter for a null pointer, so a failed jansson call can be wrapped
// directly and then tested.
struct JsonRelease {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

// These names are stored in the file and sent in the trace. Renaming one would make decodeEntry
// refuse entries saved under the old name, and with them the whole file.
constexpr const char* kTypeBool = "bool";
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeString = "string";

bool fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// Lets jansson do the check: json_stringn returns null for bytes that are not valid UTF-8. The
// temporary string is released at once.
bool isUtf8(const std::string& text) { return JsonPtr(json_stringn(text.data(), text.size())) != nullptr; }

// One stored entry, {"type": …, "value": …}; false with the reason when it has another shape.
bool decodeEntry(json_t* entry, std::variant<bool, int, std::string>& out, std::string& why) {
    if (!json_is_object(entry)) return fail(why, "is not an object");
    // A missing "type" passes through as null, because json_string_value gives null for anything
    // that is not a string.
    const char* type = json_string_value(json_object_get(entry, "type"));
    json_t* value = json_object_get(entry, "value");
    if (!type || !value) return fail(why, "needs a string \"type\" and a \"value\"");
    // The type name and the JSON kind must agree. An unknown name and a mismatch such as type
    // "int" with value 1.5 both reach the last branch.
    if (std::strcmp(type, kTypeBool) == 0 && json_is_boolean(value)) {
        out = json_is_true(value);
    } else if (std::strcmp(type, kTypeInt) == 0 && json_is_integer(value)) {
        json_int_t n = json_integer_value(value);
        // JSON integers are wider than int here: 2147483648 is refused instead of wrapping to a
        // negative number in the cast.
        if (n < INT_MIN || n > INT_MAX) return fail(why, "holds an int out of range");
        out = static_cast<int>(n);
    } else if (std::strcmp(type, kTypeString) == 0 && json_is_string(value)) {
        // The explicit length keeps NUL bytes inside the value, which setString accepts.
        out = std::string(json_string_value(value), json_string_length(value));
    } else {
        return fail(why, std::string("has a value that is not of type \"") + type + "\"");
    }
    return true;
}

// A template because Entries is a private alias of Settings that these helpers cannot name. On
// failure `out` may already hold the entries before the bad one, so the caller must discard it.
template <typename Entries>
bool decode(const std::string& bytes, Entries& out, std::string& reason) {
    json_error_t error;
    // Without the duplicates flag a repeated key would silently keep one of its values. The NUL
    // flag lets string values with a NUL byte load again after being saved.
    JsonPtr root(json_loadb(bytes.data(), bytes.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &error));
    if (!root) {
        reason = std::string("not JSON: ") + error.text + " at line " + std::to_string(error.line);
        return false;
    }
    if (!json_is_object(root.get())) return fail(reason, "not a JSON object");
    const char* key = nullptr;
    std::size_t keyLength = 0;
    json_t* entry = nullptr;
    json_object_keylen_foreach(root.get(), key, keyLength, entry) {
        std::string name(key, keyLength);
        std::string why;
        if (name.find('\0') != std::string::npos) why = "has a NUL byte in its key";
        typename Entries::mapped_type value;
        if (why.empty() && decodeEntry(entry, value, why)) {
            out.emplace(std::move(name), std::move(value));
            continue;
        }
        // The name is cut at its first NUL, since the reason is later printed through c_str() and
        // would otherwise lose the explanation that follows.
        reason = "the entry \"" + name.substr(0, name.find('\0')) + "\" " + why;
        return false;
    }
    return true;
}

// Returns a new reference; encode hands it to json_object_setn_new, which takes ownership.
json_t* encodeEntry(const std::variant<bool, int, std::string>& value) {
    json_t* entry = json_object();
    if (const bool* b = std::get_if<bool>(&value)) {
        json_object_set_new(entry, "type", json_string(kTypeBool));
        json_object_set_new(entry, "value", json_boolean(*b));
    } else if (const int* n = std::get_if<int>(&value)) {
        json_object_set_new(entry, "type", json_string(kTypeInt));
        json_object_set_new(entry, "value", json_integer(*n));
    } else {
        const std::string& s = std::get<std::string>(value);
        json_object_set_new(entry, "type", json_string(kTypeString));
        json_object_set_new(entry, "value", json_stringn(s.data(), s.size()));
    }
    return entry;
}

// Keys come out in the map's (byte) order, so the same store always gives the same bytes.
template <typename Entries>
std::string encode(const Entries& entries) {
    JsonPtr root(json_object());
    for (const auto& [key, value] : entries)
        json_object_setn_new(root.get(), key.data(), key.size(), encodeEntry(value));
    char* text = json_dumps(root.get(), JSON_INDENT(2));
    // Empty output can stand for failure because even an empty store encodes as "{}" and a
    // newline.
    if (!text) return {};
    std::string out(text);
    std::free(text);
    out.push_back('\n');
    return out;
}

}  // namespace

Settings& Settings::instance() {
    // Created on the first call. Destruction does not save, so changes must be flushed or closed
    // before exit.
    static Settings settings;
    return settings;
}

bool Settings::open(const std::string& filePath) {
    // Must come before path_ changes, so that pending changes go to the file they belong to.
    close();
    path_ = filePath;
    if (path_.empty()) {
        logf("settings: no file given; the store stays in memory only");
        return false;
    }
    // Done before the existence check, so leftovers of a crash during the very first save are
    // removed too.
    FileUtils::removeStaleTemporaries(path_);
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) {
        // No file yet is the normal first run: the store is empty and the first flush with changes
        // creates the file.
        if (errno == ENOENT) return true;
        logf("settings: cannot look at %s: %s; starting empty", path_.c_str(), std::strerror(errno));
        return false;
    }
    std::string reason;
    std::optional<std::string> bytes = FileUtils::readFileAt(path_, kMaxFileBytes, &reason);
    Entries loaded;
    // Whichever step fails has filled `reason`. Decoding into a local map keeps a half-read file
    // out of entries_.
    if (!bytes || !decode(*bytes, loaded, reason)) {
        setAside(reason);
        return false;
    }
    entries_ = std::move(loaded);
    return true;
}

bool Settings::openInWritableFolder() { return open(FileUtils::instance().writablePath() + kFileName); }

void Settings::setAside(const std::string& reason) {
    warn("settings", path_);
    constexpr int kMaxAside = 1000;
    // Takes the first free number: with .corrupt-1 and .corrupt-2 present, the file becomes
    // .corrupt-3. Earlier copies are kept, as rename would overwrite an existing target.
    for (int n = 1; n <= kMaxAside; ++n) {
        std::string aside = path_ + ".corrupt-" + std::to_string(n);
        struct stat st {};
        // lstat rather than stat, so a dangling symlink also counts as a taken name.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (::rename(path_.c_str(), aside.c_str()) == 0) {
            logf("settings: %s cannot be used (%s); set aside as %s, starting empty", path_.c_str(), reason.c_str(),
                 aside.c_str());
            return;
        }
        break;
    }
    logf("settings: %s cannot be used (%s) nor set aside (%s); starting empty", path_.c_str(), reason.c_str(),
         std::strerror(errno));
}

// Null means either a missing key or a value of another type, which is how the getters give their
// fallback for both. The pointer is into the map, so it must not be kept across writes.
template <typename T>
const T* Settings::find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

bool Settings::getBool(std::string_view key, bool fallback) const {
    const bool* v = find<bool>(key);
    return v ? *v : fallback;
}

int Settings::getInt(std::string_view key, int fallback) const {
    const int* v = find<int>(key);
    return v ? *v : fallback;
}

std::string Settings::getString(std::string_view key, const std::string& fallback) const {
    const std::string* v = find<std::string>(key);
    return v ? *v : fallback;
}

bool Settings::has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void Settings::setBool(const std::string& key, bool value) { write(key, value); }
void Settings::setInt(const std::string& key, int value) { write(key, value); }
void Settings::setString(const std::string& key, const std::string& value) { write(key, value); }

// All three setters end here. The checks keep out what could not be saved and loaded again: decode
// refuses the whole file over one key with a NUL byte.
void Settings::write(const std::string& key, Entry value) {
    if (key.find('\0') != std::string::npos || !isUtf8(key)) {
        logf("settings: refused a key that is not UTF-8 text without NUL bytes");
        return;
    }
    if (const std::string* s = std::get_if<std::string>(&value); s && !isUtf8(*s)) {
        logf("settings: refused the value of \"%s\": not UTF-8 text", key.c_str());
        return;
    }
    const char* type = std::holds_alternative<bool>(value)  ? kTypeBool
                       : std::holds_alternative<int>(value) ? kTypeInt
                                                            : kTypeString;
    // Copied for the trace before the next line moves the value into the map.
    Value traced = std::visit([](const auto& v) { return Value(v); }, value);
    entries_.insert_or_assign(key, std::move(value));
    dirty_ = true;
    Trace::instance().emit("setting", {{"key", key}, {"type", type}, {"value", std::move(traced)}});
}

bool Settings::flush() {
    if (!dirty_) return true;
    std::string error;
    if (path_.empty()) {
        error = "no settings file is open";
    } else {
        std::string text = encode(entries_);
        if (text.empty())
            error = "the settings could not be encoded";
        else if (FileUtils::writeFileAtomically(path_, text, &error)) {
            if (failing_) logf("settings: saved %s again", path_.c_str());
            dirty_ = false;
            failing_ = false;
            return true;
        }
    }
    // Only the first failure in a run is logged: three failed flushes followed by a good one give
    // one "cannot save" line and one "saved again" line.
    if (!failing_) logf("settings: cannot save %s: %s; keeping the changes to retry", path_.c_str(), error.c_str());
    failing_ = true;
    return false;
}

void Settings::close() {
    // If this last flush fails, the changes are lost, since reset() follows regardless.
    if (dirty_ && !flush()) logf("settings: closing %s with unsaved changes", path_.c_str());
    reset();
}

void Settings::reset() {
    entries_.clear();
    path_.clear();
    dirty_ = false;
    // Cleared so that the first failure on the next file is logged again.
    failing_ = false;
}

}  // namespace engine
