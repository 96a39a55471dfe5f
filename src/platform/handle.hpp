#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qv {

class GameObject;

// A weak reference to an object: which engine's object table holds it, its slot there and the
// generation the slot had when the object was made. Once the object is destroyed (or its scene
// ends) the slot's generation moves on and the handle reads as empty instead of dangling. The
// default handle names no engine and reads as empty.
struct ObjectHandle {
    std::uint32_t slot = UINT32_MAX;
    std::uint32_t generation : 24 = 0;
    // The engine's index in the table of engines (see ObjectTable); 0 is no engine.
    std::uint32_t engine : 8 = 0;

    GameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }
    std::uint64_t packed() const {
        return (std::uint64_t(generation) << 40) | (std::uint64_t(engine) << 32) | slot;
    }
    static ObjectHandle unpack(std::uint64_t v) {
        ObjectHandle h;
        h.slot = std::uint32_t(v & 0xffffffffu);
        h.engine = std::uint32_t(v >> 32) & 0xffu;
        h.generation = std::uint32_t(v >> 40) & 0xffffffu;
        return h;
    }
    friend bool operator==(ObjectHandle a, ObjectHandle b) {
        return a.slot == b.slot && a.generation == b.generation && a.engine == b.engine;
    }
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

// One engine's table behind its handles. Each engine owns one; while it lives it has an index
// in a fixed process-wide table of engines, so a handle finds its object from the handle alone,
// as Box2D's ids find their world. Taking and giving back an index takes a lock; finding an
// object takes none. A table and its objects belong to the thread that steps their engine.
class ObjectTable {
  public:
    // Engines alive at the same time; index 0 stays free for the default handle.
    static constexpr std::uint32_t maxEngines = 255;

    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;
    ObjectTable& operator=(const ObjectTable&) = delete;

    std::uint32_t engineIndex() const { return index_; }
    ObjectHandle add(GameObject* object);
    void remove(ObjectHandle handle);
    void reserve(std::size_t slots);
    // The object of a handle of this table; null when the handle is empty or of another table.
    GameObject* find(ObjectHandle handle) const {
        if (handle.engine != index_ || handle.slot >= entries_.size()) return nullptr;
        const Entry& e = entries_[handle.slot];
        return e.generation == handle.generation ? e.object : nullptr;
    }
    // The table of the engine with this index, or null when no engine has it now.
    static const ObjectTable* ofEngine(std::uint32_t index) {
        return registered_[index].load(std::memory_order_acquire);
    }

  private:
    static constexpr std::uint32_t generationMask = 0xffffffu;
    struct Entry {
        GameObject* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeSlots_;
    std::uint32_t index_ = 0;
    // Where this table's slots start counting: past every generation an earlier table with
    // the same index handed out, so a handle kept from an ended engine never finds an object
    // of a later one.
    std::uint32_t firstGeneration_ = 1;

    static inline std::array<std::atomic<const ObjectTable*>, maxEngines + 1> registered_{};
};

inline GameObject* ObjectHandle::get() const {
    const ObjectTable* table = ObjectTable::ofEngine(engine);
    return table ? table->find(*this) : nullptr;
}

}  // namespace qv
