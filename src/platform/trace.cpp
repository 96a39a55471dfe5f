/*
 * Builds one JSON line at a time in the Trace's fixed line buffer and hands it to the stream, the
 * listener or both when the event is destroyed. The TraceEvent constructor resets that buffer and
 * writes the header, field calls append to it, and the destructor closes the object. Buffer and
 * overflow flag belong to the Trace, so one event must end before the next on the same Trace
 * begins.
 */
#include "platform/trace.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/number_text.hpp"

namespace qv {

Trace::~Trace() {
    flush();
    // Closed in the body, while buffer_ still exists: the stream uses that memory until fclose. An
    // attached stream is only flushed.
    if (ownsFile_ && out_) std::fclose(out_);
}

bool Trace::open(const std::filesystem::path& file) {
    if (file == "-") {
        attach(stdout);
        return true;
    }
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f) return false;
    // Each trace file has its own buffer (a scene dump can be open beside the run's trace).
    buffer_ = std::make_unique<char[]>(bufferSize);
    std::setvbuf(f, buffer_.get(), _IOFBF, bufferSize);
    out_ = f;
    ownsFile_ = true;
    return true;
}

void Trace::attach(std::FILE* stream) {
    out_ = stream;
    ownsFile_ = false;
}

void Trace::flush() {
    if (out_) std::fflush(out_);
}

// With neither stream nor listener trace_ becomes null, and every later call on the event returns
// at once.
TraceEvent::TraceEvent(Trace* trace, std::string_view name)
    : trace_(trace && trace->active() ? trace : nullptr) {
    if (!trace_) return;
    trace_->length_ = 0;
    trace_->overflow_ = false;
    raw("{\"frame\":");
    // An empty key makes field write the bare value, so frame 3 begins the line as {"frame":3,"t":
    field({}, std::int64_t(trace_->frame_));
    raw(",\"t\":");
    field({}, trace_->seconds_);
    raw(",\"event\":");
    quoted(name);
}

TraceEvent::~TraceEvent() {
    if (!trace_) return;
    raw("}\n");
    // A line that did not fit is dropped whole, so readers never meet cut-off JSON.
    if (trace_->overflow_) return;
    std::string_view line(trace_->line_, trace_->length_);
    if (trace_->out_) {
        std::fwrite(line.data(), 1, line.size(), trace_->out_);
        trace_->written_ = true;
    }
    if (trace_->listener_)
        trace_->listener_(trace_->listenerContext_, line.substr(0, line.size() - 1));
}

void TraceEvent::raw(std::string_view s) {
    // With 2040 of the 2048 bytes used, 8 more still fit and 9 set the flag. It stays set until
    // the next event starts.
    if (trace_->length_ + s.size() > sizeof trace_->line_) {
        trace_->overflow_ = true;
        return;
    }
    std::memcpy(trace_->line_ + trace_->length_, s.data(), s.size());
    trace_->length_ += s.size();
}

void TraceEvent::quoted(std::string_view s) {
    raw("\"");
    for (char c : s) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not negative where char is signed, and
        // pass through unescaped.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            char esc[2] = {'\\', c};
            raw({esc, 2});
        } else if (u < 0x20) {
            char esc[7];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            raw(esc);
        } else {
            raw({&c, 1});
        }
    }
    raw("\"");
}

void TraceEvent::key(std::string_view k) {
    if (k.empty()) return;  // the fixed header writes its own keys
    raw(",");
    quoted(k);
    raw(":");
}

TraceEvent& TraceEvent::field(std::string_view k, std::string_view value) {
    if (!trace_) return *this;
    key(k);
    quoted(value);
    return *this;
}

static void number(TraceEvent&, char* buf, std::size_t size, float v, std::size_t& n) {
    n = writeShortest(buf, size, v);
}
static void number(TraceEvent&, char* buf, std::size_t size, double v, std::size_t& n) {
    n = writeShortest(buf, size, v);
}
static void number(TraceEvent&, char* buf, std::size_t size, std::int64_t v, std::size_t& n) {
    auto r = std::to_chars(buf, buf + size, v);
    n = std::size_t(r.ptr - buf);
}

// Kept apart from the double overload: widened first, 0.1f would need many more digits to read
// back.
TraceEvent& TraceEvent::field(std::string_view k, float value) {
    if (!trace_) return *this;
    key(k);
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) {
        raw("null");
        return *this;
    }
    char buf[32];
    std::size_t n;
    number(*this, buf, sizeof buf, value, n);
    raw({buf, n});
    return *this;
}

TraceEvent& TraceEvent::field(std::string_view k, double value) {
    if (!trace_) return *this;
    key(k);
    if (!std::isfinite(value)) {
        raw("null");
        return *this;
    }
    char buf[40];
    std::size_t n;
    number(*this, buf, sizeof buf, value, n);
    raw({buf, n});
    return *this;
}

TraceEvent& TraceEvent::field(std::string_view k, std::int64_t value) {
    if (!trace_) return *this;
    key(k);
    // The longest 64-bit value takes 20 characters with its sign, so to_chars always has room.
    char buf[24];
    std::size_t n;
    number(*this, buf, sizeof buf, value, n);
    raw({buf, n});
    return *this;
}

TraceEvent& TraceEvent::field(std::string_view k, bool value) {
    if (!trace_) return *this;
    key(k);
    raw(value ? "true" : "false");
    return *this;
}

TraceEvent& TraceEvent::null(std::string_view k) {
    if (!trace_) return *this;
    key(k);
    raw("null");
    return *this;
}

}  // namespace qv
