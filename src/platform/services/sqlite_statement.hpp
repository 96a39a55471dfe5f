#pragma once
#include <cstdint>
#include <string_view>

struct sqlite3_stmt;

namespace qv {

enum class StepResult { Row, Done, Failed };

// A statement prepared once and run many times. A default-made statement is invalid and every
// step on it fails, so a store whose database never opened degrades to defaults, not crashes.
class SqliteStatement {
  public:
    // Resets the statement when a use of it ends, which also ends its read transaction: a
    // statement left mid-result would pin an old snapshot and hide other processes' writes.
    class ResetOnExit {
      public:
        explicit ResetOnExit(SqliteStatement& statement) : statement_(statement) {}
        ~ResetOnExit() { statement_.reset(); }
        ResetOnExit(const ResetOnExit&) = delete;
        ResetOnExit& operator=(const ResetOnExit&) = delete;

      private:
        SqliteStatement& statement_;
    };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt* statement) : statement_(statement) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool valid() const { return statement_ != nullptr; }
    // Parameters count from 1. Bound text is not copied: it must stay alive until reset().
    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    StepResult step();
    // Ready to run again, with no parameters bound.
    void reset();
    // Ready to run again with the same parameters (a write tried once more elsewhere).
    void rewind();

    // Columns count from 0 and are read after step() gave Row.
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    // Valid until the next step() or reset().
    std::string_view text(int column) const;

    // The connection's message for the last failure.
    std::string_view errorMessage() const;

  private:
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace qv
