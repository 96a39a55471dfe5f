#include "platform/services/sqlite_database.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <utility>

#include "platform/services/file_quarantine.hpp"
#include "platform/services/utc_time.hpp"

namespace qv {
namespace {

// Long enough for another game process to finish a write, short enough not to feel hung.
constexpr int kBusyTimeoutMs = 5000;

struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close_v2(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

enum class Problem { None, Damaged, Unusable };

struct Attempt {
    Connection connection;
    Problem problem = Problem::None;
    std::string reason;
    bool fromLaterVersion = false;  // used as it is: its table has the columns this one reads
    bool readOnly = false;          // the file is there but this process may not write it
    bool diskTrouble = false;       // the file is there but its disk fails it (see isDiskTrouble)
};

// Only these say the bytes themselves are bad; busy, locked, permission or I/O errors say
// nothing about the data, and a file is never moved aside for them.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Where the file itself stops taking writes: a full disk, an I/O error, a file or folder made
// read-only or taken away while the game runs. Busy or locked files and bad data are not.
bool isDiskTrouble(int code) {
    switch (code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return true;
        default:
            return false;
    }
}

Attempt failed(Connection connection, int code, std::string_view doing) {
    std::string reason(doing);
    reason += ": ";
    reason += connection ? sqlite3_errmsg(connection.get()) : sqlite3_errstr(code);
    Attempt attempt{std::move(connection), isDamage(code) ? Problem::Damaged : Problem::Unusable,
                    std::move(reason)};
    attempt.diskTrouble = isDiskTrouble(code);
    return attempt;
}

struct TextResult {
    int code = SQLITE_OK;
    std::string text;
};

// The first column of the first row, as for a PRAGMA that answers with one value.
TextResult queryText(sqlite3* connection, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    TextResult result;
    result.code = sqlite3_prepare_v2(connection, sql, -1, &raw, nullptr);
    if (result.code != SQLITE_OK) return result;
    const int step = sqlite3_step(raw);
    if (step == SQLITE_ROW) {
        if (const unsigned char* text = sqlite3_column_text(raw, 0)) {
            result.text = reinterpret_cast<const char*>(text);
        }
        result.code = SQLITE_OK;
    } else {
        result.code = step == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(connection);
    }
    sqlite3_finalize(raw);
    return result;
}

enum class Shape { Missing, Matches, Differs };

// SQLite keeps a declared type as written, so "integer" and "INTEGER" are the same column.
bool sameType(std::string_view expected, std::string_view declared) {
    if (expected.size() != declared.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::toupper((unsigned char)expected[i]) != std::toupper((unsigned char)declared[i]))
            return false;
    }
    return true;
}

Shape tableShape(sqlite3* connection, const SqliteSchema& schema, int& code) {
    const std::string sql = "PRAGMA table_info(\"" + std::string(schema.table) + "\")";
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(connection, sql.c_str(), -1, &raw, nullptr);
    if (code != SQLITE_OK) return Shape::Differs;
    std::size_t seen = 0;
    bool same = true;
    int step;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 2));
        if (seen >= schema.columns.size() || !name || !type || schema.columns[seen].name != name ||
            !sameType(schema.columns[seen].type, type)) {
            same = false;
        }
        ++seen;
    }
    code = step == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(connection);
    sqlite3_finalize(raw);
    if (seen == 0) return Shape::Missing;
    return same && seen == schema.columns.size() ? Shape::Matches : Shape::Differs;
}

