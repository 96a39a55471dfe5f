#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/log.hpp"
#include "platform/services/sqlite_database.hpp"
#include "platform/services/sqlite_statement.hpp"

namespace qv {

// A score on its way to the leaderboard service, with the recording that proves it and the
// service's ticket its game was played with (empty for none). Once the service has queued it
// to be played again, `submission` holds the service's number for it (empty before), and the
// score waits for the service's verdict instead of being sent again.
struct WaitingScore {
    std::int64_t id = 0;
    std::string statistic;
    std::int64_t value = 0;
    std::string recording;
    std::string ticket;
    std::string submission;
};

// Scores kept until the service has them: a best time made offline or while the service was
// down is not lost, and goes out when the service can be reached again.
class ScoreOutbox {
  public:
    virtual ~ScoreOutbox() = default;
    // Keeps a score until remove(); returns its id.
    virtual std::int64_t add(std::string_view statistic, std::int64_t value,
                             std::string_view recording, std::string_view ticket = {}) = 0;
    virtual void remove(std::int64_t id) = 0;
    // The service queued score `id` as its submission `submission`.
    virtual void markQueued(std::int64_t id, std::string_view submission) = 0;
    // Oldest first.
    virtual std::vector<WaitingScore> waiting() = 0;
    // Called after each add or remove that reached the file, e.g. to copy it somewhere safer
    // (a browser keeps the data folder in IndexedDB only once it is written back).
    void setAfterWrite(void (*after)()) { afterWrite_ = after; }

  protected:
    void wrote() const {
        if (afterWrite_) afterWrite_();
    }

  private:
    void (*afterWrite_)() = nullptr;
};

// For runs without a data folder, and for replays, which start from the scores a recording
// says were waiting.
class MemoryScoreOutbox : public ScoreOutbox {
  public:
    explicit MemoryScoreOutbox(std::vector<WaitingScore> initial = {});
    std::int64_t add(std::string_view statistic, std::int64_t value, std::string_view recording,
                     std::string_view ticket = {}) override;
    void remove(std::int64_t id) override;
    void markQueued(std::int64_t id, std::string_view submission) override;
    std::vector<WaitingScore> waiting() override { return scores_; }

  private:
    std::vector<WaitingScore> scores_;
    std::int64_t nextId_ = 1;
};

// outbox.sqlite in the data folder; each score is on disk when add returns, so a killed game
// still sends it next time.
class SqliteScoreOutbox : public ScoreOutbox {
  public:
    static std::unique_ptr<SqliteScoreOutbox> open(const std::filesystem::path& file, Log& log);
    std::int64_t add(std::string_view statistic, std::int64_t value, std::string_view recording,
                     std::string_view ticket = {}) override;
    void remove(std::int64_t id) override;
    void markQueued(std::int64_t id, std::string_view submission) override;
    std::vector<WaitingScore> waiting() override;

  private:
    SqliteScoreOutbox(SqliteDatabase database, Log& log);

    SqliteDatabase database_;  // first, so it closes after the statements are finalized
    Log& log_;
    SqliteStatement insert_;
    SqliteStatement lastId_;
    SqliteStatement delete_;
    SqliteStatement markQueued_;
    SqliteStatement selectAll_;
};

inline constexpr std::string_view kOutboxFileName = "outbox.sqlite";
// The game's own leaderboard, when no leaderboard service is set.
inline constexpr std::string_view kLeaderboardFileName = "leaderboard.sqlite";

}  // namespace qv
