#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace qv {

class Trace;

// One JSON object being written into the trace's line buffer; the line is written when the
// event goes out of scope. Numbers use the shortest text that reads back to the same value, so
// the same run gives the same bytes.
class TraceEvent {
  public:
    TraceEvent(Trace* trace, std::string_view name);
    ~TraceEvent();
    TraceEvent(const TraceEvent&) = delete;
    TraceEvent& operator=(const TraceEvent&) = delete;

    TraceEvent& field(std::string_view key, std::string_view value);
    TraceEvent& field(std::string_view key, const char* value) {
        return field(key, std::string_view(value));
    }
    TraceEvent& field(std::string_view key, float value);
    TraceEvent& field(std::string_view key, double value);
    TraceEvent& field(std::string_view key, std::int64_t value);
    TraceEvent& field(std::string_view key, int value) { return field(key, std::int64_t(value)); }
    TraceEvent& field(std::string_view key, bool value);
    TraceEvent& null(std::string_view key);

  private:
    void key(std::string_view k);
    void raw(std::string_view s);
    void quoted(std::string_view s);
    Trace* trace_;
};

// The JSON Lines trace of a run: one object per event with `frame`, `t` and `event`. Writing
// is buffered and allocation-free; without a file every event is dropped at once.
class Trace {
  public:
    Trace() = default;
    ~Trace();
    bool open(const std::filesystem::path& file);
    // Writes to an open stream (standard output for "-").
    void attach(std::FILE* stream);
    bool enabled() const { return out_ != nullptr; }
    void setClock(std::uint64_t frame, double seconds) {
        frame_ = frame;
        seconds_ = seconds;
    }
    std::uint64_t frame() const { return frame_; }
    TraceEvent event(std::string_view name) { return TraceEvent(this, name); }
    void flush();
    // Flushes when something was written since the last call: once a step, so a process that
    // dies leaves every finished step in the file.
    void flushStep() {
        if (written_) {
            written_ = false;
            flush();
        }
    }
    // A copy of every line also goes here (tests read the trace without files).
    void setLineListener(void (*listener)(void*, std::string_view), void* context) {
        listener_ = listener;
        listenerContext_ = context;
    }
    bool active() const { return out_ != nullptr || listener_ != nullptr; }

  private:
    friend class TraceEvent;
    static constexpr std::size_t bufferSize = 1 << 16;
    std::FILE* out_ = nullptr;
    bool ownsFile_ = false;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t frame_ = 0;
    double seconds_ = 0;
    char line_[2048];
    std::size_t length_ = 0;
    bool overflow_ = false;
    bool written_ = false;
    void (*listener_)(void*, std::string_view) = nullptr;
    void* listenerContext_ = nullptr;
};

}  // namespace qv