// Makes the table, or checks the one that is there, in one IMMEDIATE transaction so two game
// processes starting at once do not both try to create it.
Attempt prepareSchema(Connection connection, const SqliteSchema& schema) {
    sqlite3* db = connection.get();
    int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(std::move(connection), code, "starting a transaction");

    auto abandon = [&](Problem problem, std::string reason) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return Attempt{std::move(connection), problem, std::move(reason)};
    };
    auto abandonOnError = [&](int errorCode, std::string_view doing) {
        // The message is taken before the rollback replaces it.
        Attempt attempt = abandon(isDamage(errorCode) ? Problem::Damaged : Problem::Unusable,
                                  std::string(doing) + ": " + sqlite3_errmsg(db));
        attempt.diskTrouble = isDiskTrouble(errorCode);
        return attempt;
    };

    const TextResult version = queryText(db, "PRAGMA user_version");
    if (version.code != SQLITE_OK) return abandonOnError(version.code, "reading the version");
    const int fileVersion = std::atoi(version.text.c_str());
    const bool fromLaterVersion = fileVersion > schema.version;

    // A table of an earlier version is brought up to this one first (a file made before
    // versions were counted reads 0: it is version 1).
    Shape shape = tableShape(db, schema, code);
    if (shape == Shape::Differs && code == SQLITE_OK && !fromLaterVersion) {
        for (int v = std::max(fileVersion, 1); v < schema.version; ++v) {
            if (std::size_t(v - 1) >= schema.upgrades.size()) break;
            const std::string step(schema.upgrades[std::size_t(v - 1)]);
            code = sqlite3_exec(db, step.c_str(), nullptr, nullptr, nullptr);
            if (code != SQLITE_OK) return abandonOnError(code, "upgrading the table");
        }
        shape = tableShape(db, schema, code);
    }
    switch (shape) {
        case Shape::Matches:
            break;
        case Shape::Missing:
            if (code != SQLITE_OK) return abandonOnError(code, "reading the table");
            if (fromLaterVersion) {
                return abandon(Problem::Unusable, "it was written by a later version of the game");
            }
            code =
                sqlite3_exec(db, std::string(schema.createSql).c_str(), nullptr, nullptr, nullptr);
            if (code != SQLITE_OK) return abandonOnError(code, "creating the table");
            break;
        case Shape::Differs:
            if (code != SQLITE_OK) return abandonOnError(code, "reading the table");
            if (fromLaterVersion) {
                return abandon(Problem::Unusable, "it was written by a later version of the game");
            }
            return abandon(Problem::Damaged, "its table \"" + std::string(schema.table) +
                                                 "\" does not have the expected columns");
    }

    // Older versions would be migrated here, each step in this same transaction.
    if (fileVersion < schema.version) {
        const std::string sql = "PRAGMA user_version = " + std::to_string(schema.version);
        code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return abandonOnError(code, "writing the version");
    }
    code = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return abandonOnError(code, "committing the table");
    return {std::move(connection), Problem::None, {}, fromLaterVersion};
}

// Every SQLite file that is not empty starts with these 16 bytes. Checking them before SQLite
// sees the file matters: SQLite would replay (and so delete) a -journal or -wal lying beside a
// garbage file before it noticed the garbage, and those companions are moved aside with it.
bool startsLikeSqlite(const char* name) {
    static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return true;  // missing, or unreadable: SQLite itself will tell which
    char header[sizeof kMagic];
    const std::size_t read = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    return read == 0 || (read == sizeof header && std::memcmp(header, kMagic, read) == 0);
}

Attempt tryOpen(const char* name, const SqliteSchema& schema) {
    if (!startsLikeSqlite(name)) {
        return {nullptr, Problem::Damaged, "it does not start like an SQLite file"};
    }
    sqlite3* raw = nullptr;
    int code = sqlite3_open_v2(name, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection connection(raw);
    if (code != SQLITE_OK) return failed(std::move(connection), code, "opening");
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        return {std::move(connection), Problem::Unusable, "it can only be read", false, true};
    }

    // SQLite reads a file lazily, so this is where damage past the header shows.
    const TextResult check = queryText(raw, "PRAGMA quick_check");
    if (check.code != SQLITE_OK) return failed(std::move(connection), check.code, "checking");
    if (check.text != "ok") {
        return {std::move(connection), Problem::Damaged, "its check says: " + check.text};
    }

    code = sqlite3_exec(raw, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return failed(std::move(connection), code, "choosing the sync mode");
    Attempt attempt = prepareSchema(std::move(connection), schema);
    if (attempt.problem != Problem::None) return attempt;

        // Only now that the file is known to be ours may it change. WAL with synchronous=FULL
        // syncs the log on every commit, so a write that returned survives a kill or a power cut,
        // and a reader in another process never blocks a writer. Where WAL cannot be had (no
        // shared memory on the file system) the rollback journal stays, which still keeps every
        // returned write through a kill.
#ifndef __EMSCRIPTEN__
    queryText(raw, "PRAGMA journal_mode = WAL");
#endif
    // In a browser the rollback journal stays: the page copies whole files to IndexedDB, and
    // with it every commit is in the database file itself, not in a log beside it.
    return attempt;
}

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity identify(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    return {true, info.st_dev, info.st_ino};
}

// The path as SQLite reads it in a "file:" address: the bytes that would start its query or
// fragment, and the escape itself, percent-encoded.
std::string uriPath(const std::filesystem::path& file) {
    std::string out;
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string quoted(const std::filesystem::path& file) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string.
    std::string text(1, '"');
    text += file.string();
    text += '"';
    return text;
}

}  // namespace

SqliteDatabase::SqliteDatabase(sqlite3* connection, bool inMemory)
    : connection_(connection), inMemory_(inMemory) {
    begin_ = prepare("BEGIN IMMEDIATE");
    commit_ = prepare("COMMIT");
    rollback_ = prepare("ROLLBACK");
}

