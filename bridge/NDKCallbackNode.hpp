// One registration of the host message bridge: the message name a node answers, the group it was
// registered in (so a scene can replace all of its registrations at once), the member function to
// call and the node to call it on.
//
// A registration refers to its target without owning it: the scene graph owns the node, and a
// registry entry must not keep a scene's layer alive after the scene has gone. The target is held
// as a weak reference, so a node destroyed while still registered reads back as null and is never
// called. Main thread only.
#pragma once

#include <string>

#include "engine/base/Ref.hpp"
#include "engine/scene/Node.hpp"

// A member function of an engine object answering a host message. `data` is an engine::Value*
// holding the message parameters, or null when the message had none; it lives for the call only.
using NDKSelector = void (engine::Ref::*)(engine::Node* sender, void* data);

// Turns a member function of a node class into an NDKSelector.
template <class T>
NDKSelector ndkSelector(void (T::*member)(engine::Node*, void*)) {
    return static_cast<NDKSelector>(member);
}

class NDKCallbackNode {
public:
    // Name and group are copied; a null C string counts as empty.
    NDKCallbackNode(const char* name, const char* group, NDKSelector selector, engine::Node* target);

    NDKSelector getSelector() const { return selector_; }
    // Null once the target has been destroyed.
    engine::Node* getTarget() const { return target_.get(); }
    const std::string& getName() const { return name_; }
    const std::string& getGroup() const { return group_; }

private:
    NDKSelector selector_;
    std::string name_;
    std::string group_;
    engine::WeakRef<engine::Node> target_;
};
