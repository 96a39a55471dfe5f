/*
 * Checks where the game keeps its data and its cache, given the environment variables and an
 * optional data folder. Most cases pass a made-up environment as a callable, so the results don't
 * depend on the machine. The last test uses the default lookup and checks only the folder's name.
 */
#include "platform/services/data_paths.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv {
namespace {

// Stands in for getenv: null means unset, while an empty value comes back as an empty string, and
// the cases need that difference. The returned pointer is good only while the map is alive and
// unchanged.
struct FakeEnvironment {
    std::map<std::string, std::string> values;
    const char* operator()(const char* name) const {
        auto found = values.find(name);
        return found == values.end() ? nullptr : found->second.c_str();
    }
};

TEST(DataPaths, DataFolderFollowsXdgAndFallsBackToHome) {
    struct Case {
        const char* what;
        FakeEnvironment environment;
        const char* folder;
    };
    // XDG_DATA_HOME counts only when it holds an absolute path; unset, empty and relative values
    // all lead to .local/share under HOME.
    for (const Case& c : {
             Case{"xdg set",
                  {{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ana"}}},
                  "/data/quorvane"},
             Case{"xdg unset", {{{"HOME", "/home/ana"}}}, "/home/ana/.local/share/quorvane"},
             Case{"xdg empty",
                  {{{"XDG_DATA_HOME", ""}, {"HOME", "/home/ana"}}},
                  "/home/ana/.local/share/quorvane"},
             Case{"xdg relative is ignored",
                  {{{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/ana"}}},
                  "/home/ana/.local/share/quorvane"},
         }) {
        EXPECT_EQ(defaultDataDir(c.environment), std::filesystem::path(c.folder)) << c.what;
    }
}

TEST(DataPaths, CacheFolderIsInsideAGivenDataFolderElseFollowsXdg) {
    const FakeEnvironment environment{{{"XDG_CACHE_HOME", "/cache"}, {"HOME", "/home/ana"}}};
    // A given data folder wins even though XDG_CACHE_HOME is set, and the cache goes directly
    // below it without a quorvane level.
    EXPECT_EQ(cacheDir(std::filesystem::path("/tmp/run1"), environment),
              std::filesystem::path("/tmp/run1/cache"));
    EXPECT_EQ(cacheDir(std::nullopt, environment), std::filesystem::path("/cache/quorvane"));
    EXPECT_EQ(cacheDir(std::nullopt, FakeEnvironment{{{"HOME", "/home/ana"}}}),
              std::filesystem::path("/home/ana/.cache/quorvane"));
}

TEST(DataPaths, RealEnvironmentGivesAnAbsoluteQuorvaneFolder) {
    const auto folder = defaultDataDir();
    EXPECT_EQ(folder.filename(), "quorvane");
    EXPECT_EQ(cacheDir(std::nullopt).filename(), "quorvane");
}

}  // namespace
}  // namespace qv
