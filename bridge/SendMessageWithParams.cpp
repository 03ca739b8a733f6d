// Native → host: the message envelope, serialised compactly with non-ASCII characters escaped.
#include <cstdlib>

#include "bridge/HostChannel.hpp"
#include "bridge/NDKHelper.hpp"
#include "engine/base/Trace.hpp"

// Wraps a method name and its optional parameters in one JSON object and hands the text to the
// host; an empty or non-UTF-8 name sends nothing.
void SendMessageWithParams(const std::string& methodName, const engine::Value& params) {
    if (methodName.empty()) return;
    json_t* name = json_stringn(methodName.data(), methodName.size());
    if (!name) {
        engine::logf("bridge: message name that is not UTF-8; nothing sent");
        return;
    }
    json_t* envelope = json_object();
    // The envelope takes over the reference to name, so the single json_decref below releases the
    // whole tree.
    json_object_set_new(envelope, "calling_method_name", name);
    if (!params.isNull()) {
        if (json_t* converted = NDKHelper::GetJsonFromObject(params))
            json_object_set_new(envelope, "calling_method_params", converted);
    }
    char* text = json_dumps(envelope, JSON_COMPACT | JSON_ENSURE_ASCII);
    json_decref(envelope);
    if (!text) return;
    sendToHost(text);
    std::free(text);
}
