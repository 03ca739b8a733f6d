// The host message bridge: named JSON messages between the game and its host activity.
//
// Native → host: SendMessageWithParams builds the envelope {"calling_method_name": name,
// "calling_method_params": params} (params only when given), serialises it compactly with every
// non-ASCII character escaped, and hands the text to the host channel (bridge/HostChannel.hpp),
// whose sink reaches the host (on Android the static Java method "RecieveCppMessage").
//
// Host → native: the host channel delivers each text on the main thread to handleHostMessageText,
// which parses it and calls HandleMessage with the envelope's two members. HandleMessage finds the
// first registration for the message name and runs a call-back action on its target node, so the
// selector runs on the next action step, never inside the call that delivered the message. A
// message carrying "bundleid" is the host's banner-size report: the bridge stores the height
// itself ("adData", "scaleY"), logs the scene scale, sends "hideAd" and calls no selector.
//
// Registrations do not own their targets (see NDKCallbackNode). A registration whose target has
// been destroyed is dropped when a message walks past it, and never called.
//
// Host text is outside input; none of it may crash or hang the game:
//  - a text above kMaxHostMessageBytes is refused with a log line, before parsing;
//  - a text that is not JSON is reported on standard error ("error: on line %d: %s") and ignored;
//    one that is JSON but not an object, or whose "calling_method_name" is not a string, is logged
//    and ignored;
//  - parameters nested deeper than kMaxValueDepth arrive with the deeper parts as null values
//    (logged), so converting them never recurses without bound;
//  - a "bundleid" that is neither a string nor a number is logged and ignored; a string is read as
//    atoi reads it; the stored height is clamped to 0 … kMaxBannerHeightPixels (logged when clamped).
// Main thread only.
#pragma once

#include <jansson.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bridge/NDKCallbackNode.hpp"
#include "engine/base/Value.hpp"

// Host texts above this size are refused unparsed.
inline constexpr std::size_t kMaxHostMessageBytes = std::size_t{1} << 20;
// Containers nested deeper than this (the parameter value itself is level 1) become null values.
inline constexpr int kMaxValueDepth = 64;
// The banner height a host may report, in device pixels.
inline constexpr int kMaxBannerHeightPixels = 10000;

class NDKHelper {
public:
    // Appends a registration. Duplicates are allowed; a message goes to the first match.
    static void AddSelector(const char* group, const char* name, NDKSelector selector, engine::Node* target);
    // Removes every registration of that group (exact, case-sensitive).
    static void RemoveSelectorsInGroup(const char* group);
    // Removes one registration by moving the last one into its slot. An index out of range is
    // logged and ignored.
    static void RemoveAtIndex(int index);
    // Writes each registration's group and name to the log.
    static void PrintSelectorList();

    // Dictionary → object, array → array, string → string (members and elements that have no JSON
    // form are left out); null and every other kind → null. A new reference, or null.
    static json_t* GetJsonFromObject(const engine::Value& object);
    // Object → dictionary, array → array, string → string, integer → its decimal digits, real →
    // six significant digits as a default stream writes them, true → "1", false → "0"; null or no
    // value → a null Value.
    static engine::Value GetObjectFromJson(const json_t* json);

    // Dispatches one host message; either value may be null.
    static void HandleMessage(json_t* methodName, json_t* methodParams);

    // The registrations, in order (inspection and tests).
    static const std::vector<NDKCallbackNode>& GetSelectorList();
    // Forgets every registration (tests, and a fresh start of the engine).
    static void RemoveAllSelectors();
};

// Sends one message to the host; a null params value sends the name alone. An empty name sends
// nothing.
void SendMessageWithParams(const std::string& methodName, const engine::Value& params = engine::Value());

// The host channel's handler (setHostMessageHandler): parses one host text and dispatches it.
void handleHostMessageText(const std::string& text);
