/*
 * Supplies the memory of coroutine frames and records what a suspended routine waits for. Each
 * frame sits behind a header that leads its delete back to the pool it came from, so a pool must
 * outlive its frames. The awaitables only fill in the promise's wait record, which the scene later
 * compares with its clock.
 */
#include "platform/routine.hpp"

#include <new>

namespace qv {

bool RoutinePool::Tier::owns(const void* p) const {
    auto* b = static_cast<const unsigned char*>(p);
    return !memory.empty() && b >= memory.data() && b < memory.data() + memory.size();
}

RoutinePool::RoutinePool(std::size_t smallCount, std::size_t largeCount) {
    auto fill = [](Tier& t, std::size_t size, std::size_t count) {
        t.blockSize = size;
        // Sized once: the free list holds raw pointers into this memory.
        t.memory.resize(size * count);
        t.free.reserve(count);
        for (std::size_t i = count; i-- > 0;) t.free.push_back(t.memory.data() + i * size);
    };
    fill(small_, smallBlock, smallCount);
    fill(large_, largeBlock, largeCount);
}

void* RoutinePool::allocate(std::size_t size) {
    // Small blocks go first; when they run out, a small frame takes a large block before the heap
    // is tried.
    for (Tier* t : {&small_, &large_}) {
        if (size <= t->blockSize && !t->free.empty()) {
            void* p = t->free.back();
            t->free.pop_back();
            return p;
        }
    }
    ++heapFallbacks_;
    return ::operator new(size);
}

void RoutinePool::release(void* p, std::size_t size) {
    for (Tier* t : {&small_, &large_}) {
        // Found by address, since the size does not tell which tier, or the heap, served the
        // frame.
        if (t->owns(p)) {
            t->free.push_back(p);
            return;
        }
    }
    ::operator delete(p, size);
}

// A frame records which pool it came from in a small header: its delete is told only where the
// frame is, not which behaviour made it.
namespace {
struct FrameHeader {
    RoutinePool* pool;
    std::size_t size;
};
// Rounded up so the frame behind the header keeps full alignment: with 16-byte alignment, 16 bytes
// stay 16 and 24 become 32.
constexpr std::size_t headerSize = (sizeof(FrameHeader) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);
}  // namespace

void* Routine::promise_type::allocateFrame(std::size_t size, RoutinePool* pool) {
    std::size_t total = size + headerSize;
    void* block = pool ? pool->allocate(total) : ::operator new(total);
    new (block) FrameHeader{pool, total};
    return static_cast<unsigned char*>(block) + headerSize;
}

void Routine::promise_type::operator delete(void* p, std::size_t) {
    void* block = static_cast<unsigned char*>(p) - headerSize;
    // Copied out first, because the header lies in the block about to be freed.
    FrameHeader h = *static_cast<FrameHeader*>(block);
    if (h.pool)
        h.pool->release(block, h.size);
    else
        ::operator delete(block, h.size);
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Empty after a move or release(), when the frame belongs to someone else.
    if (handle_) handle_.destroy();
}

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    const RoutineClock& clock = *h.promise().clock;
    w.kind = RoutineWait::Kind::Seconds;
    w.resumeAt = clock.now + double(seconds);
    w.frameIssued = clock.frame;
}

void WaitFrame::await_suspend(Routine::Handle h) const noexcept {
    auto& w = h.promise().wait;
    w.kind = kind;
    // A NextFrame wait issued in frame 7 is due from frame 8; an EndOfFrame wait ignores this
    // number and can end in frame 7.
    w.frameIssued = h.promise().clock->frame;
}

}  // namespace qv
