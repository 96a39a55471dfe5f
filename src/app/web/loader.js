// The page's side of the game: the arguments the address may give, the saved data on
// IndexedDB, the fonts of the player's script, the share sheet and the page's messages. It
// defines the Module the compiled game reads, then loads the game.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);

  // A leaderboard service for development and tests: an http(s) address on this page's own
  // origin or on this machine's loopback, nothing else. A link must not send a player's
  // token and name to a stranger's server (a real deployment names its service in the build).
  function safeBackend(value) {
    let u;
    try {
      u = new URL(value);
    } catch (e) {
      return null;
    }
    const loopback = ['127.0.0.1', '[::1]', 'localhost'].includes(u.hostname);
    if ((u.protocol !== 'http:' && u.protocol !== 'https:') || u.username || u.password ||
        u.search || u.hash || !(u.origin === location.origin || loopback)) {
      return null;
    }
    return u.origin + u.pathname.replace(/\/+$/, '');
  }

  // The address is anyone's to write, so only these flags pass, each only in its own shape
  // (a pattern, or a function giving the value to pass or null).
  const flags = {
    backend: safeBackend,
    trace: /^-$/, // the trace as JSON Lines on the console
    autoplay: null,
    seed: /^[0-9]{1,10}$/,
    lang: /^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8})?$/,
    mute: null,
    online: null,
    offline: null,
  };
  const args = [];
  for (const [key, value] of params) {
    if (!Object.prototype.hasOwnProperty.call(flags, key)) continue;
    const shape = flags[key];
    if (shape === null) {
      if (value === '') args.push('--' + key);
    } else if (typeof shape === 'function') {
      const safe = shape(value);
      if (safe !== null) args.push('--' + key, safe);
      else console.warn('the address flag ' + key + ' was refused: ' + value);
    } else if (shape.test(value)) {
      args.push('--' + key, value);
    }
  }
  const locale = args.includes('--lang') ? args[args.indexOf('--lang') + 1]
                                         : (navigator.language || 'en');
  const language = locale.split(/[-_]/)[0].toLowerCase();

  // The fonts this locale's script needs beyond the first download, fetched while the game
  // itself downloads (the service worker keeps them for offline starts).
  const scriptFonts = fetch('script_fonts.json')
    .then((r) => (r.ok ? r.json() : { fonts: {} }))
    .then((table) => table.fonts[language] || [])
    .then((files) => Promise.all(files.map((file) =>
      fetch('fonts/' + file)
        .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status))))
        .then((data) => ({ file, data }))
        .catch((e) => { console.warn('font ' + file + ' not loaded: ' + e.message); return null; }))))
    .catch(() => []);

  // Writes of the saved data come in bursts (a game over writes several keys); one copy to
  // IndexedDB at a time, and the writes that came meanwhile go in the next one.
  let saving = false, saveAgain = false;
  function persistSavedData() {
    if (saving) { saveAgain = true; return; }
    saving = true;
    FS.syncfs(false, (err) => {
      if (err) console.error('the game data could not be saved: ' + err);
      saving = false;
      if (saveAgain) { saveAgain = false; persistSavedData(); }
    });
  }

  function shareAnswer(result, target) {
    Module.ccall('qv_web_share_answered', null, ['number', 'string'], [result, target]);
  }

  // The share sheet with the picture where the browser shares files (phones do); elsewhere
  // the picture is downloaded.
  function sharePicture(path) {
    let bytes;
    try {
      bytes = FS.readFile(path);
    } catch (e) {
      console.error('no picture to share at ' + path);
      shareAnswer(0, 'none');
      return;
    }
    const name = path.split('/').pop();
    const file = new File([bytes], name, { type: 'image/png' });
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      navigator.share({ files: [file] }).then(
        () => shareAnswer(1, 'share_sheet'),
        (e) => shareAnswer(e && e.name === 'AbortError' ? 0 : -1, 'share_sheet'));
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(file);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    shareAnswer(-1, 'download');
  }

  // The registration of the game's service worker once it runs: phones show notifications only
  // through it (Android's Chrome refuses the Notification constructor in a page).
  let registration = null;

  // Shows a due reminder. Answers 1 shown; 0 not allowed yet, -1 refused, -2 no notifications
  // in this browser, -3 only a service worker may show one and none runs: the game keeps the
  // reminder for a later visit then.
  function showReminder(title, body, icon) {
    if (typeof Notification === 'undefined') return -2;
    if (Notification.permission === 'denied') return -1;
    if (Notification.permission !== 'granted') return 0;
    const options = { body };
    if (icon) options.icon = icon;
    if (registration && registration.active) {
      registration.showNotification(title, options)
        .catch((e) => console.error('the reminder "' + title + '" was not shown: ' + e));
      return 1;
    }
    try {
      new Notification(title, options);
      return 1;
    } catch (e) {
      return -3;
    }
  }

  // Called when the game schedules reminders: browsers ask the player for leave to show
  // notifications only from a tap or a key, so the question waits for the next one.
  let asking = false;
  function askForNotifications() {
    if (asking || typeof Notification === 'undefined' || Notification.permission !== 'default') return;
    asking = true;
    const gestures = ['touchend', 'click', 'keydown'];
    const ask = () => {
      for (const g of gestures) window.removeEventListener(g, ask, true);
      const answer = Notification.requestPermission((permission) => {
        console.log('notifications for the reminders: ' + permission);
      });
      if (answer && answer.catch) answer.catch(() => {});
    };
    for (const g of gestures) window.addEventListener(g, ask, true);
  }

  const canvas = document.getElementById('canvas');
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    console.warn('the drawing context was lost; reload the page to go on');
  });

  window.Module = {
    arguments: args,
    canvas,
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    preRun: [() => {
      // The saved data is loaded before the game starts, so the boot scene reads it.
      FS.mkdir('/data');
      FS.mount(IDBFS, {}, '/data');
      addRunDependency('saved data');
      FS.syncfs(true, (err) => {
        if (err) console.error('the saved game data could not be read: ' + err);
        removeRunDependency('saved data');
      });
      addRunDependency('script fonts');
      scriptFonts.then((fonts) => {
        for (const font of fonts) {
          if (!font) continue;
          try { FS.mkdir('/fonts'); } catch (e) { /* there already */ }
          FS.writeFile('/fonts/' + font.file, new Uint8Array(font.data));
        }
        removeRunDependency('script fonts');
      });
      // A page the service worker already serves waits for it, so reminders due at the start
      // go through it (a first visit has none yet: its page shows them itself).
      if (navigator.serviceWorker && navigator.serviceWorker.controller) {
        addRunDependency('service worker');
        let waited = false;
        const done = () => { if (!waited) { waited = true; removeRunDependency('service worker'); } };
        navigator.serviceWorker.ready.then((r) => { registration = r; }).finally(done);
        setTimeout(done, 2000);
      }
    }],
    persistSavedData,
    sharePicture,
    showReminder,
    askForNotifications,
    firstFrameDrawn: () => {
      performance.mark('qv-first-frame');
      document.getElementById('loading').classList.add('done');
      console.log('first frame at ' + Math.round(performance.now()) + ' ms');
    },
    showSceneText: (text) => { document.getElementById('scene-text').textContent = text; },
  };

  // An installed game asks the phone to stay sideways (a page in a tab cannot).
  if (screen.orientation && screen.orientation.lock &&
      matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches) {
    screen.orientation.lock('landscape').catch(() => {});
  }

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play: ' + e));
    navigator.serviceWorker.ready.then((r) => { registration = r; });
  }

  const game = document.createElement('script');
  game.src = 'quorvane.js';
  document.body.appendChild(game);
})();
