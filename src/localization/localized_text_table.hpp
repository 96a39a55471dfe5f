#pragma once
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace qv {

// One row of an in-code translation table: a locale code, the English text as the game writes
// it, and the translation as a complete literal.
struct TextRow {
    std::string_view code, english, translated;
};

// A map from (locale code, English text) to the translation. Lookups match both parts exactly
// and never fall back, neither to English nor to the English text itself.
class LocalizedTextTable {
  public:
    // Adds every row; a pair already present is not inserted again.
    void fill(std::span<const TextRow> rows) {
        for (const TextRow& r : rows) entries_.try_emplace({r.code, r.english}, r.translated);
    }
    std::optional<std::string_view> find(std::string_view code, std::string_view english) const {
        auto it = entries_.find(std::make_pair(code, english));
        if (it == entries_.end()) return std::nullopt;
        return it->second;
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

  private:
    std::map<std::pair<std::string_view, std::string_view>, std::string_view> entries_;
};

}  // namespace qv
