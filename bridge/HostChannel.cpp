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

void receiveFromHost(const std::string& json) {
    engine::MainQueue::instance().post([json] {
        engine::Trace::instance().emit("host_in", {{"json", json}});
        if (handler()) handler()(json);
    });
}
