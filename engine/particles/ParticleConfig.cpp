// Particle file reading: the property-list dictionary, the key table and the texture fallbacks.
#include "engine/particles/ParticleConfig.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/base/Trace.hpp"
#include "engine/particles/EmbeddedTexture.hpp"

namespace engine {
namespace {

// The result is a view into the caller's text, so it is valid only as long as that text.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> parseNumber(std::string_view text) {
    text = trim(text);
    // from_chars takes neither leading white space nor a plus sign, so both are removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12px" is refused. from_chars also reads "inf" and "nan",
    // which the isfinite test turns away; later clamping and rounding rely on finite values.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The top-level dictionary of a property list: each <key> followed by its value element.
class PlistDict {
public:
    PlistDict(pugi::xml_node dict, const std::string& fileName) : fileName_(fileName) {
        for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
            // pugixml's default parsing drops comments and white space between elements, so the
            // next sibling is the value element itself.
            pugi::xml_node value = key.next_sibling();
            // A key followed directly by another key has no value and is left out. emplace keeps
            // the first entry when a key is repeated.
            if (value && std::strcmp(value.name(), "key") != 0) entries_.emplace(key.child_value(), value);
        }
    }

    bool has(const char* key) const { return entries_.count(key) != 0; }
    bool empty() const { return entries_.empty(); }

