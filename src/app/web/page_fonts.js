// The game's fonts in the page. The first download brings the base font (Latin, Greek and
// Cyrillic) and the player's language's own script faces, cut at build time to the letters
// its texts use (scripts/web/make_fonts.py). When a text on screen has a letter none of those has (a name on the leaderboard in another script),
// the whole face of its script is fetched (fonts/faces.json says which has it) and handed to
// the game, which draws it from the next frame on. A face that cannot come (the phone is
// offline and the face was never needed before) is fetched again once the browser is back
// online, so its letters show as boxes only while there is no network.
'use strict';
// eslint-disable-next-line no-unused-vars
function createPageFonts(table, language, downloads) {
  const FOLDER = '/fonts';
  // The game's Module, made after this (the game's files download meanwhile).
  const game = () => window.Module;
  const parse = (text) => text.split(' ').map((part) => {
    const [lo, hi] = part.split('-');
    return [parseInt(lo, 16), parseInt(hi || lo, 16)];
  });
  const has = (ranges, c) => {
    let lo = 0, hi = ranges.length - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (c < ranges[mid][0]) hi = mid - 1;
      else if (c > ranges[mid][1]) lo = mid + 1;
      else return true;
    }
    return false;
  };
  const baseName = (file) => file.split('/').pop();

  const first = [table.base, ...(table.locales[language] || [])];
  const inUse = first.map((font) => parse(font.letters));
  const fetched = Promise.all(first.map((font) => downloads.get(font.file, font.size)
    .then((response) => response.arrayBuffer())
    .then((data) => ({ name: baseName(font.file), data }))
    .catch((e) => { console.warn('the font ' + font.file + ' was not loaded: ' + e.message); return null; })));

  let faces = null; // fonts/faces.json, at the first letter the fonts in use lack
  let facesComing = null;
  const checked = new Set();
  const asked = new Set();
  // Letters on screen that no font in use has and no face has come for yet.
  const lacking = new Set();
  // Faces (and faces.json) that could not be fetched: asked again when the browser is back
  // online, not at every text, which offline would only fail again.
  const failed = new Set();

  // The whole faces in the order they are tried: for a Han letter a Korean player gets the
  // Korean face first, a Chinese one the Simplified Chinese, everyone else the Japanese.
  function inOrder(list) {
    const cjk = language === 'ko' ? 'CJKkr' : language === 'zh' ? 'CJKsc' : 'CJKjp';
    return list.map((face) => ({ ...face, ranges: parse(face.letters) }))
      .sort((a, b) => (b.file.includes(cjk) ? 1 : 0) - (a.file.includes(cjk) ? 1 : 0));
  }

  function addFace(face) {
    asked.add(face.file);
    fetch(face.file)
      .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(String(r.status)))))
      .then((data) => {
        const path = FOLDER + '/full/' + baseName(face.file);
        try { game().FS.mkdir(FOLDER + '/full'); } catch (e) { /* there already */ }
        game().FS.writeFile(path, new Uint8Array(data));
        if (game().ccall('qv_web_font_added', 'number', ['string'], [path])) {
          inUse.push(face.ranges);
          for (const c of lacking) if (has(face.ranges, c)) lacking.delete(c);
          console.log('the font ' + face.file + ' was added for letters on screen');
        }
      })
      .catch((e) => {
        failed.add(face.file);
        console.warn('the font ' + face.file + ' was not loaded (' + e.message +
          '); its letters show as boxes until it can be fetched');
      });
  }

  function lookUp() {
    for (const c of lacking) {
      const face = faces.find((f) => has(f.ranges, c));
      if (!face) lacking.delete(c); // no face has it: a box it stays
      else if (!asked.has(face.file)) addFace(face);
    }
  }

  function fetchMissing() {
    if (lacking.size === 0) return;
    if (faces) {
      lookUp();
      return;
    }
    if (!facesComing) {
      facesComing = fetch('fonts/faces.json')
        .then((r) => (r.ok ? r.json() : Promise.reject(new Error(String(r.status)))))
        .then((t) => { faces = inOrder(t.faces); lookUp(); })
        .catch((e) => {
          failed.add('faces.json');
          console.warn('the list of fonts was not loaded (' + e.message + '); it is asked for again when online');
        });
    }
  }

  window.addEventListener('online', () => {
    for (const file of failed) {
      asked.delete(file);
      if (file === 'faces.json') facesComing = null;
    }
    failed.clear();
    fetchMissing();
  });

  return {
    // Writes the first download's fonts where the game's fontconfig looks (before it starts).
    install(FS) {
      return fetched.then((fonts) => {
        try { FS.mkdir(FOLDER); } catch (e) { /* there already */ }
        for (const font of fonts) if (font) FS.writeFile(FOLDER + '/' + font.name, new Uint8Array(font.data));
      });
    },
    // The texts on screen now: letters no font in use has bring the face that has them.
    check(text) {
      for (const ch of text) {
        const c = ch.codePointAt(0);
        // Joiners and direction marks draw nothing; the base font has them anyway.
        if (c < 0x80 || checked.has(c) || (c >= 0x200B && c <= 0x200F)) continue;
        checked.add(c);
        if (!inUse.some((ranges) => has(ranges, c))) lacking.add(c);
      }
      fetchMissing();
    },
  };
}
