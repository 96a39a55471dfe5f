#pragma once
#include <memory>
#include <utility>
#include <vector>

namespace qv {

// Values that belong to one engine rather than to one scene: what the game keeps across scene
// loads (the tutorial flag, the last game's clock text, the star field's pools, ...), one value
// of each type, made on first use with its default constructor and destroyed with the engine.
// A new engine starts with none, so a new engine is a new run of the game, as a new process was.
// Not thread-safe: an engine and its values belong to the thread that steps it.
class EngineContext {
  public:
    // Room for every kind of value the game keeps, so that a first use during play adds the
    // value alone and never moves the others.
    EngineContext() { slots_.reserve(32); }
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // The engine's value of type T, default-constructed on first use.
    template <class T>
    T& get() {
        if (T* found = find<T>()) return *found;
        return emplace<T>();
    }
    // The value of type T when one was made, else null.
    template <class T>
    T* find() const {
        for (const Slot& s : slots_)
            if (s.key == &typeKey<T>) return static_cast<T*>(s.value.get());
        return nullptr;
    }
    // Replaces the value of type T with one made from `args`.
    template <class T, class... Args>
    T& emplace(Args&&... args) {
        auto made = std::unique_ptr<void, void (*)(void*)>(
            new T(std::forward<Args>(args)...), [](void* p) { delete static_cast<T*>(p); });
        T* value = static_cast<T*>(made.get());
        for (Slot& s : slots_)
            if (s.key == &typeKey<T>) {
                s.value = std::move(made);
                return *value;
            }
        slots_.push_back({&typeKey<T>, std::move(made)});
        return *value;
    }

  private:
    // One address per type, the same in every translation unit; it holds nothing.
    template <class T>
    static constexpr char typeKey = 0;
    struct Slot {
        const void* key;
        std::unique_ptr<void, void (*)(void*)> value;
    };
    std::vector<Slot> slots_;
};

}  // namespace qv
