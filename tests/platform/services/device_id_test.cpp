#include "platform/services/device_id.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

// The sign-in's secret: made once, readable by its owner alone, and another than the public id.
TEST(InstallSecret, MadeOnceKeptForItsOwnerAloneAndNotThePublicId) {
    test::TempFolder data;
    MemoryLog log;
    InstallSecret first = installSecretFor(data.path(), true, log);
    EXPECT_TRUE(first.kept);
    EXPECT_TRUE(looksLikeInstallSecret(first.secret)) << first.secret;
    EXPECT_EQ(installSecretFor(data.path(), true, log).secret, first.secret);
    EXPECT_EQ(test::readBytes(data / "install-secret"), first.secret + "\n");
    struct stat st {};
    ASSERT_EQ(::stat((data / "install-secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(first.secret.find(deviceIdFor(data.path(), log)), std::string::npos);
    // A file opened to everyone by a copy is closed again.
    ::chmod((data / "install-secret").c_str(), 0644);
    installSecretFor(data.path(), true, log);
    ASSERT_EQ(::stat((data / "install-secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(log.lines.size(), 0u);
}

TEST(InstallSecret, AFolderThatCannotKeepOneGivesOneForTheRun) {
    test::TempFolder data;
    MemoryLog log;
    // Read only: nothing is made, and the run's secret is not kept.
    InstallSecret readOnly = installSecretFor(data.path(), false, log);
    EXPECT_FALSE(readOnly.kept);
    EXPECT_TRUE(looksLikeInstallSecret(readOnly.secret));
    EXPECT_FALSE(std::filesystem::exists(data / "install-secret"));
    test::writeBytes(data / "file", "x");
    InstallSecret nowhere = installSecretFor(data / "file" / "below", true, log);
    EXPECT_FALSE(nowhere.kept);
    EXPECT_TRUE(looksLikeInstallSecret(nowhere.secret));
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_NE(nowhere.secret, readOnly.secret);
}

}  // namespace
}  // namespace qv
