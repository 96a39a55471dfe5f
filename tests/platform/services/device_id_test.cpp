/*
 * Checks the identifier an install keeps in a file in its data folder: the first call makes and
 * stores it, and later calls read it back. Temporary folders play the part of separate installs,
 * and a memory log shows whether a failure was reported.
 */
#include "platform/services/device_id.hpp"

#include <gtest/gtest.h>

#include "platform/services/log.hpp"
#include "platform/services/temp_folder.hpp"

namespace qv {
namespace {

TEST(DeviceId, MadeOnceAndKeptInTheDataFolder) {
    test::TempFolder data;
    MemoryLog log;
    std::string first = deviceIdFor(data.path(), log);
    EXPECT_TRUE(looksLikeDeviceId(first)) << first;
    EXPECT_EQ(deviceIdFor(data.path(), log), first);
    // The file holds the id followed by one newline, which the returned string leaves out.
    EXPECT_EQ(test::readBytes(data / "device-id"), first + "\n");
    test::TempFolder other;
    EXPECT_NE(deviceIdFor(other.path(), log), first);
    EXPECT_EQ(log.lines.size(), 0u);
}

TEST(DeviceId, ADamagedFileGivesTheInstallANewId) {
    test::TempFolder data;
    MemoryLog log;
    // Covers an empty file, hex digits that are too few, and a longer text with characters that
    // aren't hex.
    for (const char* damaged : {"", "12ab", "not hexadecimal digits at all!!!"}) {
        test::writeBytes(data / "device-id", damaged);
        std::string id = deviceIdFor(data.path(), log);
        EXPECT_TRUE(looksLikeDeviceId(id)) << damaged;
        // Getting the same id again shows that the replacement was written over the damaged file.
        EXPECT_EQ(deviceIdFor(data.path(), log), id);
    }
}

TEST(DeviceId, AFolderThatCannotBeWrittenGivesNoIdAndSaysSo) {
    test::TempFolder data;
    // A plain file stands where a parent folder would be needed, so creating the folder fails
    // whatever rights the test runs with.
    test::writeBytes(data / "file", "x");
    MemoryLog log;
    EXPECT_EQ(deviceIdFor(data / "file" / "below", log), "");
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

}  // namespace
}  // namespace qv
