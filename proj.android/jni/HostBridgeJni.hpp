// The host message bridge on Android: the Java host activity's side of the message channel.
//
// Native → host: the channel's sink calls the static Java method
// com.quorvelstudio.Tessaly.AndroidNDKHelper.RecieveCppMessage(String) with each JSON text; when the
// class or the method cannot be found nothing is sent. Host → native: the Java native method
// AndroidNDKHelper.CPPNativeCallHandler(String) queues the text for the main thread
// (receiveFromHost), where the bridge dispatches it; the host is expected to call it on the GL
// thread, but any thread is safe.
#pragma once

namespace android_host {

// Makes the Java host the channel's sink and the bridge its handler. Once, at library load.
void installHostBridge();

}  // namespace android_host
