// Intrusive reference counting for engine objects.
//
// An object starts with one reference, which create() hands to the release pool: unless something
// retains it (a parent node, a RefPtr, a running action) before the end of the frame, the pool's
// drain frees it. RefPtr owns a reference; WeakRef refers without owning and reads back null once
// the object is gone, so registrations and pending replies never follow a dangling pointer.
// Main thread only.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() {
        assert(count_ > 0);
        ++count_;
    }
    void release();
    // Hands the caller's reference to the release pool, which drops it at the end of the frame.
    Ref* autorelease();
    int referenceCount() const { return count_; }

protected:
    Ref() = default;
    virtual ~Ref();

private:
    friend class WeakControl;
    int count_ = 1;
    class WeakControl* weak_ = nullptr;
};

// Shared by every WeakRef to one object; outlives the object while weak references remain.
class WeakControl {
public:
    static WeakControl* of(Ref* object);
    Ref* object() const { return object_; }
    void acquire() { ++weakCount_; }
    void drop();
    void objectDied();

private:
    Ref* object_ = nullptr;
    int weakCount_ = 0;
};

// The end-of-frame pool: objects created during a frame and never retained die at drain().
class ReleasePool {
public:
    static void add(Ref* object);
    static void drain();
    static std::size_t pending();
};

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* old = std::exchange(p_, nullptr)) old->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(const T* o) const { return p_ == o; }

private:
    T* p_ = nullptr;
};

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : control_(p ? WeakControl::of(p) : nullptr) {
        if (control_) control_->acquire();
    }
    WeakRef(const WeakRef& o) : control_(o.control_) {
        if (control_) control_->acquire();
    }
    WeakRef& operator=(const WeakRef& o) {
        WeakRef copy(o);
        std::swap(control_, copy.control_);
        return *this;
    }
    ~WeakRef() {
        if (control_) control_->drop();
    }
    // Null once the object has been destroyed.
    T* get() const { return control_ ? static_cast<T*>(control_->object()) : nullptr; }
    bool expired() const { return get() == nullptr; }

private:
    WeakControl* control_ = nullptr;
};

// Allocates an engine object whose only reference belongs to the release pool.
template <class T, class... Args>
T* make(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    object->autorelease();
    return object;
}

}  // namespace engine
