#include "platform/services/game_files.hpp"

#include <gtest/gtest.h>

#include "platform/services/temp_folder.hpp"

namespace qv {
namespace {

TEST(GameFiles, InstalledGameReadsShareBesideItsBinFolder) {
    test::TempFolder prefix;
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "share/quorvane");
    EXPECT_EQ(gameFilesDirFor(prefix / "bin/quorvane"), prefix / "share/quorvane");
}

TEST(GameFiles, BuildFolderGameReadsItsOwnFolder) {
    test::TempFolder build;
    EXPECT_EQ(gameFilesDirFor(build / "quorvane"), build.path());
}

TEST(GameFiles, ThisProgramFindsAFolderThatExists) {
    // A test program runs from the build tree, so it reads its own folder.
    EXPECT_TRUE(std::filesystem::is_directory(gameFilesDir()));
    EXPECT_EQ(largeIconFile().filename(), "icon_large.png");
}

}  // namespace
}  // namespace qv