    // <real>, <integer>, <string> holding a number, <true/> or <false/>; anything else keeps the fallback.
    double number(const char* key, double fallback) const {
        auto it = entries_.find(key);
        // A missing key is normal and falls back silently; only a value that is present but
        // unreadable is logged below.
        if (it == entries_.end()) return fallback;
        std::string_view kind = it->second.name();
        if (kind == "true") return 1;
        if (kind == "false") return 0;
        std::optional<double> value;
        if (kind == "real" || kind == "integer" || kind == "string") value = parseNumber(it->second.child_value());
        if (!value) {
            logf("particle file %s: key %s is not a number (<%s>%s); keeping %g", fileName_.c_str(), key,
                 it->second.name(), it->second.child_value(), fallback);
            return fallback;
        }
        return *value;
    }
    // Clamped first: a double beyond float's range does not convert.
    float real(const char* key, float fallback) const {
        // A value of 1e39, too big for float, becomes 1e30 here.
        return static_cast<float>(std::clamp(number(key, fallback), -1e30, 1e30));
    }
    int integer(const char* key, int fallback, int lo, int hi) const {
        double value = number(key, fallback);
        // Truncated and clamped while still a double, so the cast to int cannot overflow. With the
        // range 0..2, 2.9 gives 2 without a message, while 3.7 is cut to 3, clamped to 2 and
        // logged.
        double clamped = std::clamp(std::trunc(value), static_cast<double>(lo), static_cast<double>(hi));
        if (clamped != std::trunc(value))
            logf("particle file %s: key %s = %g is out of range %d..%d", fileName_.c_str(), key, value, lo, hi);
        return static_cast<int>(clamped);
    }
    // Does not look at the element's kind. A missing key and a blank value both give an empty
    // string, so callers cannot tell them apart.
    std::string text(const char* key) const {
        auto it = entries_.find(key);
        return it == entries_.end() ? std::string() : std::string(trim(it->second.child_value()));
    }

private:
    // Only a reference: the name passed to the constructor must outlive the dictionary.
    const std::string& fileName_;
    // The nodes are handles into the parsed document, which must therefore stay alive while
    // entries_ is used.
    std::unordered_map<std::string, pugi::xml_node> entries_;
};

// One row of the key table; target refers straight into a ParticleConfig, so a row must not
// outlive that object.
struct RealKey {
    const char* key;
    float& target;
};

// Ties each file key to the float it fills. The table is built anew for each config because its
// rows hold references into c. The spellings are the lookup keys and are not uniform
// (radialAcceleration, but radialAccelVariance), so they must stay exactly as they are.
std::vector<RealKey> realKeys(ParticleConfig& c) {
    std::vector<RealKey> keys = {
        {"duration", c.duration},
        {"particleLifespan", c.lifespan},
        {"particleLifespanVariance", c.lifespanVariance},
        {"angle", c.angle},
        {"angleVariance", c.angleVariance},
        {"sourcePositionx", c.sourcePosition.x},
        {"sourcePositiony", c.sourcePosition.y},
        {"sourcePositionVariancex", c.sourcePositionVariance.x},
        {"sourcePositionVariancey", c.sourcePositionVariance.y},
        {"gravityx", c.gravity.x},
        {"gravityy", c.gravity.y},
        {"speed", c.speed},
        {"speedVariance", c.speedVariance},
        {"radialAcceleration", c.radialAcceleration},
        {"radialAccelVariance", c.radialAccelVariance},
        {"tangentialAcceleration", c.tangentialAcceleration},
        {"tangentialAccelVariance", c.tangentialAccelVariance},
        {"maxRadius", c.maxRadius},
        {"maxRadiusVariance", c.maxRadiusVariance},
        {"minRadius", c.minRadius},
        {"minRadiusVariance", c.minRadiusVariance},
        {"rotatePerSecond", c.rotatePerSecond},
        {"rotatePerSecondVariance", c.rotatePerSecondVariance},
        {"startParticleSize", c.startSize},
        {"startParticleSizeVariance", c.startSizeVariance},
        {"finishParticleSize", c.finishSize},
        {"finishParticleSizeVariance", c.finishSizeVariance},
        {"rotationStart", c.rotationStart},
        {"rotationStartVariance", c.rotationStartVariance},
        {"rotationEnd", c.rotationEnd},
        {"rotationEndVariance", c.rotationEndVariance},
        {"startColorRed", c.startColor.r},
        {"startColorGreen", c.startColor.g},
        {"startColorBlue", c.startColor.b},
        {"startColorAlpha", c.startColor.a},
        {"startColorVarianceRed", c.startColorVariance.r},
        {"startColorVarianceGreen", c.startColorVariance.g},
        {"startColorVarianceBlue", c.startColorVariance.b},
        {"startColorVarianceAlpha", c.startColorVariance.a},
        {"finishColorRed", c.finishColor.r},
        {"finishColorGreen", c.finishColor.g},
        {"finishColorBlue", c.finishColor.b},
        {"finishColorAlpha", c.finishColor.a},
        {"finishColorVarianceRed", c.finishColorVariance.r},
        {"finishColorVarianceGreen", c.finishColorVariance.g},
        {"finishColorVarianceBlue", c.finishColorVariance.b},
        {"finishColorVarianceAlpha", c.finishColorVariance.a},
    };
    return keys;
}

// Keys only a particle file has: one of them at the top level tells a particle dictionary apart
// from other property lists.
bool looksLikeParticles(const PlistDict& dict) {
    static const char* const markers[] = {"maxParticles",     "particleLifespan", "emitterType", "startParticleSize",
                                          "textureImageData", "startColorRed",    "speed",       "gravityx",
                                          "maxRadius"};
    // A "frames" key rules the dictionary out even when it also holds a marker; otherwise a single
    // marker is enough.
    if (dict.has("frames")) return false;
    return std::any_of(std::begin(markers), std::end(markers), [&](const char* key) { return dict.has(key); });
}

void readNumbers(const PlistDict& dict, ParticleConfig& c) {
    // The field's present value is passed as the fallback, so a missing or unreadable key leaves
    // the default of ParticleConfig in place.
    for (auto& [key, target] : realKeys(c)) target = dict.real(key, target);
    // Out-of-range types are clamped before the comparison: 5 becomes 1 and selects Radius, -1
    // becomes 0 and selects Gravity.
    c.mode = dict.integer("emitterType", 0, 0, 1) == 1 ? EmitterMode::Radius : EmitterMode::Gravity;
    c.maxParticles = dict.integer("maxParticles", c.maxParticles, 0, kMaxParticlesLimit);
    c.blend.source =
        static_cast<std::uint32_t>(dict.integer("blendFuncSource", static_cast<int>(c.blend.source), 0, 0xffff));
    c.blend.destination = static_cast<std::uint32_t>(
        dict.integer("blendFuncDestination", static_cast<int>(c.blend.destination), 0, 0xffff));
    // Must come after blendFuncDestination is read, because it overrides that value; the source
    // factor stays as read.
    if (dict.number("blendAdditive", 0) != 0) c.blend.destination = BlendFunc::kOne;
    // Clamped before the cast, so 7 is logged and stored as the enumerator with value 2.
    c.positionType = static_cast<ParticlePositionType>(dict.integer("positionType", 0, 0, 2));
    // Accepts <true/> as well as a number; -1, like 0 or a missing key, means not flipped.
    c.yCoordFlipped = dict.number("yCoordFlipped", 0) > 0;
    // settleTexture takes the file name from this field, so readNumbers has to run before it.
    c.textureFileName = dict.text("textureFileName");
    if (c.lifespan < 0) c.lifespan = 0;
}

// Embedded data, else the named file, else the soft dot; each step that fails is a `warn`.
void settleTexture(const PlistDict& dict, const std::string& name, const ParticleTextureResolver& resolve,
                   ParticleConfig& c) {
    std::string data = dict.text("textureImageData");
    if (!data.empty()) {
        std::string reason;
        // Usable embedded data wins outright: the named file is then never asked for, though
        // textureFileName keeps its value.
        if (std::optional<Image> image = decodeEmbeddedTexture(data, &reason)) {
            c.texture = std::move(*image);
            c.textureSource = TextureSource::Embedded;
            return;
        }
        logf("particle file %s: embedded texture unusable: %s", name.c_str(), reason.c_str());
        warn("particle texture data", name);
    }
    if (!c.textureFileName.empty()) {
        // The resolver may be empty; a named file then counts as one that cannot be loaded.
        if (std::optional<Image> image = resolve ? resolve(c.textureFileName) : std::nullopt) {
            c.texture = std::move(*image);
            c.textureSource = TextureSource::File;
            return;
        }
        logf("particle file %s: texture file %s cannot be loaded", name.c_str(), c.textureFileName.c_str());
        warn("particle texture", c.textureFileName);
    } else if (data.empty()) {
        // Reached when the file offers neither data nor a name. If data was present but unusable,
        // the warning above has already been given and is not doubled.
        warn("particle texture", name);
    }
    // Whatever failed before, the config leaves here with a texture and a matching textureSource.
    c.texture = softDot();
    c.textureSource = TextureSource::Dot;
}

}  // namespace

