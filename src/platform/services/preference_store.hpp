#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One stored preference. A text entry keeps intValue at 0 and an int entry keeps textValue
// empty, so two snapshots of the same state compare equal whichever store made them.
struct PrefEntry {
    std::string key;
    bool isText = false;
    std::int32_t intValue = 0;
    std::string textValue;

    friend bool operator==(const PrefEntry&, const PrefEntry&) = default;
};

// A persistent key-value store of 32-bit integers and texts, read and written from scene-start
// code. Keys are case sensitive and each key holds one kind of value: writing the other kind
// replaces it, and reading the other kind gives the default, as on the game's original platform.
class PreferenceStore {
  public:
    virtual ~PreferenceStore() = default;
    virtual std::int32_t getInt(std::string_view key, std::int32_t defaultValue) = 0;
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual std::string getString(std::string_view key, std::string_view defaultValue) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) = 0;
    // Every entry, sorted by key (byte order): a replay records this as the starting state.
    virtual std::vector<PrefEntry> snapshot() = 0;
    // Whether what is written now outlives the session (reaches the disk). A store in memory
    // keeps nothing; a file-backed one keeps nothing more once its file stopped taking writes.
    virtual bool keepsWrites() const { return false; }
};

}  // namespace qv
