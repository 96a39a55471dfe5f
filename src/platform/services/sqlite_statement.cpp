/*
 * Owns one prepared SQLite statement and finalizes it exactly once, since a move leaves null
 * behind. Callers bind parameters, step, read columns while the result is Row, then reset before
 * the next use. With a null handle, binds do nothing, steps fail and columns read as null, 0 or
 * empty.
 */
#include "platform/services/sqlite_statement.hpp"

#include <sqlite3.h>

#include <utility>

namespace qv {

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

void SqliteStatement::bind(int index, std::int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the caller's text must stay
// alive and unchanged until reset() or a new bind replaces it.
void SqliteStatement::bind(int index, std::string_view text) {
    // A null pointer would bind NULL rather than an empty text.
    static const char empty = '\0';
    if (statement_) {
        sqlite3_bind_text64(statement_, index, text.empty() ? &empty : text.data(), text.size(),
                            SQLITE_STATIC, SQLITE_UTF8);
    }
}

StepResult SqliteStatement::step() {
    if (!statement_) return StepResult::Failed;
    switch (sqlite3_step(statement_)) {
        case SQLITE_ROW:
            return StepResult::Row;
        case SQLITE_DONE:
            return StepResult::Done;
        default:
            return StepResult::Failed;
    }
}

// sqlite3_reset alone keeps the bindings; clearing them also drops pointers to text the caller may
// free.
void SqliteStatement::reset() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// Keeps the bindings, so the next step() runs the same query again from its first row.
void SqliteStatement::rewind() {
    if (statement_) sqlite3_reset(statement_);
}

bool SqliteStatement::isNull(int column) const {
    return !statement_ || sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t SqliteStatement::integer(int column) const {
    return statement_ ? sqlite3_column_int64(statement_, column) : 0;
}

// The view points into SQLite's memory: copy it before the next step, reset or finalize.
std::string_view SqliteStatement::text(int column) const {
    if (!statement_) return {};
    const unsigned char* data = sqlite3_column_text(statement_, column);
    if (!data) return {};
    return {reinterpret_cast<const char*>(data),
            std::size_t(sqlite3_column_bytes(statement_, column))};
}

std::string_view SqliteStatement::errorMessage() const {
    if (!statement_) return "the database is not open";
    return sqlite3_errmsg(sqlite3_db_handle(statement_));
}

}  // namespace qv
