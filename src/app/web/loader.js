// The page's side of the game: the arguments the address may give, the first download and
// its progress, the saved data on IndexedDB, the fonts, the share sheet and the page's
// messages in the player's language. It defines the Module the compiled game reads, then
// loads the game. scripts/web.sh fills in the sizes of the game's files, the fonts of each
// language and the page's messages.
'use strict';
(function () {
  const SIZES = @SIZES@;
  const FONTS = @FONTS@;
  const TEXTS = @TEXTS@;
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
  // The language the game picks (as Emscripten tells it the browser's): one of its own, or
  // English.
  const locale = args.includes('--lang') ? args[args.indexOf('--lang') + 1]
    : ((navigator.languages && navigator.languages[0]) || navigator.language || 'en');
  const language = locale.split(/[-_]/)[0].toLowerCase();
  const texts = TEXTS[language] || TEXTS.en;
  document.documentElement.lang = TEXTS[language] ? language : 'en';
  const rightToLeft = language === 'ar' || language === 'ur';
  for (const [id, key] of [['loading-text', 'loading'], ['turn-text', 'turn']]) {
    const element = document.getElementById(id);
    element.textContent = texts[key];
    if (rightToLeft) element.dir = 'rtl';
  }

  // The first download, counted into the progress bar.
  const bar = document.getElementById('progress');
  const downloads = createDownloads((loaded, total) => {
    const share = total > 0 ? Math.min(1, loaded / total) : 0;
    bar.style.transform = 'scaleX(' + share.toFixed(3) + ')';
    bar.parentNode.setAttribute('aria-valuenow', String(Math.round(share * 100)));
  });
  const fonts = createPageFonts(FONTS, language, downloads);
  // The game's code compiles while it downloads; the rest of its files are in memory before it
  // starts (quorvane.js takes them from getPreloadedPackage and instantiateWasm below).
  const wasm = downloads.get('quorvane.wasm', SIZES['quorvane.wasm']).then((response) =>
    (WebAssembly.compileStreaming ? WebAssembly.compileStreaming(response)
      .catch(() => fetch('quorvane.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)))
      : response.arrayBuffer().then((b) => WebAssembly.compile(b))));
  const data = downloads.get('quorvane.data', SIZES['quorvane.data']).then((r) => r.arrayBuffer());

  // The page's audio context, at the game's own rate (48 kHz; the game checks it and has SDL
  // convert to another). SDL's audio driver and the sound's worklet take `Module.SDL2.audioContext`.
  // Made while the downloads run, in a task of its own: on a phone, making one starts the audio
  // system and takes a while, which the game's start need not wait for. The context starts at a
  // touch or a key; Chrome on Android counts only the end of a touch as the player's, other
  // browsers the start, so both are listened to, for as long as the page runs (a context the
  // browser stopped, as some phones do after a call, starts again at the next touch).
  const GAME_AUDIO_RATE = 48000;
  function prepareAudio(rate) {
    const sdl = Module.SDL2 || (Module.SDL2 = {});
    if (sdl.audioContext) return sdl.audioContext.sampleRate;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
      context = new Context({ sampleRate: rate });
    } catch (e) {
      context = new Context();
    }
    const resume = () => {
      if (!Module.qvAudioHeld && context.state === 'suspended') context.resume().catch(() => {});
    };
    for (const name of ['touchstart', 'touchend', 'mousedown', 'click', 'keydown']) {
      window.addEventListener(name, resume, true);
    }
    sdl.audioContext = context;
    return context.sampleRate;
  }
  downloads.painted.then(() => setTimeout(() => prepareAudio(GAME_AUDIO_RATE), 0));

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

  // A phone's browser tab: the first tap asks for the whole screen and, once there, for
  // landscape (browsers lock the orientation only in full screen, and go full screen only at a
  // tap). Desktops and installed games (full screen already) are left as they are.
  const installed = matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
  function fillScreen() {
    window.removeEventListener('touchend', fillScreen, true);
    const root = document.documentElement;
    if (document.fullscreenElement || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => { /* the browser said no: the page plays in its tab */ });
  }
  if (!installed && matchMedia('(pointer: coarse)').matches) window.addEventListener('touchend', fillScreen, true);

  window.Module = {
    arguments: args,
    canvas,
    // A phone held upright: the same query as index.html's note to turn it (the game waits).
    uprightQuery: matchMedia('(orientation: portrait) and (max-width: 900px)'),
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
      addRunDependency('fonts');
      fonts.install(FS).then(() => removeRunDependency('fonts'));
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
      // Installed for offline play once the page has all of the first download: a first visit
      // hands its copy to the worker first, so nothing is downloaded twice.
      downloads.handOver().then(registerWorker);
    },
    showSceneText: (text) => {
      document.getElementById('scene-text').textContent = text;
      fonts.check(text);
    },
    instantiateWasm: (imports, receive) => {
      wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((e) => {
          console.error('the game could not be loaded: ' + e.message);
          showFailure();
        });
      return {};
    },
    getPreloadedPackage: () => preloaded,
    prepareAudio,
  };

  Module.textEntry = createTextEntry(Module, canvas);

  // An installed game asks the phone to stay sideways (a page in a tab only in full screen).
  if (screen.orientation && screen.orientation.lock && installed) {
    screen.orientation.lock('landscape').catch(() => {});
  }

  function registerWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn('no offline play: ' + e));
    navigator.serviceWorker.ready.then((r) => { registration = r; });
  }
  // A page the worker serves asks at once whether the worker has changed.
  if (!downloads.firstVisit) registerWorker();

  function showFailure() {
    document.getElementById('loading').classList.add('failed');
  }

  // The game starts once its files are in memory.
  let preloaded = null;
  data.then((bytes) => {
    preloaded = bytes;
    const game = document.createElement('script');
    game.src = 'quorvane.js';
    document.body.appendChild(game);
  }).catch((e) => {
    console.error('the game could not be loaded: ' + e.message);
    showFailure();
  });
})();
