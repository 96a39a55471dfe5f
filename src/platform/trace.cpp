/*
 * Builds each trace event as one JSON line in the `Trace`'s fixed buffer and sends it out when the
 * `TraceEvent` is destroyed. The constructor writes the common header, the `field` calls append to
 * it, and the destructor closes the object and passes it to the stream and the listener. All
 * events of a trace share that one buffer, so an event must end before the next one begins. A line
 * that does not fit is dropped whole, so readers never get half an object.
 */
#include "platform/trace.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/number_text.hpp"

namespace qv {

// The file is closed here, while `buffer_` still exists: stdio uses that memory until `fclose`,
// and members are destroyed only after this body. An attached stream is flushed but left open.
Trace::~Trace() {
    flush();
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
    // `setvbuf` has to come before any other operation on the stream.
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

TraceEvent::TraceEvent(Trace* trace, std::string_view name)
    : trace_(trace && trace->active() ? trace : nullptr) {
    if (!trace_) return;
    trace_->length_ = 0;
    trace_->overflow_ = false;
    raw("{\"frame\":");
    // An empty key makes `field` write the bare value, as the key is already in the raw text.
    // Frame 12 thus begins `{"frame":12,"t":`.
    field({}, std::int64_t(trace_->frame_));
    raw(",\"t\":");
    field({}, trace_->seconds_);
    raw(",\"event\":");
    quoted(name);
}

TraceEvent::~TraceEvent() {
    if (!trace_) return;
    raw("}\n");
    // Tested after the closing bytes, since they too may be what does not fit.
    if (trace_->overflow_) return;
    std::string_view line(trace_->line_, trace_->length_);
    if (trace_->out_) {
        std::fwrite(line.data(), 1, line.size(), trace_->out_);
        trace_->written_ = true;
    }
    // The listener gets the line without its newline, as a view into the shared buffer that the
    // next event overwrites.
    if (trace_->listener_)
        trace_->listener_(trace_->listenerContext_, line.substr(0, line.size() - 1));
}

void TraceEvent::raw(std::string_view s) {
    // A piece goes in whole or not at all. Later, shorter pieces may still be copied, but the flag
    // stays set until the next event, so the line is dropped anyway.
    if (trace_->length_ + s.size() > sizeof trace_->line_) {
        trace_->overflow_ = true;
        return;
    }
    std::memcpy(trace_->line_ + trace_->length_, s.data(), s.size());
    trace_->length_ += s.size();
}

namespace {

// How many bytes of `s` from `at` make one well-formed UTF-8 character (1 to 4), or 0 when
// they do not: a stray continuation byte, a sequence cut short, an overlong form, a surrogate
// or a code point past U+10FFFF.
std::size_t utf8Length(std::string_view s, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length;
    // Narrowing the second byte is enough to refuse the bad forms: E0 80 would start an overlong
    // form, ED A0 a surrogate, and F4 90 a code point past U+10FFFF. Leads C0 and C1 could only be
    // overlong and match no branch.
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // Must precede the reads below, which would otherwise run past the end of `s`.
    if (s.size() - at < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

}  // namespace

void TraceEvent::quoted(std::string_view s) {
    raw("\"");
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            char esc[2] = {'\\', c};
            raw({esc, 2});
        } else if (u < 0x20) {
            char esc[7];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            raw(esc);
        } else if (u >= 0x80) {
            // Text from outside (a script's typed text, a name) may be any bytes; a JSON line
            // holds UTF-8 only, so each byte that is not part of a character reads as U+FFFD.
            const std::size_t n = utf8Length(s, i);
            // After a bad byte only that byte is skipped, so good text behind it survives: E2 82
            // followed by "A" gives two replacement characters, then "A".
            raw(n ? s.substr(i, n) : std::string_view("\\ufffd"));
            i += n ? n : 1;
            continue;
        } else {
            raw({&c, 1});
        }
        ++i;
    }
    raw("\"");
}

void TraceEvent::key(std::string_view k) {
    if (k.empty()) return;  // the fixed header writes its own keys
    // The comma needs no first-field test, because the header always stands before it.
    raw(",");
    quoted(k);
    raw(":");
}

TraceEvent& TraceEvent::field(std::string_view k, std::string_view value) {
    // An event of an inactive trace has a null `trace_`, which `key` and `raw` would dereference,
    // so each public method returns first.
    if (!trace_) return *this;
    key(k);
    quoted(value);
    return *this;
}

// Floats have their own overload because widening to double would lengthen the text: 0.1f would
// read 0.10000000149011612.
static void number(TraceEvent&, char* buf, std::size_t size, float v, std::size_t& n) {
    n = writeShortest(buf, size, v);
}
static void number(TraceEvent&, char* buf, std::size_t size, double v, std::size_t& n) {
    n = writeShortest(buf, size, v);
}
static void number(TraceEvent&, char* buf, std::size_t size, std::int64_t v, std::size_t& n) {
    auto r = std::to_chars(buf, buf + size, v);
    // `to_chars` writes no terminator, so the length comes from its end pointer.
    n = std::size_t(r.ptr - buf);
}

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
    // The longest 64-bit value takes 20 characters, sign included.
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
