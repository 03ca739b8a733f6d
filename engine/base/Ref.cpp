// Reference counting, weak references and the end-of-frame release pool.
#include "engine/base/Ref.hpp"

namespace engine {
namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::~Ref() {
    if (weak_) weak_->objectDied();
}

void Ref::release() {
    assert(count_ > 0);
    if (--count_ == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::add(this);
    return this;
}

WeakControl* WeakControl::of(Ref* object) {
    if (!object->weak_) {
        object->weak_ = new WeakControl();
        object->weak_->object_ = object;
        object->weak_->weakCount_ = 1;  // the object's own hold, dropped when it dies
    }
    return object->weak_;
}

void WeakControl::drop() {
    if (--weakCount_ == 0) delete this;
}

void WeakControl::objectDied() {
    object_ = nullptr;
    drop();
}

void ReleasePool::add(Ref* object) { pool().push_back(object); }

void ReleasePool::drain() {
    // Releasing may free objects whose destructors autorelease others; keep draining until empty.
    std::vector<Ref*>& objects = pool();
    while (!objects.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects);
        for (Ref* object : batch) object->release();
        if (objects.empty()) {
            batch.clear();
            objects.swap(batch);  // keep the grown buffer, so a steady frame allocates nothing
        }
    }
}

std::size_t ReleasePool::pending() { return pool().size(); }

}  // namespace engine
