// The seam between the game and its host. On Android the host is the Java activity (the static
// method "RecieveCppMessage" and the native entry CPPNativeCallHandler); on the desktop it is the
// simulated host of proj.linux. Messages are JSON text both ways.
//
// sendToHost may be called on the main thread only; it traces `host_out` and hands the text to the
// installed sink. receiveFromHost may be called from any thread (the JNI entry runs on the host's
// thread): the text is queued, and on the main thread it is traced as `host_in` and given to the
// installed handler (the message bridge), so every host message is handled on the main thread.
#pragma once

#include <functional>
#include <string>

using HostMessageSink = std::function<void(const std::string& json)>;

void setHostMessageSink(HostMessageSink sink);
void sendToHost(const std::string& json);

void setHostMessageHandler(std::function<void(const std::string& json)> handler);
void receiveFromHost(const std::string& json);
