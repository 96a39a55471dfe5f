// The page's own text field over the game's focused field (src/platform/web/web_text_entry.cpp
// keeps it there). A phone opens its keyboard only for a field of the page, and only a field of
// the page gets what the browser's input methods make: accented letters, other scripts, the
// words a phone's keyboard composes. The field holds the game field's text with the caret at
// its end; each change the player makes goes to the game as the characters taken off its end
// and the text added, once it is committed: text an input method is still composing is shown
// over the game's field but is no change yet.
'use strict';
// eslint-disable-next-line no-unused-vars
function createTextEntry(Module, canvas) {
  const field = document.createElement('input');
  field.id = 'text-entry';
  field.type = 'text';
  field.autocomplete = 'off';
  field.spellcheck = false;
  field.setAttribute('autocorrect', 'off');
  field.setAttribute('enterkeyhint', 'done');
  field.hidden = true;
  document.body.appendChild(field);

  let shown = false; // a game field has focus
  let committed = ''; // the game field's text, as far as the page knows it
  let composing = false;

  // Whole characters, as the game's backspace takes them (never half of a surrogate pair).
  const characters = (text) => Array.from(text);

  function sendChange(enter) {
    const before = characters(committed);
    const after = characters(field.value);
    let same = 0;
    while (same < before.length && same < after.length && before[same] === after[same]) ++same;
    const removed = before.length - same;
    const added = after.slice(same).join('');
    if (removed === 0 && added === '' && !enter) return;
    committed = field.value;
    Module.ccall('qv_web_text_changed', null, ['number', 'string', 'number'], [removed, added, enter ? 1 : 0]);
  }

  function place(x, y, w, h) {
    const style = field.style;
    style.left = x + 'px';
    style.top = y + 'px';
    style.width = Math.max(w, 1) + 'px';
    style.height = Math.max(h, 1) + 'px';
    // Below 16 px a phone's browser zooms into the page to show the field.
    style.fontSize = Math.max(16, Math.round(h * 0.55)) + 'px';
  }

  function focusField() {
    field.hidden = false;
    if (document.activeElement !== field) field.focus({ preventScroll: true });
    const end = field.value.length;
    try { field.setSelectionRange(end, end); } catch (e) { /* not focusable yet */ }
  }

  field.addEventListener('compositionstart', () => {
    composing = true;
    field.classList.add('composing');
  });
  field.addEventListener('compositionend', () => {
    composing = false;
    field.classList.remove('composing');
    sendChange(false);
  });
  field.addEventListener('input', (e) => {
    if (composing || e.isComposing) return;
    sendChange(false);
  });
  // Keys typed here are the field's: SDL, listening on the window, must not take them as the
  // game's keys (M would mute the game in the middle of a name).
  for (const name of ['keydown', 'keypress', 'keyup']) {
    field.addEventListener(name, (e) => {
      e.stopPropagation();
      // An Enter that commits an input method's word (key code 229) is not the end of the edit.
      if (name === 'keydown' && e.key === 'Enter' && !composing && !e.isComposing && e.keyCode !== 229) {
        e.preventDefault();
        sendChange(true);
      }
    });
  }

  // At the end of a touch (and at a click) a browser lets a page open the phone's keyboard:
  // when the touch fell on a game field, the page's field takes focus right there, before the
  // game's next frame has even seen the touch.
  function tapEnded(x, y) {
    if (!Module.calledRun || !Module.ccall('qv_web_field_at', 'number', ['number', 'number'], [x, y])) return;
    if (!shown) {
      place(x - 1, y - 1, 2, 2);
      committed = field.value = '';
    }
    focusField();
  }
  canvas.addEventListener('touchend', (e) => {
    const touch = e.changedTouches[0];
    if (touch) tapEnded(touch.clientX, touch.clientY);
  });
  canvas.addEventListener('mouseup', (e) => { if (e.button === 0) tapEnded(e.clientX, e.clientY); });
  // A key typed while the game's field has focus but the page's lost it (a click elsewhere on
  // the page) goes to the page's field, so it is typed as the player means it.
  window.addEventListener('keydown', (e) => {
    if (shown && document.activeElement !== field && !e.ctrlKey && !e.metaKey &&
        (e.key.length === 1 || e.key === 'Dead' || e.key === 'Process' || e.key === 'Backspace')) {
      focusField();
    }
  }, true);

  return {
    // Where the game's focused field is (CSS pixels) and its text now.
    follow(x, y, w, h, text, label) {
      place(x, y, w, h);
      if (label) field.setAttribute('aria-label', label);
      if (!composing && text !== committed) {
        committed = text;
        if (field.value !== text) field.value = text;
      }
      if (!shown) {
        shown = true;
        committed = field.value = text;
        focusField();
      }
    },
    // No game field has focus: the keyboard goes away.
    hide() {
      shown = false;
      composing = false;
      field.classList.remove('composing');
      if (document.activeElement === field) field.blur();
      field.hidden = true;
    },
  };
}
