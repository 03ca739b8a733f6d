// The trace: one JSON object a line, each with the virtual time "t", the "frame" and the event "ev".
// Engine modules and the game emit into the one trace; tests read the recorded events back, the
// program writes them to a file. Every event kind is listed in docs/trace.md. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Time.hpp"
#include "engine/base/Value.hpp"

namespace engine {

struct TraceEvent {
    Micros time = 0;
    std::uint64_t frame = 0;
    std::string ev;
    ValueMap fields;
    std::string json;  // the line as written

    const Value& operator[](const std::string& key) const;
};

class Trace {
public:
    using Field = std::pair<const char*, Value>;

    static Trace& instance();

    // Where lines go: a file path, "-" for standard output, or empty for nowhere.
    bool openFile(const std::string& path);
    void close();
    // Keep events in memory for tests (off by default, so long runs do not grow).
    void setRecording(bool on);
    void clear();
    const std::vector<TraceEvent>& events() const { return events_; }

    // Called by the display driver at the start of every frame.
    void setClock(Micros time, std::uint64_t frame) {
        time_ = time;
        frame_ = frame;
    }
    Micros time() const { return time_; }
    std::uint64_t frame() const { return frame_; }

    // With no file, no observer and no recording nobody reads the event, so it is not built (a
    // `warn` is still counted); callers whose fields are costly to make may ask listening() first.
    void emit(std::string_view ev, std::initializer_list<Field> fields);
    void emit(std::string_view ev, const ValueMap& fields);
    bool listening() const { return out_ || recording_ || !observers_.empty(); }

    // Every event also reaches the observers (the script runner waits on them).
    using Observer = std::function<void(const TraceEvent&)>;
    int addObserver(Observer observer);
    void removeObserver(int id);

    std::size_t warningCount() const { return warnings_; }

    // Whether `log` lines also go to standard error (on by default; the program's --quiet turns it
    // off). The trace keeps them either way, and `warn` lines are always shown.
    void setLogToTerminal(bool on) { logToTerminal_ = on; }
    bool logToTerminal() const { return logToTerminal_; }

private:
    Trace() = default;
    void write(std::string_view ev, const Field* begin, const Field* end, ValueMap fields);
    FILE* out_ = nullptr;
    bool ownsOut_ = false;
    bool recording_ = false;
    bool logToTerminal_ = true;
    Micros time_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t warnings_ = 0;
    int nextObserver_ = 1;
    std::vector<TraceEvent> events_;
    std::vector<std::pair<int, Observer>> observers_;
};

// A missing asset, node or animation: a `warn` event with its name and what was looked for.
void warn(std::string_view what, std::string_view name);
// A log line of the game or the engine, printf-style; goes to the trace and (unless turned off) to
// standard error.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
