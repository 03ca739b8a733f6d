// Host message seam: tracing and main-thread delivery.
#include "bridge/HostChannel.hpp"

#include "engine/base/MainQueue.hpp"
#include "engine/base/Trace.hpp"

namespace {
HostMessageSink& sink() {
    static HostMessageSink fn;
    return fn;
}
std::function<void(const std::string&)>& handler() {
    static std::function<void(const std::string&)> fn;
    return fn;
}
}  // namespace

void setHostMessageSink(HostMessageSink fn) { sink() = std::move(fn); }

void sendToHost(const std::string& json) {
    engine::Trace::instance().emit("host_out", {{"json", json}});
    if (sink()) sink()(json);
}

void setHostMessageHandler(std::function<void(const std::string&)> fn) { handler() = std::move(fn); }

// A host text can be as long as the host likes; the trace keeps its head only.
constexpr std::size_t kTracedHostTextBytes = 4096;

void receiveFromHost(const std::string& json) {
    engine::MainQueue::instance().post([json] {
        if (json.size() <= kTracedHostTextBytes) {
            engine::Trace::instance().emit("host_in", {{"json", json}});
        } else {
            engine::Trace::instance().emit("host_in", {{"json", json.substr(0, kTracedHostTextBytes)},
                                                       {"truncated", static_cast<std::int64_t>(json.size())}});
        }
        if (handler()) handler()(json);
    });
}