SqliteDatabase::~SqliteDatabase() {
    close();
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      inMemory_(other.inMemory_),
      log_(other.log_),
      what_(std::move(other.what_)),
      purpose_(std::move(other.purpose_)),
      lastCode_(other.lastCode_),
      begin_(std::move(other.begin_)),
      commit_(std::move(other.commit_)),
      rollback_(std::move(other.rollback_)),
      lastError_(std::move(other.lastError_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
    if (this != &other) {
        close();
        connection_ = std::exchange(other.connection_, nullptr);
        inMemory_ = other.inMemory_;
        log_ = other.log_;
        what_ = std::move(other.what_);
        purpose_ = std::move(other.purpose_);
        lastCode_ = other.lastCode_;
        begin_ = std::move(other.begin_);
        commit_ = std::move(other.commit_);
        rollback_ = std::move(other.rollback_);
        lastError_ = std::move(other.lastError_);
    }
    return *this;
}

void SqliteDatabase::close() {
    begin_ = SqliteStatement();
    commit_ = SqliteStatement();
    rollback_ = SqliteStatement();
    // close_v2 waits for statements the store still holds; they finalize right after.
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
}

SqliteDatabase SqliteDatabase::open(const std::filesystem::path& file, const SqliteSchema& schema,
                                    Log& log) {
    const std::string what = "the " + std::string(schema.purpose) + " file " + quoted(file);
    const std::string inMemoryNote =
        "; keeping " + std::string(schema.purpose) + " in memory for this session";
    auto onFile = [&](sqlite3* connection) {
        SqliteDatabase database(connection, false);
        database.log_ = &log;
        database.what_ = what;
        database.purpose_ = schema.purpose;
        return database;
    };
    auto inMemory = [&](const std::string& line) {
        log.error(line + inMemoryNote);
        Attempt attempt = tryOpen(":memory:", schema);
        if (attempt.problem != Problem::None) return SqliteDatabase();
        return SqliteDatabase(attempt.connection.release(), true);
    };

    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        return inMemory("cannot make the folder " + quoted(file.parent_path()) + " for " + what +
                        " (" + ec.message() + ")");
    }

    // Two tries: if another game process moved a damaged file aside and made a new one while
    // this one looked at it, the second try opens that new file instead of moving it too.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FileIdentity before = identify(file);
        Attempt first = tryOpen(file.c_str(), schema);
        if (first.problem == Problem::None) {
            if (first.fromLaterVersion)
                log.warning(what +
                            " was written by a later version of the game; using it as it is");
            return onFile(first.connection.release());
        }
        if (first.readOnly) {
            first.connection.reset();
            SqliteDatabase copy = openCopy(file, schema, log);
            log.warning(what + " can only be read: its " + std::string(schema.purpose) +
                        " are loaded, but changes will not be kept");
            return copy;
        }
        if (first.problem == Problem::Unusable && first.diskTrouble && identify(file).exists) {
            // What the file holds is still the player's, though the disk will not take more
            // (it is full): read into memory, as for a folder that can only be read.
            first.connection.reset();
            SqliteDatabase copy = openCopy(file, schema, log);
            log.error("cannot use " + what + " (" + first.reason +
                      "); what it holds is loaded, but changes will not be kept");
            return copy;
        }
        if (first.problem == Problem::Unusable) {
            return inMemory("cannot use " + what + " (" + first.reason + ")");
        }
        first.connection.reset();
        if (identify(file) != before) continue;

        std::string moveError;
        const auto movedTo = moveFileAside(file, unixMillisNow() / 1000, moveError);
        if (!movedTo) {
            return inMemory(what + " is damaged (" + first.reason +
                            ") and cannot be moved aside (" + moveError + ")");
        }
        const std::string moved =
            what + " is damaged (" + first.reason + "); moved it to " + quoted(*movedTo);
        Attempt fresh = tryOpen(file.c_str(), schema);
        if (fresh.problem != Problem::None) {
            return inMemory(moved + " but cannot make a new one (" + fresh.reason + ")");
        }
        log.error(moved + " and started an empty one");
        return onFile(fresh.connection.release());
    }
    return inMemory(what + " keeps changing while it is opened");
}