// Gives nullopt only for XML that does not parse or a dictionary that is not a particle one.
// Unreadable numbers and textures are logged and replaced, so they never reject the file.
std::optional<ParticleConfig> loadParticleConfig(std::span<const std::uint8_t> xml, const std::string& nameForLog,
                                                 const ParticleTextureResolver& resolveTexture) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        logf("particle file %s: not well-formed XML (%s at byte %lld)", nameForLog.c_str(), parsed.description(),
             static_cast<long long>(parsed.offset));
        warn("particle file", nameForLog);
        return std::nullopt;
    }
    // Accepts a dictionary with or without the <plist> wrapper. A missing child yields a null
    // node, on which further calls are harmless; with a <plist> present, a <dict> outside it is
    // not tried.
    pugi::xml_node root = doc.child("plist") ? doc.child("plist").child("dict") : doc.child("dict");
    // Built before root is tested: a null root simply gives an empty dictionary. It refers to both
    // doc and nameForLog, which outlive it in this function.
    PlistDict dict(root, nameForLog);
    if (!root || !looksLikeParticles(dict)) {
        logf("particle file %s: not a particle dictionary", nameForLog.c_str());
        warn("particle file", nameForLog);
        return std::nullopt;
    }
    ParticleConfig config;
    readNumbers(dict, config);
    settleTexture(dict, nameForLog, resolveTexture, config);
    return config;
}

}  // namespace engine
