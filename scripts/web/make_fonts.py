#!/usr/bin/env python3
"""Makes the page's fonts from Debian's Noto fonts, by src/app/web/script_fonts.json.

- The base font of the first download, cut to its ranges (Latin, Greek, Cyrillic).
- Each language's script faces cut (with HarfBuzz's hb-subset) to the letters its texts use:
  its scene-text catalog (locale/<code>.po), its rows of the song and reminder tables
  (src/localization/*.cpp) and the page's own messages (src/app/web/page_texts.json), with
  ASCII and Latin-1 beside them. These come with that language's first download.
- The whole faces the page fetches when a text on screen needs a letter the others lack.

Writes the files into SITE/fonts (names carry a hash of their bytes, so a changed subset is a
new file to every cache) and SITE/fonts/faces.json (the whole faces and the letters each has),
and prints the table loader.js needs (the base font and each language's subsets, with their
letters) as JSON. Fails when a text of the game has a letter that its language's fonts lack.

Usage: make_fonts.py REPO SITE
"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FONT_DIRS = ["/usr/share/fonts"]
# Letters every subset keeps beside its language's own: names and numbers on the leaderboard
# are often written in them, and the faces' own Latin matches their script's design.
ALWAYS = [(0x20, 0x7E), (0xA0, 0xFF)]


def find_font(name):
    for root_dir in FONT_DIRS:
        for folder, _, files in os.walk(root_dir):
            if name in files:
                return os.path.join(folder, name)
    sys.exit("web: no font file " + name + " (is fonts-noto-core, -extra or -cjk installed?)")


def parse_ranges(text):
    ranges = []
    for part in text.replace(",", " ").split():
        lo, _, hi = part.partition("-")
        ranges.append((int(lo, 16), int(hi or lo, 16)))
    return ranges


def scan(path, index, what):
    """One property of one face of a font file, as fontconfig reads it."""
    out = subprocess.run(["fc-scan", "--format", "%{index}\t%{" + what + "}\n", path],
                         check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        face, _, value = line.partition("\t")
        if int(face) == index:
            return value
    sys.exit("web: %s has no face %d" % (path, index))


def charset(path, index=0):
    return parse_ranges(scan(path, index, "charset"))


def covers(ranges, c):
    return any(lo <= c <= hi for lo, hi in ranges)


def ranges_text(ranges):
    return " ".join("%x" % lo if lo == hi else "%x-%x" % (lo, hi) for lo, hi in ranges)


def po_texts(path):
    """The msgstr texts of a PO file (continuation lines joined)."""
    texts, current, in_msgstr = [], None, False
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line.startswith("msgstr "):
            current, in_msgstr = json.loads(line[7:]), True
        elif line.startswith('"') and in_msgstr:
            current += json.loads(line)
        else:
            if in_msgstr and current:
                texts.append(current)
            in_msgstr = False
    if in_msgstr and current:
        texts.append(current)
    return texts


def table_texts(path):
    """Per locale code, the translations of a C++ text table: {"code", "English", "text"}."""
    source = open(path, encoding="utf-8").read()
    found = {}
    for code, _, text in re.findall(r'\{\s*"([a-z]{2})",\s*"((?:[^"\\]|\\.)*)",\s*"((?:[^"\\]|\\.)*)"\s*\}',
                                    source):
        found.setdefault(code, []).append(text)
    return found


def face_spec(entry):
    return (entry, 0) if isinstance(entry, str) else (entry[0], entry[1])


def postscript_name(path, index):
    return scan(path, index, "postscriptname").strip()


def hashed_name(stem, data, ext):
    return "%s-%s%s" % (stem, hashlib.sha256(data).hexdigest()[:10], ext)


def subset(source, index, unicodes, work):
    out = os.path.join(work, "out")
    args = ["hb-subset", "--face-index=%d" % index, "--layout-features=*", "--output-file=" + out, source]
    args.append("--unicodes=" + ("*" if unicodes == "*" else ",".join(
        "%X" % lo if lo == hi else "%X-%X" % (lo, hi) for lo, hi in unicodes)))
    subprocess.run(args, check=True)
    with open(out, "rb") as f:
        return f.read()


def write_font(site, folder, stem, data, ext):
    name = hashed_name(stem, data, ext)
    os.makedirs(os.path.join(site, folder), exist_ok=True)
    with open(os.path.join(site, folder, name), "wb") as f:
        f.write(data)
    return folder + "/" + name


def letters(texts):
    return {ord(ch) for text in texts for ch in text if ord(ch) >= 0x20}


def as_ranges(codes):
    ranges = []
    for c in sorted(codes):
        if ranges and ranges[-1][1] == c - 1:
            ranges[-1] = (ranges[-1][0], c)
        else:
            ranges.append((c, c))
    return ranges


def main():
    repo, site = sys.argv[1], sys.argv[2]
    table = json.load(open(os.path.join(repo, "src/app/web/script_fonts.json"), encoding="utf-8"))
    page = json.load(open(os.path.join(repo, "src/app/web/page_texts.json"), encoding="utf-8"))["texts"]
    songs = table_texts(os.path.join(repo, "src/localization/song_names.cpp"))
    reminders = table_texts(os.path.join(repo, "src/localization/notification_texts.cpp"))
    work = tempfile.mkdtemp()
    try:
        base_source = find_font(table["base"])
        base_ranges = parse_ranges(table["baseRanges"])
        data = subset(base_source, 0, base_ranges, work)
        base_file = write_font(site, "fonts", os.path.splitext(table["base"])[0], data, ".ttf")
        base_has = charset(os.path.join(site, base_file))
        loader = {"base": {"file": base_file, "size": len(data), "letters": ranges_text(base_has)},
                  "locales": {}}

        codes = sorted(os.path.splitext(f)[0] for f in os.listdir(os.path.join(repo, "locale"))
                       if f.endswith(".po"))
        for code in codes:
            texts = po_texts(os.path.join(repo, "locale", code + ".po"))
            texts += songs.get(code, []) + reminders.get(code, [])
            texts += list(page.get(code, {}).values())
            wanted = letters(texts)
            has = list(base_has)
            files = []
            for entry in table["locales"].get(code, []):
                name, index = face_spec(entry)
                source = find_font(name)
                keep = as_ranges(wanted | {c for lo, hi in ALWAYS for c in range(lo, hi + 1)})
                data = subset(source, index, keep, work)
                ext = os.path.splitext(name)[1].replace(".ttc", ".otf")
                file = write_font(site, "fonts", code + "-" + postscript_name(source, index), data, ext)
                cut = charset(os.path.join(site, file))
                has += cut
                files.append({"file": file, "size": len(data), "letters": ranges_text(cut)})
            lacking = sorted(c for c in wanted if not covers(has, c) and not 0x200B <= c <= 0x200F)
            if lacking:
                sys.exit("web: the fonts of '%s' lack %s" % (code, " ".join("U+%04X" % c for c in lacking)))
            if files:
                loader["locales"][code] = files

        faces = []
        for entry in table["faces"]:
            name, index = face_spec(entry)
            source = find_font(name)
            ps = postscript_name(source, index)
            if name.endswith(".ttc"):
                data = subset(source, index, "*", work)
                ext = ".otf"
            else:
                with open(source, "rb") as f:
                    data = f.read()
                ext = os.path.splitext(name)[1]
            file = write_font(site, "fonts/full", ps, data, ext)
            faces.append({"file": file, "size": len(data), "letters": ranges_text(charset(source, index))})
        with open(os.path.join(site, "fonts/faces.json"), "w", encoding="utf-8") as f:
            json.dump({"faces": faces}, f, separators=(",", ":"))
        json.dump(loader, sys.stdout, ensure_ascii=False, separators=(",", ":"))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