SqliteDatabase SqliteDatabase::openCopy(const std::filesystem::path& file,
                                        const SqliteSchema& schema, Log& log) {
    const std::string what = "the " + std::string(schema.purpose) + " file " + quoted(file);
    Attempt memory = tryOpen(":memory:", schema);
    if (memory.problem != Problem::None) return SqliteDatabase();
    std::error_code ec;
    std::string reason;
    if (!std::filesystem::exists(file, ec) && !ec)
        return SqliteDatabase(memory.connection.release(), true);
    if (ec) reason = ec.message();  // a folder this process may not even look into

    // The stored values may lie in the write-ahead log beside the file (a game that was killed,
    // one still running, or a copy of the folder), which SQLite reads through the log's index
    // (the -shm file). Each way in turn:
    struct Way {
        const char* query;
        bool indexInMemory;
    };
    const Way ways[] = {
        // Through the index beside the file: there while a game runs or after one was killed,
        // or made now where the folder lets this process.
        {"?mode=ro", false},
        // A log without its index in a folder where none can be made: SQLite builds the index
        // in this process's memory for a connection in exclusive locking mode. No game writes
        // the file meanwhile (a writing game keeps an index beside it), and "unix-none" takes no
        // locks, which a file opened only for reading could not hold.
        {"?mode=ro&vfs=unix-none", true},
        // The file alone, as it is, without anything beside it.
        {"?immutable=1", false},
    };
    const std::string name = "file:" + uriPath(file);
    for (const Way& way : ec ? std::span<const Way>() : std::span<const Way>(ways)) {
        sqlite3* raw = nullptr;
        int code = sqlite3_open_v2((name + way.query).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Connection source(raw);
        if (code == SQLITE_OK && way.indexInMemory)
            code = sqlite3_exec(raw, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_busy_timeout(raw, kBusyTimeoutMs);
            sqlite3_backup* backup =
                sqlite3_backup_init(memory.connection.get(), "main", raw, "main");
            if (backup) {
                code = sqlite3_backup_step(backup, -1);
                sqlite3_backup_finish(backup);
            } else {
                code = sqlite3_errcode(memory.connection.get());
            }
        }
        if (code == SQLITE_DONE || code == SQLITE_OK) {
            // The copy must hold the table this store reads; a damaged or foreign file does not
            // count and the session starts empty instead.
            int shapeCode = SQLITE_OK;
            const TextResult check = queryText(memory.connection.get(), "PRAGMA quick_check");
            if (check.code == SQLITE_OK && check.text == "ok" &&
                tableShape(memory.connection.get(), schema, shapeCode) == Shape::Matches)
                return SqliteDatabase(memory.connection.release(), true);
            reason = "it is damaged or is not the game's";
            break;
        }
        reason = source ? sqlite3_errmsg(source.get()) : sqlite3_errstr(code);
    }
    log.error("cannot read " + what + " (" + reason + "); keeping " + std::string(schema.purpose) +
              " in memory for this session");
    Attempt empty = tryOpen(":memory:", schema);
    if (empty.problem != Problem::None) return SqliteDatabase();
    return SqliteDatabase(empty.connection.release(), true);
}

SqliteStatement SqliteDatabase::prepare(std::string_view sql) {
    if (!connection_) {
        lastError_ = "the database is not open";
        return {};
    }
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(connection_, sql.data(), int(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    if (code != SQLITE_OK) {
        lastError_ = sqlite3_errmsg(connection_);
        sqlite3_finalize(raw);
        return {};
    }
    return SqliteStatement(raw);
}

bool SqliteDatabase::write(SqliteStatement& statement) {
    bool kept = tryWrite(statement);
    // Every later write would fail too, and reads would go on giving what the file held before:
    // the session goes on with a copy in memory, as for a folder that can only be read.
    if (!kept && !inMemory_ && isDiskTrouble(lastCode_) && continueInMemory())
        kept = tryWrite(statement);
    statement.reset();
    return kept;
}

// One transaction; leaves the statement with its parameters, ready to run again.
bool SqliteDatabase::tryWrite(SqliteStatement& statement) {
    auto failed = [&](SqliteStatement& at) {
        lastError_ = at.errorMessage();
        lastCode_ = connection_ ? sqlite3_extended_errcode(connection_) : SQLITE_MISUSE;
        if (&at != &statement) at.reset();
        statement.rewind();
        if (connection_ && sqlite3_get_autocommit(connection_) == 0) {
            rollback_.step();
            rollback_.reset();
        }
        return false;
    };
    if (begin_.step() != StepResult::Done) return failed(begin_);
    begin_.reset();
    if (statement.step() == StepResult::Failed) return failed(statement);
    statement.rewind();
    if (commit_.step() != StepResult::Done) return failed(commit_);
    commit_.reset();
    return true;
}

bool SqliteDatabase::continueInMemory() {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(connection_, "main", &size, 0);
    if (!bytes) return false;
    // The copy is read as a database of its own, which SQLite does not do in WAL mode; bytes 18
    // and 19 of the header name the journal (1: a rollback journal, 2: WAL).
    if (size > 19) bytes[18] = bytes[19] = 1;
    // The connection stays, so do the statements prepared on it; SQLite frees the bytes.
    const int code =
        sqlite3_deserialize(connection_, "main", bytes, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (code != SQLITE_OK) return false;
    inMemory_ = true;
    if (log_)
        log_->error(what_ + " cannot be written (" + lastError_ + "); keeping " + purpose_ +
                    " in memory for this session: changes will not be kept");
    return true;
}

}  // namespace qv
