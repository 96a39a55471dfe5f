#pragma once
#include <cstdint>
#include <vector>

namespace qv {

class GameObject;

// A weak reference to an object: a slot in the process-wide object table and the generation
// the slot had when the object was made. Once the object is destroyed (or its scene ends) the
// slot's generation moves on and the handle reads as empty instead of dangling.
struct ObjectHandle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation = 0;
    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    std::uint64_t packed() const { return (std::uint64_t(generation) << 32) | slot; }
    static ObjectHandle unpack(std::uint64_t v) {
        return {std::uint32_t(v & 0xffffffffu), std::uint32_t(v >> 32)};
    }
    friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

// A weak reference to a component or behaviour of an object: valid while the object lives.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(ObjectHandle owner, T* target) : owner_(owner), target_(target) {}
    T* get() const { return owner_.get() ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Ref(); }
    ObjectHandle owner() const { return owner_; }

  private:
    ObjectHandle owner_;
    T* target_ = nullptr;
};

// The process-wide table behind the handles.
class ObjectTable {
  public:
    static ObjectHandle add(GameObject* object);
    static void remove(ObjectHandle handle);
    static GameObject* find(ObjectHandle handle);
    static void reserve(std::size_t slots);

  private:
    struct Entry {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    static std::vector<Entry>& entries();
    static std::vector<std::uint32_t>& freeSlots();
};

inline GameObject* ObjectHandle::get() const {
    return ObjectTable::find(*this);
}

}  // namespace qv
