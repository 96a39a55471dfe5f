// The in-code tables: every English text for every code, the rows the game fixes exactly, and
// lookups that never fall back.
#include <gtest/gtest.h>

#include <string>

#include "localization/available_locales.hpp"
#include "localization/notification_texts.hpp"
#include "localization/song_names.hpp"

namespace qv {
namespace {

// Fills lookup tables from the notification and song name rows and checks what comes back for a
// pair of locale code and English text. One test covers completeness, one compares chosen rows
// letter for letter, and one asks for pairs that must not be found. Each table is built anew from
// its rows by this helper, so the tests share no state and can run in any order.
LocalizedTextTable table(std::span<const TextRow> rows) {
    LocalizedTextTable t;
    t.fill(rows);
    return t;
}

// Both tables hold 4 English texts in 24 locales, so 4 times 24 gives 96 rows. With the size at 96
// and every expected pair found, there is no room for a stray or repeated entry.
TEST(TextTables, HoldEveryEnglishTextForEveryCodeOnce) {
    const std::vector<std::string_view> reminderKeys = {
        reminderTexts::rateTitle, reminderTexts::lootTitle, reminderTexts::rateBody,
        reminderTexts::lootBody};
    const std::vector<std::string_view> songKeys = {
        "Jungle Storm", "Modular Shift", "Spontaneous Crash", "Artifacts From The Future"};
    struct Case {
        std::span<const TextRow> rows;
        // A reference, so the key vectors above have to outlive `cases`.
        const std::vector<std::string_view>& keys;
    } cases[] = {{notificationTextRows(), reminderKeys}, {songNameRows(), songKeys}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.rows.size(), 96u);
        LocalizedTextTable t = table(c.rows);
        EXPECT_EQ(t.size(), 96u);  // no pair twice
        for (std::string_view code : localeCodes) {
            for (std::string_view key : c.keys) {
                auto found = t.find(code, key);
                // Stops the test at the first gap, because the next lines dereference the result.
                ASSERT_TRUE(found) << code << " " << key;
                EXPECT_FALSE(found->empty());
                // English rows map each text to itself, so a lookup works the same way for every
                // locale.
                if (code == "en") {
                    EXPECT_EQ(*found, key);
                }
            }
        }
    }
}

// These texts are pinned as they stand, including odd punctuation. In "ur" two English texts share
// one translation, so only the pair of code and English text identifies a row, never the
// translated text.
TEST(TextTables, KeepTheGamesOwnRowsExactly) {
    struct Row {
        const char *code, *english, *translated;
    };
    const Row reminders[] = {
        {"en", "Looooot!", "Looooot!"},
        {"fr", "Rate Us!", "Évaluez nous!"},
        {"fr", "Looooot!", "Butin!"},
        {"fr", "Stop!! Rate Time!", "Arrêtez!! Évaluez temps!"},
        {"fr", "You want this loot?! Then you gotta earn it!!",
         "Tu veux ce butin?! Alors tu dois le gagner !!"},
        {"ja", "Rate Us!", "私たちを評価してください！"},
        {"ja", "Looooot!", "戦利品！"},
        {"ja", "Stop!! Rate Time!", "やめる！！レートタイム！"},
        {"ja", "You want this loot?! Then you gotta earn it!!",
         "この戦利品が欲しいですか？それならあなたはそれを獲得しなければなりません!!"},
        {"ar", "Rate Us!", "قيمنا!"},
        {"ar", "Looooot!", "نهب"},
        {"ar", "Stop!! Rate Time!", "قف!! معدل الوقت!"},
        {"ar", "You want this loot?! Then you gotta earn it!!",
         "تريد هذه المسروقات ؟! ثم عليك أن تكسبها !!"},
        {"ru", "Stop!! Rate Time!", "Оцените!!!!!!!!!!!!!"},
        {"ur", "Rate Us!", "ہمیں درجہ دیں!"},
        {"ur", "Stop!! Rate Time!", "ہمیں درجہ دیں!"},
        {"tr", "Stop!! Rate Time!", "Bizi değerlendirin!!"},
        {"th", "Stop!! Rate Time!", "ให้คะแนนเรา!!"},
        {"gu", "Looooot!", "સિક્કો"},
    };
    const Row songs[] = {
        {"en", "Artifacts From The Future", "Artifacts From The Future"},
        {"fr", "Jungle Storm", "Tempête de la jungle"},
        {"fr", "Modular Shift", "Changement modulaire"},
        {"fr", "Spontaneous Crash", "Crash spontané"},
        {"fr", "Artifacts From The Future", "Artefacts du futur"},
        {"ja", "Jungle Storm", "ジャングルストーム"},
        {"ja", "Modular Shift", "モジュラーシフト"},
        {"ja", "Spontaneous Crash", "自発的なクラッシュ"},
        {"ja", "Artifacts From The Future", "未来からの遺物"},
        {"ar", "Jungle Storm", "عاصفة الغابة"},
        {"ar", "Modular Shift", "التحول المعياري"},
        {"ar", "Spontaneous Crash", "تحطم عفوي"},
        {"ar", "Artifacts From The Future", "اثار المستقبل"},
    };
    LocalizedTextTable r = table(notificationTextRows()), s = table(songNameRows());
    // A missing row fails here too, since an empty result doesn't equal any text.
    for (const Row& row : reminders) EXPECT_EQ(r.find(row.code, row.english), row.translated);
    for (const Row& row : songs) EXPECT_EQ(s.find(row.code, row.english), row.translated);
    // Thirteen exclamation marks.
    EXPECT_EQ(std::string(*r.find("ru", "Stop!! Rate Time!")).substr(std::string("Оцените").size()),
              std::string(13, '!'));
}

// Each lookup spoils one part of the pair. A hit needs a known code and the exact English text, so
// the caller has to handle a miss itself.
TEST(TextTables, MissNeverFallingBack) {
    LocalizedTextTable r = table(notificationTextRows());
    EXPECT_FALSE(r.find("xx", "Rate Us!"));       // unknown code: not English
    EXPECT_FALSE(r.find("fr", "Rate us!"));       // case counts
    EXPECT_FALSE(r.find("fr", "Évaluez nous!"));  // a translation is not a key
    // "de" is a known code, so here the unknown song name alone causes the miss.
    EXPECT_FALSE(table(songNameRows()).find("de", "Drum Solo"));
}

}  // namespace
}  // namespace qv
