#pragma once
#include <map>

#include "platform/services/preference_store.hpp"

namespace qv {

// Preferences that live only as long as the object: for tests, and for replays, which start
// from the snapshot the recorded game began with.
class MemoryPreferenceStore : public PreferenceStore {
  public:
    // A key given twice keeps its last entry.
    explicit MemoryPreferenceStore(std::vector<PrefEntry> initial = {});

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) override;
    void setInt(std::string_view key, std::int32_t value) override;
    std::string getString(std::string_view key, std::string_view defaultValue) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) override;
    std::vector<PrefEntry> snapshot() override;

  private:
    // std::less<> finds string_view keys without making a string; std::string orders bytes as
    // unsigned, like SQLite's BINARY collation, so snapshots sort the same in both stores.
    std::map<std::string, PrefEntry, std::less<>> entries_;
};

}  // namespace qv
