// Trace serialisation (jansson, compact, keys in insertion order) and the log helpers.
#include "engine/base/Trace.hpp"

#include <jansson.h>

#include <cstdarg>
#include <cstring>

namespace engine {
namespace {

// Turns engine events into JSON lines and hands them to whoever listens. Both emit overloads count
// warnings, stop early if nobody is listening, and pass the fields to write in two forms: a
// sequence that sets the order in the line, and a map for lookup by key. write stamps the event
// with the current clock, builds the line, then serves the output file, the observers and the
// recording in that order. warn and logf go through emit too.
json_t* toJson(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            return json_null();
        case Value::Type::Bool:
            return json_boolean(v.asBool());
        case Value::Type::Int:
            return json_integer(v.asInt());
        case Value::Type::Real:
            return json_real(v.asReal());
        case Value::Type::String: {
            std::string s = v.asString();
            // The length goes along so that text with an embedded zero byte is kept whole.
            return json_stringn(s.data(), s.size());
        }
        case Value::Type::Vector: {
            json_t* a = json_array();
            for (const Value& e : *v.vector()) json_array_append_new(a, toJson(e));
            return a;
        }
        case Value::Type::Map: {
            json_t* o = json_object();
            for (const auto& [k, e] : *v.map()) json_object_set_new(o, k.c_str(), toJson(e));
            return o;
        }
    }
    return json_null();
}

}  // namespace

const Value& TraceEvent::operator[](const std::string& key) const {
    static const Value null;
    auto it = fields.find(key);
    return it == fields.end() ? null : it->second;
}

Trace& Trace::instance() {
    static Trace trace;
    return trace;
}

bool Trace::openFile(const std::string& path) {
    // The earlier output is closed first, whatever the new path; an empty path therefore just
    // turns file output off.
    close();
    if (path.empty()) return true;
    if (path == "-") {
        out_ = stdout;
        return true;
    }
    out_ = std::fopen(path.c_str(), "w");
    // Only a file opened here is owned; standard output leaves ownsOut_ false, so close() flushes
    // it but does not fclose it.
    ownsOut_ = out_ != nullptr;
    if (!out_) std::fprintf(stderr, "trace: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
    return out_ != nullptr;
}

void Trace::close() {
    if (out_ && ownsOut_)
        std::fclose(out_);
    else if (out_)
        std::fflush(out_);
    out_ = nullptr;
    ownsOut_ = false;
}

void Trace::setRecording(bool on) { recording_ = on; }

void Trace::clear() {
    events_.clear();
    warnings_ = 0;
}

void Trace::emit(std::string_view ev, std::initializer_list<Field> fields) {
    if (ev == "warn") ++warnings_;
    if (!listening()) return;
    ValueMap map;
    for (const auto& [k, v] : fields) map.emplace(k, v);
    write(ev, fields.begin(), fields.end(), std::move(map));
}

void Trace::emit(std::string_view ev, const ValueMap& fields) {
    if (ev == "warn") ++warnings_;
    if (!listening()) return;
    std::vector<Field> list;
    // The list borrows its key pointers from the caller's map, which outlives the call to write;
    // the copy made for the last argument has its own keys.
    for (const auto& [k, v] : fields) list.emplace_back(k.c_str(), v);
    write(ev, list.data(), list.data() + list.size(), fields);
}

// The written line keeps the caller's field order; the recorded event holds them by key.
void Trace::write(std::string_view ev, const Field* begin, const Field* end, ValueMap fields) {
    TraceEvent event{time_, frame_, std::string(ev), std::move(fields), {}};
    json_t* line = json_object();
    // Integer division cuts rather than rounds: 1,234,567 microseconds become 1234 and are written
    // as 1.234.
    const Micros milliseconds = time_ / 1000;  // "t" has 3 decimals: whole milliseconds
    json_object_set_new(line, "t", json_real(static_cast<double>(milliseconds) / 1000.0));
    json_object_set_new(line, "frame", json_integer(static_cast<json_int_t>(frame_)));
    json_object_set_new(line, "ev", json_stringn(event.ev.data(), event.ev.size()));
    for (const Field* f = begin; f != end; ++f) json_object_set_new(line, f->first, toJson(f->second));
    // Ten significant digits keep a real such as 0.1 from being written as 0.10000000000000001.
    char* text = json_dumps(line, JSON_COMPACT | JSON_ENSURE_ASCII | JSON_REAL_PRECISION(10));
    json_decref(line);
    if (text) {
        event.json = text;
        std::free(text);
    }
    if (out_) {
        std::fputs(event.json.c_str(), out_);
        std::fputc('\n', out_);
    }
    for (auto& [id, observer] : observers_) observer(event);
    // Recording comes last because it moves the event away, and the observers still need it whole.
    if (recording_) events_.push_back(std::move(event));
}

int Trace::addObserver(Observer observer) {
    int id = nextObserver_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void Trace::removeObserver(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void warn(std::string_view what, std::string_view name) {
    std::fprintf(stderr, "warn: %.*s \"%.*s\"\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(name.size()), name.data());
    Trace::instance().emit("warn", {{"what", std::string(what)}, {"name", std::string(name)}});
}

void logf(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 bytes is cut off, as vsnprintf keeps one byte for the ending zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    Trace& trace = Trace::instance();
    if (trace.logToTerminal()) std::fprintf(stderr, "%s\n", buffer);
    trace.emit("log", {{"text", std::string(buffer)}});
}

}  // namespace engine
