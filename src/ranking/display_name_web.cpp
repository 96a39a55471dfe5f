// The display-name rule in a page, which has no ICU: the browser's own Unicode functions stand
// in for it (Intl.Segmenter for user-perceived characters, String.prototype.normalize for
// normal form C, the regular expressions' Unicode properties for what a character is, a
// TextDecoder that refuses ill-formed UTF-8). The rule around them is the desktop's.
#include <emscripten.h>

#include <cstdlib>

#include "ranking/display_name.hpp"
#include "ranking/display_name_ascii.hpp"

namespace qv::ranking {

namespace {

// What a JavaScript function hands back on the heap, `size` bytes (a name may hold a NUL),
// as a string; the heap's copy is freed.
std::string taken(char* text, int size) {
    std::string out(text, std::size_t(size));
    std::free(text);
    return out;
}

}  // namespace

// clang-format off
// The text of `size` bytes at `at`, or null when they are not UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); `fatal: false` puts U+FFFD for each ill-formed part.
EM_JS(void, qv_names_setup, (), {
    if (Module.qvNames) return;
    // A byte order mark at the start is part of the text here, as it is to ICU.
    const strict = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
    const lenient = new TextDecoder('utf-8', { ignoreBOM: true });
    const bytes = (at, size) => HEAPU8.slice(at, at + size);
    // A backslash does not survive the way this text reaches the page: the Unicode property
    // classes are put together from one.
    const p = (name) => String.fromCharCode(92) + 'p{' + name + '}';
    const space = new RegExp('^' + p('White_Space') + '+|' + p('White_Space') + '+$', 'gu');
    Module.qvNames = {
        text: (at, size) => { try { return strict.decode(bytes(at, size)); } catch (e) { return null; } },
        lenient: (at, size) => lenient.decode(bytes(at, size)),
        // ICU's u_isUWhiteSpace is White_Space; String.prototype.trim would also take U+FEFF.
        trimmed: (s) => s.replace(space, ''),
        clusters: new Intl.Segmenter('und', { granularity: 'grapheme' }),
        control: new RegExp(p('Cc'), 'u'),
        bidiControl: new RegExp(p('Bidi_Control'), 'u'),
        invisible: new RegExp('[' + p('White_Space') + p('Default_Ignorable_Code_Point') + ']', 'u'),
        byteOrderMark: String.fromCharCode(0xFEFF),
        refused: new RegExp('[' + p('Cc') + p('Bidi_Control') + String.fromCharCode(0xFEFF, 0xFFFD) + ']', 'gu'),
        // The text's UTF-8 on the heap; its length in bytes goes to `sizeAt`.
        onHeap: (s, sizeAt) => {
            const size = lengthBytesUTF8(s);
            const at = _malloc(size + 1);
            stringToUTF8(s, at, size + 1);
            HEAP32[sizeAt >> 2] = size;
            return at;
        },
    };
});

EM_JS(int, qv_names_valid, (const char* at, int size), {
    return Module.qvNames.text(at, size) === null ? 0 : 1;
});

// Normal form C without white space around it.
EM_JS(char*, qv_names_normalized, (const char* at, int size, int* sizeAt), {
    const n = Module.qvNames;
    return n.onHeap(n.trimmed(n.text(at, size).normalize('NFC')), sizeAt);
});

// 0 for a name whose characters are all good, 1 a control character (C0, DEL, C1), 2 a
// bidirectional control, 3 a byte order mark, 4 only characters that show nothing (white
// space and the default-ignorable ones: zero-width space, joiners, variation selectors).
EM_JS(int, qv_names_character_problem, (const char* at, int size), {
    const n = Module.qvNames;
    const s = n.text(at, size);
    let visible = false;
    for (const c of s) {
        if (n.control.test(c)) return 1;
        if (n.bidiControl.test(c)) return 2;
        if (c === n.byteOrderMark) return 3;
        visible = visible || !n.invisible.test(c);
    }
    return s.length > 0 && !visible ? 4 : 0;
});

// How many bytes the first `limit` user-perceived characters take (all of it when it has no
// more), and in `count` how many it has, up to limit + 1.
EM_JS(int, qv_names_cluster_end, (const char* at, int size, int limit, int* count), {
    let n = 0, end = 0;
    for (const cluster of Module.qvNames.clusters.segment(Module.qvNames.text(at, size))) {
        if (++n > limit) break;
        end += lengthBytesUTF8(cluster.segment);
    }
    HEAP32[count >> 2] = n;
    return end;
});

EM_JS(char*, qv_names_trimmed, (const char* at, int size, int* sizeAt), {
    const n = Module.qvNames;
    return n.onHeap(n.trimmed(n.text(at, size)), sizeAt);
});

// A stored name with what the rules refuse left out (ill-formed bytes too), in normal form C
// and without white space around it.
EM_JS(char*, qv_names_cleaned, (const char* at, int size, int* sizeAt), {
    const n = Module.qvNames;
    const kept = n.lenient(at, size).replace(n.refused, '');
    return n.onHeap(n.trimmed(kept.normalize('NFC')), sizeAt);
});
// clang-format on

namespace {

bool validUtf8(std::string_view s) {
    qv_names_setup();
    return qv_names_valid(s.data(), int(s.size())) != 0;
}

std::size_t clusterEnd(std::string_view s, std::size_t limit, std::size_t& count) {
    int n = 0;
    int end = qv_names_cluster_end(s.data(), int(s.size()), int(limit), &n);
    count = std::size_t(n);
    return std::size_t(end);
}

std::string trimmed(std::string_view s) {
    int size = 0;
    char* text = qv_names_trimmed(s.data(), int(s.size()), &size);
    return taken(text, size);
}

}  // namespace

std::string normalizedDisplayName(std::string_view typed) {
    if (names::plainAscii(typed) || !validUtf8(typed)) return std::string(typed);
    int size = 0;
    char* text = qv_names_normalized(typed.data(), int(typed.size()), &size);
    return taken(text, size);
}

std::optional<std::string> displayNameProblem(std::string_view name) {
    if (names::plainAscii(name)) {
        if (name.size() > kMaxDisplayNameCharacters) return names::tooLong();
        if (names::looksLikePlayerId(name)) return "is shaped like a player id";
        return std::nullopt;
    }
    if (!validUtf8(name)) return "is not valid UTF-8";
    switch (qv_names_character_problem(name.data(), int(name.size()))) {
        case 1:
            return "holds a control character";
        case 2:
            return "holds a bidirectional control character";
        case 3:
            return "holds a byte order mark";
        case 4:
            return "is made of characters that show nothing";
    }
    std::size_t count = 0;
    clusterEnd(name, kMaxDisplayNameCharacters, count);
    if (count > kMaxDisplayNameCharacters) return names::tooLong();
    // A player id is plain ASCII, judged above.
    return std::nullopt;
}

std::optional<std::string> shownDisplayName(std::string_view stored) {
    // The common case, a name the rules take as it is, costs one check.
    if (!displayNameProblem(stored) &&
        (names::plainAscii(stored) || normalizedDisplayName(stored) == stored)) {
        if (stored.empty()) return std::nullopt;
        return std::string(stored);
    }
    qv_names_setup();
    int size = 0;
    char* cleaned = qv_names_cleaned(stored.data(), int(stored.size()), &size);
    std::string kept = taken(cleaned, size);
    std::size_t count = 0;
    kept.resize(clusterEnd(kept, kMaxDisplayNameCharacters, count));
    kept = trimmed(kept);
    if (kept.empty() || displayNameProblem(kept)) return std::nullopt;
    return kept;
}

std::string firstCharacters(std::string_view text, std::size_t limit) {
    if (!validUtf8(text)) return names::firstCodePoints(text, limit);
    std::size_t count = 0;
    std::size_t end = clusterEnd(text, limit, count);
    if (count <= limit) return std::string(text);
    return std::string(text.substr(0, end));
}

}  // namespace qv::ranking
