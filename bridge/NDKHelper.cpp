// The bridge's registry and its dispatch of host messages, with the banner-size report.
#include "bridge/NDKHelper.hpp"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "bridge/BannerScale.hpp"
#include "engine/actions/Actions.hpp"
#include "engine/base/Trace.hpp"
#include "services/SettingsKeys.hpp"

namespace {

std::vector<NDKCallbackNode>& selectorList() {
    static std::vector<NDKCallbackNode> list;
    return list;
}

struct Match {
    const NDKCallbackNode* live = nullptr;  // the first registration whose target still exists
    bool any = false;                       // some registration answered the name, live or gone
};

// The first live registration for the name. A registration whose target has gone stays in the
// list: its name still routes the banner-size report, which needs no target; only calling that
// target is skipped.
Match findSelector(const std::string& name) {
    Match match;
    for (const NDKCallbackNode& entry : selectorList()) {
        if (entry.getName() != name) continue;
        match.any = true;
        if (entry.getTarget()) {
            match.live = &entry;
            return match;
        }
    }
    return match;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The decimal number at the start of the text, as atoi reads it (leading white space, a sign,
// digits up to the first other character, 0 when there are none), saturating instead of
// overflowing.
long long leadingInteger(const char* text) {
    while (isSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    constexpr long long kSaturation = 1'000'000'000'000LL;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = std::min(kSaturation, value * 10 + (*text - '0'));
    return negative ? -value : value;
}

// The banner height a "bundleid" member reports; none when it is not a string or a number.
std::optional<long long> reportedHeight(const json_t* bundleid) {
    if (json_is_string(bundleid)) return leadingInteger(json_string_value(bundleid));
    if (json_is_integer(bundleid)) return static_cast<long long>(json_integer_value(bundleid));
    if (json_is_real(bundleid)) return static_cast<long long>(std::clamp(json_real_value(bundleid), -1e12, 1e12));
    return std::nullopt;
}

void handleBannerSizeReport(const json_t* bundleid) {
    std::optional<long long> reported = reportedHeight(bundleid);
    if (!reported) {
        engine::logf("bridge: banner-size report whose \"bundleid\" is not a string or a number; ignored");
        return;
    }
    int height = static_cast<int>(std::clamp<long long>(*reported, 0, kMaxBannerHeightPixels));
    if (height != *reported)
        engine::logf("bridge: reported banner height %lld out of range; stored as %d", *reported, height);
    setting::adData.set(height);
    setting::scaleY.set(true);
    computeBannerSceneScale(height);
    SendMessageWithParams("hideAd");
    engine::logf("breaked here");
}

// Calls the selector from a call-back action on the target, so it runs on the next action step.
void scheduleSelector(const NDKCallbackNode& entry, engine::Value params) {
    engine::Node* target = entry.getTarget();
    engine::WeakRef<engine::Node> weakTarget(target);
    NDKSelector selector = entry.getSelector();
    auto data = std::make_shared<engine::Value>(std::move(params));
    target->runAction(engine::sequence({engine::callFunc([weakTarget, selector, data] {
        // The running action holds its node, so the target is there; the check costs nothing.
        engine::Node* node = weakTarget.get();
        if (!node) return;
        (node->*selector)(node, data->isNull() ? nullptr : data.get());
    })}));
}

}  // namespace

void NDKHelper::AddSelector(const char* group, const char* name, NDKSelector selector, engine::Node* target) {
    if (!selector || !target) {
        engine::logf("bridge: registration %s/%s without a selector or a target; ignored", group ? group : "",
                     name ? name : "");
        return;
    }
    selectorList().emplace_back(name, group, selector, target);
}

void NDKHelper::RemoveSelectorsInGroup(const char* group) {
    std::string name = group ? group : "";
    std::erase_if(selectorList(), [&name](const NDKCallbackNode& entry) { return entry.getGroup() == name; });
}

void NDKHelper::RemoveAtIndex(int index) {
    std::vector<NDKCallbackNode>& list = selectorList();
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        engine::logf("bridge: no registration at index %d (there are %zu); nothing removed", index, list.size());
        return;
    }
    auto slot = list.begin() + index;
    if (slot != list.end() - 1) *slot = std::move(list.back());
    list.pop_back();
}

void NDKHelper::PrintSelectorList() {
    for (const NDKCallbackNode& entry : selectorList())
        engine::logf("%s : group = %s, name = %s", entry.getTarget() ? "selector" : "selector (target gone)",
                     entry.getGroup().c_str(), entry.getName().c_str());
}

const std::vector<NDKCallbackNode>& NDKHelper::GetSelectorList() { return selectorList(); }

void NDKHelper::RemoveAllSelectors() { selectorList().clear(); }

void NDKHelper::HandleMessage(json_t* methodName, json_t* methodParams) {
    if (!methodName) return;
    if (!json_is_string(methodName)) {
        engine::logf("bridge: host message whose \"calling_method_name\" is not a string; ignored");
        return;
    }
    std::string name(json_string_value(methodName), json_string_length(methodName));
    Match match = findSelector(name);
    if (!match.any) return;
    // The banner-size report needs no target: the height is kept even when the scene that asked
    // for the banner has gone meanwhile.
    if (const json_t* bundleid = json_object_get(methodParams, "bundleid")) {
        handleBannerSizeReport(bundleid);
        return;
    }
    if (!match.live) {
        engine::logf("bridge: message %s dropped: its target is gone", name.c_str());
        return;
    }
    scheduleSelector(*match.live, GetObjectFromJson(methodParams));
}

void handleHostMessageText(const std::string& text) {
    if (text.size() > kMaxHostMessageBytes) {
        engine::logf("bridge: host message of %zu bytes refused (the limit is %zu)", text.size(), kMaxHostMessageBytes);
        return;
    }
    json_error_t error;
    json_t* root = json_loadb(text.data(), text.size(), 0, &error);
    if (!root) {
        std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
        // The trace (and on Android the system log) hears of it too; standard error may go nowhere.
        engine::Trace::instance().emit("log",
                                       {{"text", "error: on line " + std::to_string(error.line) + ": " + error.text}});
        return;
    }
    if (!json_is_object(root)) {
        engine::logf("bridge: host message is not a JSON object; ignored");
        json_decref(root);
        return;
    }
    NDKHelper::HandleMessage(json_object_get(root, "calling_method_name"),
                             json_object_get(root, "calling_method_params"));
    json_decref(root);
}
