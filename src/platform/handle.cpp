/*
 * Hands out table slots to live objects and recognises handles that have outlived theirs. Removal
 * empties the slot, raises its generation and queues it for reuse, last freed first. An old handle
 * therefore does not match the object that takes the slot next.
 */
#include "platform/handle.hpp"

namespace qv {

std::vector<ObjectTable::Entry>& ObjectTable::entries() {
    static std::vector<Entry> table;
    return table;
}

std::vector<std::uint32_t>& ObjectTable::freeSlots() {
    static std::vector<std::uint32_t> slots;
    return slots;
}

void ObjectTable::reserve(std::size_t slots) {
    entries().reserve(slots);
    freeSlots().reserve(slots);
}

ObjectHandle ObjectTable::add(GameObject* object) {
    auto& table = entries();
    auto& free = freeSlots();
    std::uint32_t slot;
    if (!free.empty()) {
        slot = free.back();
        free.pop_back();
    } else {
        slot = std::uint32_t(table.size());
        table.push_back({});
    }
    table[slot].object = object;
    return {slot, table[slot].generation};
}

void ObjectTable::remove(ObjectHandle handle) {
    auto& table = entries();
    // A stale or default handle ends here, so removing twice cannot queue one slot for two
    // objects.
    if (handle.slot >= table.size() || table[handle.slot].generation != handle.generation) return;
    table[handle.slot].object = nullptr;
    // Handle {5, 1} stops matching once slot 5 reaches generation 2.
    ++table[handle.slot].generation;
    freeSlots().push_back(handle.slot);
}

GameObject* ObjectTable::find(ObjectHandle handle) {
    auto& table = entries();
    if (handle.slot >= table.size()) return nullptr;
    const Entry& e = table[handle.slot];
    return e.generation == handle.generation ? e.object : nullptr;
}

}  // namespace qv
