#pragma once
// The real leaderboard service on a loopback port over SQLite in a temporary folder, and the
// game played against it from data folders of its own, as separate installs would.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "server/server_fixtures.hpp"

namespace qv::online {

namespace fs = std::filesystem;

// One row of the service's leaderboard.
struct ServiceRow {
    int position = 0;
    std::string playerId, displayName;
    bool named = false;
    std::int64_t value = 0;
};

class OnlineRig {
  public:
    // `before` may fill the service's SQLite file before the service opens it.
    explicit OnlineRig(const std::string& name,
                       const std::function<void(const fs::path& storeFile)>& before = {});
    ~OnlineRig();

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    // Where the games go instead of the service itself (a proxy in front of it); empty: the
    // service.
    std::string gameUrl;
    fs::path dir() const { return dir_; }
    fs::path install(int n) const { return dir_ / ("install" + std::to_string(n)); }
    std::string deviceId(int n) const;
    // What install `n` signs in with (its data folder's `install-secret`).
    std::string secretOf(int n) const;

    // Boots the game from install `n`'s data folder and lets the autopilot play one game, to
    // the home screen after it. Gives the game's clock text.
    std::string playOneGame(int n, bool online);
    // Boots install `n` with these script lines and runs `seconds`; the scene at the end goes
    // to `dump` when given.
    void run(int n, const std::string& script, double seconds, const fs::path& dump = {});

    // The service's top 100 of "High Score" and how many players it ranks.
    std::vector<ServiceRow> board(std::int64_t* total = nullptr) const;
    // Waits (up to a minute) until the board ranks `count` players.
    bool waitForBoard(std::size_t count) const;
    // The player id the service gives install `n` (signing it in once more).
    std::string playerOf(int n) const;
    // Names install `n`'s player on the service, as its name field would.
    bool name(int n, const std::string& displayName) const;

  private:
    fs::path dir_;
    int port_ = 0;
    std::unique_ptr<test::ChildProcess> server_;
};

// The objects of a --dump-scene file by tag: text and colour of each label.
struct DumpedLabel {
    std::string text, color;
    bool enabled = true;
};
std::map<std::string, DumpedLabel> readDump(const fs::path& file);

}  // namespace qv::online
