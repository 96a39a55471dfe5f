#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "platform/coroutine.hpp"

namespace qv {

// Fixed blocks for coroutine frames, owned by a scene: starting a routine during play takes a
// block from a free list instead of the heap. Frames larger than a block, or an exhausted pool,
// fall back to the heap (counted, so a benchmark shows it).
class RoutinePool {
  public:
    static constexpr std::size_t smallBlock = 512, largeBlock = 4096;
    explicit RoutinePool(std::size_t smallCount = 256, std::size_t largeCount = 16);
    void* allocate(std::size_t size);
    void release(void* p, std::size_t size);
    std::size_t heapFallbacks() const { return heapFallbacks_; }

  private:
    struct Tier {
        std::size_t blockSize;
        std::vector<unsigned char> memory;
        std::vector<void*> free;
        bool owns(const void* p) const;
    };
    Tier small_, large_;
    std::size_t heapFallbacks_ = 0;
};

// What an engine tells its routines about "now". Each engine keeps its own and moves it on as
// it steps; a routine reaches it through the behaviour that owns the routine, never through
// the thread it runs on, so engines on several threads (or one after another) never share one.
struct RoutineClock {
    double now = 0;           // seconds of the current scene
    std::uint64_t frame = 0;  // step number
};

class Behaviour;
// The clock of the engine the behaviour's object belongs to; an idle clock for a behaviour on
// no object yet.
const RoutineClock& routineClockOf(const Behaviour& owner);
// The pool the routines of the behaviour's scene take their frames from; null (the heap) for a
// behaviour on no object yet.
RoutinePool* routinePoolOf(const Behaviour& owner);

struct RoutineWait {
    enum class Kind { Ready, Seconds, NextFrame, EndOfFrame, Until };
    Kind kind = Kind::Ready;
    double resumeAt = 0;
    std::uint64_t frameIssued = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicateContext = nullptr;
};

// A timed routine: a C++20 coroutine that runs at once until its first wait, then resumes in the
// frame step for routines when its wait is over. Start it with Behaviour::startRoutine.
class [[nodiscard]] Routine {
  public:
    // A routine is a member function of a behaviour (or takes the behaviour as its first
    // argument): the promise is made with that behaviour, which leads it to its engine's clock
    // and its scene's pool of frames. (GCC 12 deduces Owner as a reference there, hence the
    // remove_cvref.)
    struct promise_type {
        RoutineWait wait;
        const RoutineClock* clock;

        template <class Owner, class... Args>
        requires std::derived_from<std::remove_cvref_t<Owner>, Behaviour>
        explicit promise_type(Owner& owner, Args&...) : clock(&routineClockOf(owner)) {}
        // Inlined always: GCC otherwise takes the pair of this new and the plain delete below
        // (which is what a coroutine frame is freed with) for a mismatch in builds without
        // optimization.
        template <class Owner, class... Args>
        requires std::derived_from<std::remove_cvref_t<Owner>, Behaviour>
        [[gnu::always_inline]] static void* operator new(std::size_t size, Owner& owner, Args&...) {
            return allocateFrame(size, routinePoolOf(owner));
        }
        static void operator delete(void* p, std::size_t size);
        Routine get_return_object() {
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

      private:
        static void* allocateFrame(std::size_t size, RoutinePool* pool);
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

// Awaitables.
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
struct WaitFrame {
    RoutineWait::Kind kind;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
template <class Predicate>
struct WaitUntil {
    Predicate predicate;
    bool await_ready() { return predicate(); }
    void await_suspend(Routine::Handle h) {
        auto& w = h.promise().wait;
        w.kind = RoutineWait::Kind::Until;
        w.frameIssued = h.promise().clock->frame;
        w.predicate = [](void* p) { return (*static_cast<Predicate*>(p))(); };
        w.predicateContext = &predicate;
    }
    void await_resume() const noexcept {}
};

inline WaitSeconds waitSeconds(float seconds) {
    return {seconds};
}
inline WaitFrame nextFrame() {
    return {RoutineWait::Kind::NextFrame};
}
inline WaitFrame endOfFrame() {
    return {RoutineWait::Kind::EndOfFrame};
}
template <class Predicate>
WaitUntil<Predicate> waitUntil(Predicate p) {
    return {std::move(p)};
}

}  // namespace qv
