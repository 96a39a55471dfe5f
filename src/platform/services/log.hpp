#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error": the word that stands in front of a log line.
const char* logLevelName(LogLevel level);

// Where the game reports what went wrong (or right) without stopping a frame.
class Log {
  public:
    virtual ~Log() = default;
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    virtual void write(LogLevel level, std::string_view text) = 0;
};

// Lines such as "quorvane: error: text" on stderr. The listener sees every line, quiet or not,
// so the game's trace keeps them even when the terminal is kept clean.
class StderrLog : public Log {
  public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    void setListener(Listener listener) { listener_ = std::move(listener); }
    void setQuiet(bool quiet) { quiet_ = quiet; }
    bool quiet() const { return quiet_; }
    void write(LogLevel level, std::string_view text) override;

  private:
    Listener listener_;
    bool quiet_ = false;
};

// Keeps every line, for tests that check what was reported.
class MemoryLog : public Log {
  public:
    std::vector<std::pair<LogLevel, std::string>> lines;

    void write(LogLevel level, std::string_view text) override;
    // How many lines were written at this level.
    std::size_t count(LogLevel level) const;
};

}  // namespace qv
