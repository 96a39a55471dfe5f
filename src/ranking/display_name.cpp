#include "ranking/display_name.hpp"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

#include "ranking/display_name_ascii.hpp"

namespace qv::ranking {

namespace {

using names::looksLikePlayerId;
// Plain ASCII names are judged without ICU (a page shows a hundred of them).
using names::plainAscii;

// ICU's decoder refuses overlong forms, surrogates and values above U+10FFFF.
bool validUtf8(std::string_view s) {
    for (std::int32_t i = 0, n = std::int32_t(s.size()); i < n;) {
        UChar32 c;
        U8_NEXT(s.data(), i, n, c);
        if (c < 0) return false;
    }
    return true;
}

bool isControl(UChar32 c) {
    return u_charType(c) == U_CONTROL_CHAR;
}
bool isBidiControl(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL);
}
constexpr UChar32 kByteOrderMark = 0xFEFF;
// Shows nothing by itself: white space and the default-ignorable characters (zero-width
// space, joiners, word joiner, variation selectors).
bool isInvisible(UChar32 c) {
    return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

icu::UnicodeString nfc(const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return s;
    icu::UnicodeString out = n->normalize(s, status);
    return U_FAILURE(status) ? s : out;
}

icu::UnicodeString trimmed(const icu::UnicodeString& s) {
    int from = 0, to = s.length();
    while (from < to && u_isUWhiteSpace(s.char32At(from))) from = s.moveIndex32(from, 1);
    while (to > from && u_isUWhiteSpace(s.char32At(s.moveIndex32(to, -1))))
        to = s.moveIndex32(to, -1);
    return icu::UnicodeString(s, from, to - from);
}

// Where each of the first `limit` clusters ends (the text's length when it has no more);
// `count` gets how many clusters the text holds, up to limit + 1.
int clusterEnd(const icu::UnicodeString& s, std::size_t limit, std::size_t& count) {
    // Made once a thread: making one costs more than using it on a name.
    thread_local UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> clusters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    count = 0;
    if (U_FAILURE(status) || !clusters) {
        // Without ICU's data, code points stand in for clusters.
        int at = 0;
        while (at < s.length() && count < limit) at = s.moveIndex32(at, 1), ++count;
        if (at < s.length()) ++count;
        return at;
    }
    clusters->setText(s);
    int end = 0;
    for (int next = clusters->next(); next != icu::BreakIterator::DONE; next = clusters->next()) {
        if (++count > limit) return end;
        end = next;
    }
    return end;
}

std::string utf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), std::int32_t(s.size())));
}

}  // namespace

std::string normalizedDisplayName(std::string_view typed) {
    if (plainAscii(typed) || !validUtf8(typed)) return std::string(typed);
    return utf8(trimmed(nfc(fromUtf8(typed))));
}

std::optional<std::string> displayNameProblem(std::string_view name) {
    if (plainAscii(name)) {
        if (name.size() > kMaxDisplayNameCharacters) return names::tooLong();
        if (looksLikePlayerId(name)) return "is shaped like a player id";
        return std::nullopt;
    }
    if (!validUtf8(name)) return "is not valid UTF-8";
    const icu::UnicodeString s = fromUtf8(name);
    bool visible = false;
    for (int i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
        UChar32 c = s.char32At(i);
        if (isControl(c)) return "holds a control character";
        if (isBidiControl(c)) return "holds a bidirectional control character";
        if (c == kByteOrderMark) return "holds a byte order mark";
        visible = visible || !isInvisible(c);
    }
    if (!s.isEmpty() && !visible) return "is made of characters that show nothing";
    std::size_t count = 0;
    clusterEnd(s, kMaxDisplayNameCharacters, count);
    if (count > kMaxDisplayNameCharacters) return names::tooLong();
    // A player id is plain ASCII, judged above.
    return std::nullopt;
}

std::optional<std::string> shownDisplayName(std::string_view stored) {
    // The common case, a name the rules take as it is, costs one check.
    if (plainAscii(stored) && !displayNameProblem(stored)) {
        if (stored.empty()) return std::nullopt;
        return std::string(stored);
    }
    if (!displayNameProblem(stored) && normalizedDisplayName(stored) == stored) {
        if (stored.empty()) return std::nullopt;
        return std::string(stored);
    }
    // Ill-formed bytes become U+FFFD, which the next step leaves out with the rest.
    icu::UnicodeString s = fromUtf8(stored), kept;
    for (int i = 0; i < s.length(); i = s.moveIndex32(i, 1)) {
        UChar32 c = s.char32At(i);
        if (isControl(c) || isBidiControl(c) || c == kByteOrderMark || c == 0xFFFD) continue;
        kept.append(c);
    }
    kept = trimmed(nfc(kept));
    std::size_t count = 0;
    kept.truncate(clusterEnd(kept, kMaxDisplayNameCharacters, count));
    kept = trimmed(kept);
    std::string out = utf8(kept);
    if (out.empty() || displayNameProblem(out)) return std::nullopt;
    return out;
}

std::string firstCharacters(std::string_view text, std::size_t limit) {
    if (!validUtf8(text)) return names::firstCodePoints(text, limit);
    const icu::UnicodeString s = fromUtf8(text);
    std::size_t count = 0;
    int end = clusterEnd(s, limit, count);
    if (count <= limit) return std::string(text);
    return utf8(icu::UnicodeString(s, 0, end));
}

}  // namespace qv::ranking
