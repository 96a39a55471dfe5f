#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/log.hpp"
#include "platform/services/sqlite_database.hpp"
#include "platform/services/sqlite_statement.hpp"

namespace qv {

// A game ticket of the leaderboard service kept for later, with when it stops being good.
struct StoredTicket {
    std::string text;
    std::int64_t expiresAt = 0;  // seconds since 1970 UTC
};

// The tickets the leaderboard service handed out and no game has used yet: a game played
// offline still starts from one, and its best can go out when the service is there again.
class TicketStore {
  public:
    virtual ~TicketStore() = default;
    virtual void add(const StoredTicket& ticket) = 0;
    // The good ticket with the most time left at `now`, taken out of the store (a ticket plays
    // one game); none when none is left. Tickets past their time are let go.
    virtual std::optional<StoredTicket> take(std::int64_t now) = 0;
    // Every good ticket at `now`, oldest first.
    virtual std::vector<StoredTicket> stock(std::int64_t now) = 0;
    // Called after each write that reached the file (a browser copies its data folder then).
    void setAfterWrite(void (*after)()) { afterWrite_ = after; }

  protected:
    void wrote() const {
        if (afterWrite_) afterWrite_();
    }

  private:
    void (*afterWrite_)() = nullptr;
};

// For runs without a data folder, and for replays, which start from the stock their recording
// names.
class MemoryTicketStore : public TicketStore {
  public:
    explicit MemoryTicketStore(std::vector<StoredTicket> initial = {})
        : tickets_(std::move(initial)) {}
    void add(const StoredTicket& ticket) override;
    std::optional<StoredTicket> take(std::int64_t now) override;
    std::vector<StoredTicket> stock(std::int64_t now) override;

  private:
    std::vector<StoredTicket> tickets_;
};

// tickets.sqlite in the data folder: a ticket is on disk when add returns, and gone from it
// when take returns, so a killed game never plays two games from one ticket.
class SqliteTicketStore : public TicketStore {
  public:
    static std::unique_ptr<SqliteTicketStore> open(const std::filesystem::path& file, Log& log);
    void add(const StoredTicket& ticket) override;
    std::optional<StoredTicket> take(std::int64_t now) override;
    std::vector<StoredTicket> stock(std::int64_t now) override;

  private:
    SqliteTicketStore(SqliteDatabase database, Log& log);
    void forgetExpired(std::int64_t now);

    SqliteDatabase database_;  // first, so it closes after the statements are finalized
    Log& log_;
    SqliteStatement insert_;
    SqliteStatement expire_;
    SqliteStatement newest_;
    SqliteStatement delete_;
    SqliteStatement selectAll_;
};

inline constexpr std::string_view kTicketsFileName = "tickets.sqlite";

}  // namespace qv
