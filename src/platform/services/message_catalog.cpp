#include "platform/services/message_catalog.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace qv {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t swapped(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// Reads the file's 32-bit words in the byte order its magic number tells.
class Words {
  public:
    Words(std::string_view bytes, bool swap) : bytes_(bytes), swap_(swap) {}
    bool at(std::size_t offset, std::uint32_t& value) const {
        if (offset > bytes_.size() || bytes_.size() - offset < 4) return false;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(bytes_[offset + i])) << (8 * i);
        value = swap_ ? swapped(v) : v;
        return true;
    }
    // The string an entry of a table of (length, offset) pairs points at; msgfmt ends each
    // with a NUL that the length leaves out.
    bool string(std::size_t table, std::uint32_t index, std::string_view& out) const {
        std::uint32_t length = 0, offset = 0;
        std::size_t entry = table + std::size_t(index) * 8;
        if (!at(entry, length) || !at(entry + 4, offset)) return false;
        if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
        out = bytes_.substr(offset, length);
        return true;
    }

  private:
    std::string_view bytes_;
    bool swap_;
};

// A plural entry holds its forms one after the other, each ended by a NUL: the key and the
// translation are the first.
std::string_view firstForm(std::string_view s) {
    return s.substr(0, s.find('\0'));
}

}  // namespace

std::optional<MessageCatalog> MessageCatalog::read(const std::filesystem::path& file,
                                                   std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = "cannot read " + file.string();
        return std::nullopt;
    }
    return parse(std::move(bytes), error);
}

std::optional<MessageCatalog> MessageCatalog::parse(std::string bytes, std::string& error) {
    MessageCatalog catalog;
    catalog.bytes_ = std::move(bytes);
    std::string_view all = catalog.bytes_;
    std::uint32_t magic = 0;
    if (!Words(all, false).at(0, magic) || (magic != kMagic && magic != kMagicSwapped)) {
        error = "not a compiled message catalog";
        return std::nullopt;
    }
    Words words(all, magic == kMagicSwapped);
    std::uint32_t revision = 0, count = 0, originals = 0, translations = 0;
    if (!words.at(4, revision) || !words.at(8, count) || !words.at(12, originals) ||
        !words.at(16, translations)) {
        error = "the catalog's header is cut short";
        return std::nullopt;
    }
    // Major revisions other than 0 and 1 may lay the file out otherwise.
    if ((revision >> 16) > 1) {
        error = "the catalog's format revision " + std::to_string(revision >> 16) + " is unknown";
        return std::nullopt;
    }
    // Each entry takes 16 bytes of tables at least: a count beyond that is damage.
    if (count > all.size() / 16) {
        error = "the catalog's entry count is larger than the file";
        return std::nullopt;
    }
    catalog.entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string_view key, text;
        if (!words.string(originals, i, key) || !words.string(translations, i, text)) {
            error = "entry " + std::to_string(i) + " of the catalog lies outside the file";
            return std::nullopt;
        }
        key = firstForm(key);
        text = firstForm(text);
        // The empty key holds the catalog's header, not a text.
        if (key.empty() || text.empty()) continue;
        catalog.entries_.push_back(
            {std::uint32_t(key.data() - all.data()), std::uint32_t(key.size()),
             std::uint32_t(text.data() - all.data()), std::uint32_t(text.size())});
    }
    std::stable_sort(
        catalog.entries_.begin(), catalog.entries_.end(),
        [&](const Entry& a, const Entry& b) { return catalog.key(a) < catalog.key(b); });
    return catalog;
}

std::optional<std::string_view> MessageCatalog::find(std::string_view key) const {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [&](const Entry& e, std::string_view k) { return this->key(e) < k; });
    if (it == entries_.end() || this->key(*it) != key) return std::nullopt;
    return std::string_view(bytes_).substr(it->text, it->textLength);
}

}  // namespace qv
