// An install from before install secrets keeps its player: its game proves its old id once at
// the first sign-in and keeps a new secret in its data folder, readable by its owner alone and
// written into no recording and no trace; from then on the old id signs nobody in.
#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "online_rig.hpp"
#include "ranking/sqlite_store.hpp"
#include "server/server_fixtures.hpp"

namespace qv::online {
namespace {

using json = nlohmann::json;

const std::string kOldId = "0123456789abcdef0123456789abcdef";

TEST(InstallSecret, AnInstallFromBeforeSecretsKeepsItsPlayerAndItsBest) {
    std::string before;
    OnlineRig rig("old_install", [&](const fs::path& file) {
        // The service's file as an older game left it: the player of the old id, its name, its
        // verified best of 42.
        std::string error;
        auto store = ranking::SqliteStore::open(file, error);
        ASSERT_TRUE(store) << error;
        before = store->localPlayer(kOldId).playerId;
        store->setDisplayName(before, "Old");
        store->enqueue(before, "High Score", 42, "recording");
        auto job = store->claim("test", 1000);
        ASSERT_TRUE(job);
        store->finish(*job, true, "");
    });
    // The install's data folder as an older game left it: its id and nothing to sign in with.
    fs::create_directories(rig.install(1));
    std::ofstream(rig.install(1) / "device-id") << kOldId << "\n";
    rig.run(1, "", 3);

    EXPECT_EQ(rig.deviceId(1), kOldId);
    const std::string secret = rig.secretOf(1);
    ASSERT_EQ(secret.size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat((rig.install(1) / "install-secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(rig.playerOf(1), before);
    std::vector<ServiceRow> rows = rig.board();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].playerId, before);
    EXPECT_EQ(rows[0].value, 42);
    EXPECT_EQ(rows[0].displayName, "Old");
    // The secret went nowhere but the sign-in.
    for (const char* file : {"run.jsonl", "replays/last.qvreplay"})
        EXPECT_EQ(test::readFile(rig.install(1) / file).find(secret), std::string::npos) << file;

    // The old id, which every recording of the install names, signs nobody in any more.
    httplib::Client client("127.0.0.1", std::stoi(rig.url().substr(rig.url().rfind(':') + 1)));
    auto old = client.Post("/v1/sign-in", json{{"custom_id", kOldId}}.dump(), "application/json");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 400);
    auto other = client.Post(
        "/v1/sign-in",
        json{{"install_secret", test::secretFor("someone else")}, {"previous_id", kOldId}}.dump(),
        "application/json");
    ASSERT_TRUE(other);
    EXPECT_NE(json::parse(other->body).value("player_id", ""), before);
}

}  // namespace
}  // namespace qv::online
