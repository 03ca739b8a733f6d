// Host message text as the host channel delivers it (on Android through the JNI entry, on the
// desktop from the simulated host or a script): any text is dispatched or refused with a log line,
// and every answer the game sends back is JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "HostRig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::setUpHostRig();
    receiveFromHost(std::string(reinterpret_cast<const char*>(data), size));
    fuzzsupport::stepFrame();  // delivers the text, then runs the selectors it queued
    fuzzsupport::stepFrame();
    return 0;
}
