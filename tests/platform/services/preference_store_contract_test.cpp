// What every preference store promises, checked on the in-memory one and the SQLite one alike:
// replays run on the first and the game on the second, so they must not drift apart.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "platform/services/log.hpp"
#include "platform/services/memory_preference_store.hpp"
#include "platform/services/sqlite_preference_store.hpp"
#include "temp_folder.hpp"

namespace qv {
namespace {

// Each kind tells the fixture how to make its store. Both take the same arguments so that one
// template fits both, and this one needs neither.
struct MemoryKind {
    static std::unique_ptr<PreferenceStore> make(const test::TempFolder&, Log&) {
        return std::make_unique<MemoryPreferenceStore>();
    }
};

struct SqliteKind {
    static std::unique_ptr<PreferenceStore> make(const test::TempFolder& folder, Log& log) {
        return SqlitePreferenceStore::open(folder / "prefs.sqlite", log);
    }
};

// The members are built in the order written, and the store needs the folder and the log to exist
// first. They are destroyed in reverse, so the store closes its database before the folder goes
// away.
template <class Kind>
class PreferenceStoreContract : public ::testing::Test {
  protected:
    // Ordinary use must log nothing, so this check applies to each test of the contract. The
    // message after << is evaluated only on failure, when the list has a first line to show.
    void TearDown() override { EXPECT_TRUE(log_.lines.empty()) << log_.lines.front().second; }

    test::TempFolder folder_;
    MemoryLog log_;
    std::unique_ptr<PreferenceStore> store_ = Kind::make(folder_, log_);
};

using Kinds = ::testing::Types<MemoryKind, SqliteKind>;
class KindNames {
  public:
    // GoogleTest calls this with each type to name its test suite, so a failure says which store
    // broke.
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryKind> ? "Memory" : "Sqlite";
    }
};
TYPED_TEST_SUITE(PreferenceStoreContract, Kinds, KindNames);

TYPED_TEST(PreferenceStoreContract, FreshStoreGivesTheDefaults) {
    // this-> is needed because the base class depends on the template parameter, and its members
    // aren't found by plain name.
    auto& store = *this->store_;
    EXPECT_EQ(store.getInt("bestTime", 17), 17);
    // Asking again with another default shows that the first one wasn't stored by reading it.
    EXPECT_EQ(store.getInt("bestTime", -3), -3);
    EXPECT_EQ(store.getString("language", "en"), "en");
    EXPECT_FALSE(store.hasKey("bestTime"));
    EXPECT_TRUE(store.snapshot().empty());
}

TYPED_TEST(PreferenceStoreContract, IntsRoundTripAcrossTheWholeRange) {
    auto& store = *this->store_;
    // The default of 7 isn't among these values, so a lost write can't pass as a successful read.
    for (std::int32_t value : {0, 1, -1, 42, INT32_MAX, INT32_MIN}) {
        store.setInt("value", value);
        EXPECT_EQ(store.getInt("value", 7), value);
    }
}

TYPED_TEST(PreferenceStoreContract, TextsRoundTripByteForByte) {
    auto& store = *this->store_;
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "a".
    const std::string withNul("a\0b", 3);
    for (const std::string& value : {std::string(), std::string("hello"), std::string("日本語 ñ ü"),
                                     withNul, std::string(2000, 'x')}) {
        store.setString("value", value);
        EXPECT_EQ(store.getString("value", "default"), value);
        EXPECT_TRUE(store.hasKey("value"));
    }
}

// The empty text is a stored value, not "missing": it must not read back as the default.
TYPED_TEST(PreferenceStoreContract, EmptyKeyAndEmptyTextAreOrdinary) {
    auto& store = *this->store_;
    store.setString("", "");
    EXPECT_TRUE(store.hasKey(""));
    EXPECT_EQ(store.getString("", "default"), "");
}

// A key holds one value of one kind. Reading it as the other kind gives the caller's default, with
// no conversion: after "on" is stored, getInt returns -1.
TYPED_TEST(PreferenceStoreContract, WritingTheOtherKindReplacesTheValue) {
    auto& store = *this->store_;
    store.setInt("sound", 1);
    store.setString("sound", "on");
    EXPECT_EQ(store.getInt("sound", -1), -1);
    EXPECT_EQ(store.getString("sound", "?"), "on");

    store.setInt("sound", 0);
    EXPECT_EQ(store.getString("sound", "?"), "?");
    EXPECT_EQ(store.getInt("sound", -1), 0);
    // One entry remains and its text is empty, so the earlier "on" must not linger beside the
    // number.
    EXPECT_EQ(store.snapshot(), (std::vector<PrefEntry>{{"sound", false, 0, ""}}));
}

TYPED_TEST(PreferenceStoreContract, KeysAreCaseSensitive) {
    auto& store = *this->store_;
    store.setInt("Best", 10);
    store.setInt("best", 20);
    EXPECT_EQ(store.getInt("Best", 0), 10);
    EXPECT_EQ(store.getInt("best", 0), 20);
    EXPECT_FALSE(store.hasKey("BEST"));
}

// Bytes compare as unsigned: B is 0x42, a is 0x61, b is 0x62 and é starts with 0xc3. Signed
// comparison would put é first. Writing b twice leaves a single entry with the later value, 3.
TYPED_TEST(PreferenceStoreContract, SnapshotListsEveryEntryInByteOrder) {
    auto& store = *this->store_;
    store.setString("é", "accent");  // 0xc3 0xa9: after every ASCII key
    store.setInt("b", 2);
    store.setInt("B", 1);
    store.setString("a", "text");
    store.setInt("b", 3);
    const std::vector<PrefEntry> expected = {
        {"B", false, 1, ""},
        {"a", true, 0, "text"},
        {"b", false, 3, ""},
        {"é", true, 0, "accent"},
    };
    EXPECT_EQ(store.snapshot(), expected);
}

// A replay starts a memory store from the snapshot the recorded game began with.
TYPED_TEST(PreferenceStoreContract, MemoryStoreMadeFromASnapshotReadsTheSame) {
    auto& store = *this->store_;
    store.setInt("bestTime", 4321);
    store.setString("language", "pt_BR");
    store.setInt("soundOn", 0);

    MemoryPreferenceStore replay(store.snapshot());
    EXPECT_EQ(replay.snapshot(), store.snapshot());
    EXPECT_EQ(replay.getInt("bestTime", 0), 4321);
    EXPECT_EQ(replay.getString("language", ""), "pt_BR");
    // soundOn was stored as a number, so the kind must survive the copy too: reading it as text
    // still gives the default.
    EXPECT_EQ(replay.getString("soundOn", "none"), "none");
}

}  // namespace
}  // namespace qv
