#!/usr/bin/env python3
"""Writes the page's scripts into the site with what they need filled in, and the service
worker with the site's version, then says how large a first visit is in each language.

- loader.js: the sizes of the game's files (for the progress bar), the fonts of each language
  (make_fonts.py's table) and the page's messages (src/app/web/page_texts.json);
- download.js and sw.js: the files of the first download; sw.js also the version (a hash of
  all of them) and each language's fonts.

Usage: make_page.py REPO SITE FONTS_JSON
"""
import gzip
import hashlib
import json
import os
import sys

SCRIPTS = ["text_entry.js", "download.js", "page_fonts.js", "loader.js"]
COPIED = ["index.html", "manifest.webmanifest", "song_worklet.js"]
GAME = ["quorvane.js", "quorvane.wasm", "quorvane.data", "song.wasm"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png"]


def fill(text, values):
    for key, value in values.items():
        marker = "@" + key + "@"
        if marker not in text:
            sys.exit("web: no " + marker + " to fill in")
        text = text.replace(marker, value)
    return text


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def main():
    repo, site, fonts_json = sys.argv[1:4]
    page = os.path.join(repo, "src/app/web")
    fonts = json.load(open(fonts_json, encoding="utf-8"))
    texts = json.load(open(os.path.join(page, "page_texts.json"), encoding="utf-8"))["texts"]
    first = ["./", "index.html"] + SCRIPTS + ["manifest.webmanifest", "song_worklet.js"] + GAME + ICONS
    first.append(fonts["base"]["file"])
    language_fonts = {code: [f["file"] for f in files] for code, files in fonts["locales"].items()}

    def read(name):
        with open(os.path.join(site, name), "rb") as f:
            return f.read()

    def write(name, text):
        with open(os.path.join(site, name), "w", encoding="utf-8") as f:
            f.write(text)

    for name in COPIED:
        with open(os.path.join(page, name), encoding="utf-8") as f:
            write(name, f.read())
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in ["quorvane.wasm", "quorvane.data"]}
    values = {
        "text_entry.js": {},
        "download.js": {"FILES": compact(first)},
        "page_fonts.js": {},
        "loader.js": {"SIZES": compact(sizes), "FONTS": compact(fonts), "TEXTS": compact(texts)},
    }
    for name in SCRIPTS:
        with open(os.path.join(page, name), encoding="utf-8") as f:
            write(name, fill(f.read(), values[name]))

    digest = hashlib.sha256()
    for name in first[1:]:
        digest.update(name.encode() + b"\0" + read(name))
    version = digest.hexdigest()[:16]
    with open(os.path.join(page, "sw.js"), encoding="utf-8") as f:
        write("sw.js", fill(f.read(), {"VERSION": version, "FILES": compact(first),
                                        "LANGUAGE_FONTS": compact(language_fonts)}))

    # What a first visit downloads, compressed as serve.js sends it (gzip at level 9).
    def gz(name):
        return len(gzip.compress(read(name), 9))
    common = sum(gz(name) for name in first[1:] + ["sw.js"])
    mb = lambda n: "%.2f" % (n / 1048576)
    parts = {name: gz(name) for name in GAME + [fonts["base"]["file"]]}
    print("web: the first download is %s MB gzipped in English (%s)" % (mb(common), ", ".join(
        "%s %s" % (os.path.basename(name), mb(size)) for name, size in parts.items())))
    extra = {code: sum(gz(f) for f in files) for code, files in language_fonts.items()}
    print("web: other languages add their fonts: " + ", ".join(
        "%s %s" % (code, mb(size)) for code, size in sorted(extra.items())))
    with open(os.path.join(os.path.dirname(site), "first-download.json"), "w") as f:
        json.dump({"english": common, "languages": {c: common + s for c, s in extra.items()},
                   "files": parts}, f, indent=2)


if __name__ == "__main__":
    main()
