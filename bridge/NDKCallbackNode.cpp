// One registration of the host message bridge.
#include "bridge/NDKCallbackNode.hpp"

NDKCallbackNode::NDKCallbackNode(const char* name, const char* group, NDKSelector selector, engine::Node* target)
    : selector_(selector), name_(name ? name : ""), group_(group ? group : ""), target_(target) {}
