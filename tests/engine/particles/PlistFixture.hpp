// Builders for particle-file fixtures: a property list from key/value pairs, and the base64 and
// gzip/zlib encoders a tool uses to embed a texture.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Trace.hpp"

namespace fixture {

// Each value is the XML of the value element, e.g. "<real>1.5</real>".
using Entries = std::vector<std::pair<std::string, std::string>>;

// Keys and values go in unescaped and in the order given, so they must already be valid XML.
// Duplicate keys are kept.
inline std::string plist(const Entries& entries) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : entries) xml += "    <key>" + key + "</key>\n    " + value + "\n";
    return xml + "</dict>\n</plist>\n";
}

// The span only points into `text`, which must outlive it; do not keep the result of a call on a
// temporary.
inline std::span<const std::uint8_t> bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// to_string writes six decimals, so 1.5 becomes 1.500000 and finer digits are lost.
inline std::string real(double v) { return "<real>" + std::to_string(v) + "</real>"; }
inline std::string integer(long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
inline std::string string(const std::string& s) { return "<string>" + s + "</string>"; }

inline std::string base64(std::span<const std::uint8_t> data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // Three bytes fill 24 bits, read back as four 6-bit indexes. "Ma" is 0x4D6100, giving 19,
        // 22 and 4, so "TWE" and one '=' for the absent third byte. Empty input gives an empty
        // string.
        std::uint32_t n = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < data.size()) n |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < data.size()) n |= data[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < data.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// windowBits 15 + 16 writes a gzip stream, plain 15 a zlib stream.
inline std::vector<std::uint8_t> deflate(std::span<const std::uint8_t> data, bool gzip) {
    // Zeroed so zlib finds null allocator hooks and uses its own.
    z_stream s{};
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single call with Z_FINISH can write the whole
    // stream and no loop is needed.
    std::vector<std::uint8_t> out(deflateBound(&s, static_cast<uLong>(data.size())) + 64);
    s.next_in = const_cast<Bytef*>(data.data());
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    ::deflate(&s, Z_FINISH);
    // Cuts the buffer down to the bytes really written.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The `warn` events emitted while the recorder lives, as "what:name".
class WarnRecorder {
public:
    // Recording is a switch on the shared Trace, so recorders must not overlap: the first to go
    // would turn it off and clear the events for both.
    WarnRecorder() {
        engine::Trace::instance().setRecording(true);
        engine::Trace::instance().clear();
    }
    ~WarnRecorder() {
        engine::Trace::instance().clear();
        engine::Trace::instance().setRecording(false);
    }
    // Reading does not clear the events, so repeated calls return the earlier warnings again.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const auto& e : engine::Trace::instance().events())
            if (e.ev == "warn") out.push_back(e["what"].asString() + ":" + e["name"].asString());
        return out;
    }
};

}  // namespace fixture
