#include "platform/handle.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qv {

namespace {
// Guards taking and giving back engine indices, and what an ended table leaves for the next
// one with its index. Finding an object never takes it.
std::mutex registryLock;
// Per index: the generation the next table with that index starts from.
std::array<std::uint32_t, ObjectTable::maxEngines + 1> nextFirstGeneration{};

std::uint32_t nextGeneration(std::uint32_t g, std::uint32_t mask) {
    g = (g + 1) & mask;
    return g == 0 ? 1 : g;
}
}  // namespace

ObjectTable::ObjectTable() {
    std::lock_guard guard(registryLock);
    for (std::uint32_t i = 1; i <= maxEngines; ++i) {
        if (registered_[i].load(std::memory_order_relaxed)) continue;
        index_ = i;
        firstGeneration_ = std::max<std::uint32_t>(nextFirstGeneration[i], 1);
        registered_[i].store(this, std::memory_order_release);
        return;
    }
    // Every index is taken: a program that keeps this many engines at once has lost track of
    // them, and objects no handle could find would only fail later and further away.
    std::fprintf(stderr, "quorvane: error: more than %u engines at once\n", maxEngines);
    std::abort();
}

ObjectTable::~ObjectTable() {
    std::uint32_t highest = firstGeneration_;
    for (const Entry& e : entries_) highest = std::max(highest, e.generation);
    std::lock_guard guard(registryLock);
    nextFirstGeneration[index_] = nextGeneration(highest, generationMask);
    registered_[index_].store(nullptr, std::memory_order_release);
}

void ObjectTable::reserve(std::size_t slots) {
    entries_.reserve(slots);
    freeSlots_.reserve(slots);
}

ObjectHandle ObjectTable::add(GameObject* object) {
    std::uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = std::uint32_t(entries_.size());
        entries_.push_back({nullptr, firstGeneration_});
    }
    entries_[slot].object = object;
    ObjectHandle h;
    h.slot = slot;
    h.generation = entries_[slot].generation;
    h.engine = index_;
    return h;
}

void ObjectTable::remove(ObjectHandle handle) {
    if (handle.engine != index_ || handle.slot >= entries_.size()) return;
    Entry& e = entries_[handle.slot];
    if (e.generation != handle.generation) return;
    e.object = nullptr;
    e.generation = nextGeneration(e.generation, generationMask);
    freeSlots_.push_back(handle.slot);
}

}  // namespace qv
