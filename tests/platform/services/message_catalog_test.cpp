#include "platform/services/message_catalog.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

void putWord(std::string& out, std::size_t at, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        out[at + std::size_t(i)] = char((v >> shift) & 0xff);
    }
}

// A catalog laid out as msgfmt lays it out: header, the two tables, then the strings.
std::string catalogOf(const Entries& entries, bool bigEndian = false) {
    const auto n = std::uint32_t(entries.size());
    const std::uint32_t originals = 28, translations = originals + 8 * n;
    std::string out(translations + 8 * n, '\0');
    putWord(out, 0, 0x950412de, bigEndian);
    putWord(out, 8, n, bigEndian);
    putWord(out, 12, originals, bigEndian);
    putWord(out, 16, translations, bigEndian);
    auto add = [&](std::size_t table, std::uint32_t i, const std::string& s) {
        putWord(out, table + 8 * i, std::uint32_t(s.size()), bigEndian);
        putWord(out, table + 8 * i + 4, std::uint32_t(out.size()), bigEndian);
        out += s;
        out += '\0';
    };
    for (std::uint32_t i = 0; i < n; ++i) add(originals, i, entries[i].first);
    for (std::uint32_t i = 0; i < n; ++i) add(translations, i, entries[i].second);
    return out;
}

std::optional<std::string> lookUp(const std::string& bytes, std::string_view key) {
    std::string error;
    std::optional<MessageCatalog> catalog = MessageCatalog::parse(bytes, error);
    EXPECT_TRUE(catalog.has_value()) << error;
    if (!catalog) return std::nullopt;
    std::optional<std::string_view> found = catalog->find(key);
    return found ? std::optional<std::string>(*found) : std::nullopt;
}

struct FindCase {
    const char* what;
    std::string key;
    std::optional<std::string> expected;
};

TEST(MessageCatalog, FindsWhatGettextWouldInEitherByteOrder) {
    const Entries entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"},
        {"Play", "Jouer"},
        {"Best", "Meilleur"},
        {"medal\0medals", std::string("médaille\0médailles", 19)},
        {"menu\x04Play", "Lancer"},
        {"Untranslated", ""},
        {"Новый", "ニュー"},
    };
    const FindCase cases[] = {
        {"a plain entry", "Play", "Jouer"},
        {"entries come in any order", "Best", "Meilleur"},
        {"a plural entry's singular", "medal", "médaille"},
        {"the plural key is not a key", std::string("medal\0medals", 12), std::nullopt},
        {"an entry with a context is not the plain key", "menu\x04Play", "Lancer"},
        {"an empty translation is none", "Untranslated", std::nullopt},
        {"UTF-8 keys and texts", "Новый", "ニュー"},
        {"the header is not a text", "", std::nullopt},
        {"a missing key", "Pla", std::nullopt},
        {"keys are whole", "Play ", std::nullopt},
    };
    for (bool bigEndian : {false, true}) {
        const std::string bytes = catalogOf(entries, bigEndian);
        for (const FindCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bigEndian ? " (big-endian)" : ""));
            EXPECT_EQ(lookUp(bytes, c.key), c.expected);
        }
    }
}

TEST(MessageCatalog, ADamagedFileIsRefusedWithAReason) {
    const std::string good = catalogOf({{"Play", "Jouer"}, {"Best", "Meilleur"}});
    auto withWord = [&](std::size_t at, std::uint32_t v) {
        std::string bytes = good;
        putWord(bytes, at, v, false);
        return bytes;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a catalog", std::string(64, 'x')},
        {"cut inside the header", good.substr(0, 12)},
        {"cut inside the strings", good.substr(0, good.size() - 6)},
        {"a count beyond the file", withWord(8, 0x10000000)},
        {"a table beyond the file", withWord(12, 0xfffffff0)},
        {"a string beyond the file", withWord(28 + 4, 0xffffff00)},
        {"a length beyond the file", withWord(28, 0x7fffffff)},
        {"an unknown revision", withWord(4, 0x00020000)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        EXPECT_FALSE(MessageCatalog::parse(bytes, error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

// Every catalog the build compiled reads whole, and each has texts.
TEST(MessageCatalog, EveryCompiledCatalogReads) {
    const std::filesystem::path dir = QV_TEST_CATALOG_DIR;
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".mo") continue;
        SCOPED_TRACE(entry.path().string());
        std::string error;
        std::optional<MessageCatalog> catalog = MessageCatalog::read(entry.path(), error);
        ASSERT_TRUE(catalog.has_value()) << error;
        EXPECT_GT(catalog->size(), 10u);
        ++read;
    }
    EXPECT_GE(read, 23);
    std::string error;
    EXPECT_FALSE(MessageCatalog::read(dir / "no-such-file.mo", error).has_value());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qv
