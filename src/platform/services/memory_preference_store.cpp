/*
 * Holds preferences in a sorted map whose entries carry their own key and a flag for their kind.
 * The constructor and setters keep the unused value at 0 or empty, the getters check the flag
 * before they read, and snapshot copies the entries out in the map's order.
 */
#include "platform/services/memory_preference_store.hpp"

#include <utility>

namespace qv {

MemoryPreferenceStore::MemoryPreferenceStore(std::vector<PrefEntry> initial) {
    for (auto& entry : initial) {
        if (entry.isText) {
            entry.intValue = 0;
        } else {
            entry.textValue.clear();
        }
        // The map key and the entry both need this string, so it is copied before the entry is
        // moved.
        std::string key = entry.key;
        entries_.insert_or_assign(std::move(key), std::move(entry));
    }
}

std::int32_t MemoryPreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) {
    auto found = entries_.find(key);
    // An entry of the other kind counts as absent here: after setString("a", "5"), getInt("a", 7)
    // gives 7, though hasKey("a") is true.
    if (found == entries_.end() || found->second.isText) return defaultValue;
    return found->second.intValue;
}

void MemoryPreferenceStore::setInt(std::string_view key, std::int32_t value) {
    entries_.insert_or_assign(std::string(key), PrefEntry{std::string(key), false, value, {}});
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view defaultValue) {
    auto found = entries_.find(key);
    if (found == entries_.end() || !found->second.isText) return std::string(defaultValue);
    return found->second.textValue;
}

void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key),
                              PrefEntry{std::string(key), true, 0, std::string(value)});
}

bool MemoryPreferenceStore::hasKey(std::string_view key) {
    return entries_.contains(key);
}

std::vector<PrefEntry> MemoryPreferenceStore::snapshot() {
    std::vector<PrefEntry> result;
    result.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) result.push_back(entry);
    return result;
}

}  // namespace qv
