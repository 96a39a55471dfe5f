#pragma once
#include <cstring>
#include <type_traits>

#include "platform/handle.hpp"

namespace qv {

class Behaviour;

// A call of one behaviour's own member function, kept without allocating: the member pointer
// is copied into a small buffer and called through a typed thunk. The target is held weakly, so a
// call whose object was destroyed (or whose scene ended) does nothing.
template <class... Args>
class BoundCall {
  public:
    BoundCall() = default;

    template <class T>
    BoundCall(T* target, void (T::*method)(Args...)) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        static_assert(sizeof(method) <= sizeof(storage_));
        target_ = target;
        std::memcpy(storage_, &method, sizeof(method));
        thunk_ = [](Behaviour* b, const unsigned char* storage, Args... args) {
            void (T::*m)(Args...);
            std::memcpy(&m, storage, sizeof(m));
            (static_cast<T*>(b)->*m)(args...);
        };
    }

    void bindOwner(ObjectHandle owner) { owner_ = owner; }
    bool alive() const { return thunk_ && owner_.get() != nullptr; }
    Behaviour* target() const { return target_; }
    explicit operator bool() const { return thunk_ != nullptr; }

    // Returns false when the target is gone.
    bool operator()(Args... args) const {
        if (!alive()) return false;
        thunk_(target_, storage_, args...);
        return true;
    }

  private:
    using Thunk = void (*)(Behaviour*, const unsigned char*, Args...);
    Behaviour* target_ = nullptr;
    ObjectHandle owner_;
    Thunk thunk_ = nullptr;
    alignas(void*) unsigned char storage_[2 * sizeof(void*)]{};
};

}  // namespace qv
