/*
 * Writes floating-point values as the shortest decimal text that reads back as the same value, and
 * parses plain decimal text. fmt chooses the digits, shortestDecimal splits them into a Decimal,
 * and the two length functions predict which notation is shorter before anything is written.
 * Output goes through Writer, so a buffer that is too small gives a length of 0.
 */
#include "platform/number_text.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace qv {
namespace {

// A finite value as sign, significant digits d1 d2 ... dn (no trailing zeros) and the
// exponent X of d1.d2...dn x 10^X.
struct Decimal {
    bool negative = false;
    char digits[40] = {};
    int count = 0;
    int exponent = 0;
};

// Works on fmt's text in either notation. For "0.00125" the point comes after 1 digit, 3 leading
// zeros are skipped and 125 is kept, so the exponent is 0 + 1 - 3 - 1 = -3, meaning 1.25 x 10^-3.
template <class T>
Decimal shortestDecimal(T value) {
    char text[64];
    auto end = fmt::format_to_n(text, sizeof text - 1, "{}", value).out;
    *end = '\0';
    Decimal d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    int pointAt = -1, read = 0, leadingZeros = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p == '.') {
            pointAt = read;
            continue;
        }
        if (d.count == 0 && *p == '0') {
            ++leadingZeros;
        } else if (d.count < int(sizeof d.digits)) {
            d.digits[d.count++] = *p;
        }
        ++read;
    }
    // Without a point it sits after the last digit: "1200" gives 4, so digits 12 and exponent 3.
    if (pointAt < 0) pointAt = read;
    int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    // Zero has no significant digits, so it gets one by hand. The sign is kept, and -0.0 is
    // written as "-0".
    if (d.count == 0) {
        d.digits[0] = '0';
        d.count = 1;
        d.exponent = 0;
        return d;
    }
    d.exponent = exponent + pointAt - leadingZeros - 1;
    return d;
}

// Past the last integer a type holds exactly, std::to_chars writes an integer-valued number
// in fixed notation with its exact digits rather than the shortest ones padded with zeros.
template <class T>
bool exactIntegerDigits(const Decimal& d, T value) {
    // These are 2^24 for float and 2^53 for double. The float 134217728 has the shortest digits
    // 13421773, which padding would turn into 134217730; here it counts as needing its exact
    // digits.
    constexpr double limit = sizeof(T) == 4 ? 16777216.0 : 9007199254740992.0;
    return d.exponent >= d.count - 1 && std::fabs(double(value)) >= limit;
}

// Counts characters past the end of the buffer without storing them, so done() can tell a full fit
// from an overflow. It adds no terminator.
class Writer {
  public:
    Writer(char* out, std::size_t size) : out_(out), size_(size) {}
    void put(char c) {
        if (n_ < size_) out_[n_] = c;
        ++n_;
    }
    void put(const char* s, std::size_t len) {
        for (std::size_t i = 0; i < len; ++i) put(s[i]);
    }
    std::size_t done() const { return n_ <= size_ ? n_ : 0; }

  private:
    char* out_;
    std::size_t size_;
    std::size_t n_ = 0;
};

// Must match what writeFixed puts out, character for character, or shortest picks the wrong
// notation: 0.00125 is 2 + 2 + 3 = 7, 1200 is 3 + 1 = 4 and 12.5 is 3 + 1 = 4.
template <class T>
std::size_t fixedLength(const Decimal& d, T value) {
    std::size_t sign = d.negative ? 1 : 0;
    if (exactIntegerDigits(d, value)) return fmt::formatted_size("{:.0f}", value);
    if (d.exponent < 0) return sign + 2 + std::size_t(-d.exponent - 1) + std::size_t(d.count);
    if (d.count <= d.exponent + 1) return sign + std::size_t(d.exponent + 1);
    return sign + std::size_t(d.count) + 1;
}

// The exponent takes a letter, a sign and at least two digits: 1.25e-03 is 3 + 1 + 2 + 2 = 8.
std::size_t scientificLength(const Decimal& d) {
    int e = std::abs(d.exponent);
    std::size_t expDigits = e >= 100 ? 3 : 2;
    return (d.negative ? 1 : 0) + std::size_t(d.count) + (d.count > 1 ? 1 : 0) + 2 + expDigits;
}

template <class T>
void writeFixed(Writer& w, const Decimal& d, T value) {
    if (exactIntegerDigits(d, value)) {
        // Room for the largest double, which has 309 digits, and a sign.
        char text[400];
        auto end = fmt::format_to_n(text, sizeof text, "{:.0f}", value).out;
        w.put(text, std::size_t(end - text));
        return;
    }
    if (d.negative) w.put('-');
    if (d.exponent < 0) {
        w.put('0');
        w.put('.');
        for (int i = 0; i < -d.exponent - 1; ++i) w.put('0');
        w.put(d.digits, std::size_t(d.count));
        return;
    }
    int whole = d.exponent + 1;
    for (int i = 0; i < whole; ++i) w.put(i < d.count ? d.digits[i] : '0');
    if (d.count > whole) {
        w.put('.');
        w.put(d.digits + whole, std::size_t(d.count - whole));
    }
}

void writeScientific(Writer& w, const Decimal& d) {
    if (d.negative) w.put('-');
    w.put(d.digits[0]);
    if (d.count > 1) {
        w.put('.');
        w.put(d.digits + 1, std::size_t(d.count - 1));
    }
    w.put('e');
    w.put(d.exponent < 0 ? '-' : '+');
    int e = std::abs(d.exponent);
    if (e >= 100) w.put(char('0' + e / 100));
    w.put(char('0' + e / 10 % 10));
    w.put(char('0' + e % 10));
}

template <class T>
std::size_t special(Writer& w, T value) {
    // A NaN compares false with everything, so its sign has to come from signbit.
    if (std::isnan(value)) {
        w.put(std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
    } else {
        w.put(value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
    }
    return w.done();
}

template <class T>
std::size_t shortest(char* out, std::size_t size, T value) {
    Writer w(out, size);
    if (!std::isfinite(value)) return special(w, value);
    Decimal d = shortestDecimal(value);
    // A tie goes to fixed notation: 10000 and 1e+04 both take 5 characters, so "10000" is written,
    // while 100000 becomes "1e+05".
    if (scientificLength(d) < fixedLength(d, value))
        writeScientific(w, d);
    else
        writeFixed(w, d, value);
    return w.done();
}

}  // namespace

// Float has its own overload because widening changes the digits: 0.1f as a double would print as
// 0.10000000149011612.
std::size_t writeShortest(char* out, std::size_t size, float value) {
    return shortest(out, size, value);
}

std::size_t writeShortest(char* out, std::size_t size, double value) {
    return shortest(out, size, value);
}

std::size_t writeShortestFixed(char* out, std::size_t size, float value) {
    Writer w(out, size);
    if (!std::isfinite(value)) return special(w, value);
    writeFixed(w, shortestDecimal(value), value);
    return w.done();
}

// The character filter keeps out forms strtod would accept, such as leading blanks, hexadecimal,
// "inf" and "nan". The length limit keeps the copy and its terminator inside `buf`.
std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 64 || text[0] == '+') return std::nullopt;
    for (char c : text) {
        bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
        if (!allowed) return std::nullopt;
    }
    // strtod reads the C locale's decimal point, which the game never changes.
    char buf[72];
    std::memcpy(buf, text.data(), text.size());
    buf[text.size()] = '\0';
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    // Text that is only partly a number, such as "1-2", stops strtod early and is refused, as is
    // "1e999", which overflows to infinity.
    if (end != buf + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace qv
