// Input scripts (--script FILE): any text is a checked list of steps or one clear error, and the
// steps that pass keep their times within what the checker promises.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.hpp"
#include "proj.linux/ScriptSteps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    host::ParsedScript parsed = host::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!parsed.error.empty()) {
        if (!parsed.steps.empty()) fuzzsupport::fail("a refused script kept steps");
        return 0;
    }
    const engine::Micros longest = engine::secondsToMicros(host::kMaxStepSeconds);
    for (const host::ScriptStep& s : parsed.steps) {
        if (s.duration < 0 || s.duration > longest) fuzzsupport::fail("a wait out of range passed");
        if (s.kind == host::ScriptStep::Kind::Until && (s.within <= 0 || s.within > longest))
            fuzzsupport::fail("a within out of range passed");
        if ((s.kind == host::ScriptStep::Kind::Drag || s.kind == host::ScriptStep::Kind::Rub) &&
            (s.count < 1 || s.count > 100000))
            fuzzsupport::fail("a step count out of range passed");
    }
    return 0;
}
