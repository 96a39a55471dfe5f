#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One compiled gettext catalog (an MO file as msgfmt writes it) in memory: the scene texts
// of one locale by their English key. Only what the game asks for is read: a singular
// message without context, in the catalog's own encoding (UTF-8 for every catalog of ours).
// Boost.Locale's reader did the same, but links all of ICU's code, which no locale of the
// game needs: 2.5 MB resident and seven shared libraries at every start.
class MessageCatalog {
  public:
    // The catalog in `file`; nothing, with `error` saying why, when it cannot be read or is
    // damaged (every offset and length is checked against the file).
    static std::optional<MessageCatalog> read(const std::filesystem::path& file,
                                              std::string& error);
    // The same from the file's bytes.
    static std::optional<MessageCatalog> parse(std::string bytes, std::string& error);

    // The translation of `key`, or nothing when the catalog has none (an entry with an empty
    // translation counts as none, as gettext has it).
    std::optional<std::string_view> find(std::string_view key) const;
    std::size_t size() const { return entries_.size(); }

  private:
    // Where a key and its text lie in bytes_ (offsets, so a moved catalog stays whole).
    struct Entry {
        std::uint32_t key, keyLength, text, textLength;
    };
    std::string_view key(const Entry& e) const {
        return std::string_view(bytes_).substr(e.key, e.keyLength);
    }

    std::string bytes_;
    std::vector<Entry> entries_;  // sorted by key
};

}  // namespace qv
