// The page around the game: loading bar, the checks for what the game needs, the canvas that
// fills the screen, sound unlocked by the first touch, the game paused while the page is hidden,
// and the service worker that keeps every file for offline play.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loading = document.getElementById('loading');
  var fill = document.getElementById('fill');
  var message = document.getElementById('message');
  var problems = watchProblems();

  // What went wrong in the page, kept for the browser test (not every engine's driver can read
  // the console): script errors, promises refused with no one to catch them, and requests the
  // policy refused.
  function watchProblems() {
    var list = [];
    window.addEventListener('error', function (e) {
      list.push('page error: ' + e.message + ' (' + e.filename + ':' + e.lineno + ')');
    });
    window.addEventListener('unhandledrejection', function (e) { list.push('promise refused: ' + e.reason); });
    document.addEventListener('securitypolicyviolation', function (e) {
      list.push('refused by the policy (' + e.violatedDirective + '): ' + e.blockedURI);
    });
    return list;
  }

  function say(text) {
    message.textContent = text;
    message.hidden = false;
    loading.classList.add('done');
    canvas.hidden = true;
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Doll Room needs a newer browser: this one cannot run WebAssembly.');
    return;
  }
  var probe = document.createElement('canvas');
  if (!(probe.getContext('webgl') || probe.getContext('experimental-webgl'))) {
    say('Doll Room needs a browser with WebGL switched on.');
    return;
  }

  // No page gestures while playing: the game answers every touch itself.
  var stop = function (e) { e.preventDefault(); };
  ['contextmenu', 'gesturestart', 'gesturechange', 'gestureend', 'dblclick', 'selectstart'].forEach(function (t) {
    document.addEventListener(t, stop, { passive: false });
  });
  document.addEventListener('touchmove', stop, { passive: false });

  // Browsers keep sound off until the first touch or click. WebKit (every browser on an iPad or
  // an iPhone) starts it only from inside a touchend or click handler, never on touchstart or
  // mousedown, and the others accept those too.
  function unlockAudio() {
    var sdl = window.Module && window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
  }
  ['touchend', 'click'].forEach(function (t) {
    document.addEventListener(t, unlockAudio, true);
  });

  // A release the browser never hands over (a tab opened while the button was down) would leave
  // the game holding the button, and the next press would be taken for a repeat and dropped. So
  // the page keeps its own count: a press of a button it thinks is down, or a move that says a
  // held button is up, first lets go of it where the mouse was last seen.
  var held = 0, lastX = 0, lastY = 0;
  var buttonsBit = [1, 4, 2, 8, 16]; // MouseEvent.button -> its bit in MouseEvent.buttons
  function letGo(lost) {
    for (var b = 0; b < buttonsBit.length; ++b) {
      if (lost & (1 << b)) {
        canvas.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, cancelable: true, button: b,
          clientX: lastX, clientY: lastY, screenX: lastX, screenY: lastY }));
      }
    }
  }
  window.addEventListener('mousedown', function (e) {
    var bit = 1 << e.button;
    if (held & bit) letGo(bit);
    held |= bit;
    lastX = e.clientX;
    lastY = e.clientY;
  }, true);
  window.addEventListener('mousemove', function (e) {
    if (held && typeof e.buttons === 'number') {
      var lost = 0;
      for (var b = 0; b < buttonsBit.length; ++b)
        if ((held & (1 << b)) && !(e.buttons & buttonsBit[b])) lost |= 1 << b;
      if (lost) letGo(lost);
    }
    lastX = e.clientX;
    lastY = e.clientY;
  }, true);
  window.addEventListener('mouseup', function (e) {
    held &= ~(1 << e.button);
    lastX = e.clientX;
    lastY = e.clientY;
  }, true);

  // A hidden page (another tab, a locked tablet) pauses the music and stops the game clock.
  function lifecycle() {
    if (!window.Module.dollroom.started) return;
    var sdl = window.Module.SDL2;
    if (document.hidden) {
      window.Module._dollroom_pause();
      if (sdl && sdl.audioContext) sdl.audioContext.suspend();
    } else {
      if (sdl && sdl.audioContext) sdl.audioContext.resume();
      window.Module._dollroom_resume();
    }
  }
  document.addEventListener('visibilitychange', lifecycle);

  function progress(done, total) {
    if (total > 0) fill.style.width = Math.round(100 * done / total) + '%';
  }

  window.Module = {
    canvas: canvas,
    // SDL_image and SDL_mixer decode the assets; the browser need not.
    noImageDecoding: true,
    noAudioDecoding: true,
    print: function (text) { console.log(text); },
    // The game's debug log: worth reading, and the trace carries it too.
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (m) progress(Number(m[1]), Number(m[2]));
    },
    // Called by the game after its first frame is drawn.
    onFirstFrame: function () {
      window.Module.dollroom.started = true;
      progress(1, 1);
      loading.classList.add('done');
      if (window.performance && performance.mark) performance.mark('dollroom-first-frame');
      if (document.hidden) lifecycle();
      keepOffline();
    },
    onAbort: function () { say('Doll Room could not start. Reload the page to try again.'); },
    // Bad data in the build: the reason is for whoever made it, in the console too.
    onStartFailed: function (why) { say('Doll Room could not start: ' + why); },
    // For tests and curious parents: what the game did, the live scene, where an object is.
    dollroom: {
      started: false,
      problems: function () { return problems.slice(); },
      trace: function () { return window.Module.ccall('dollroom_trace', 'string', [], []); },
      dump: function () { return JSON.parse(window.Module.ccall('dollroom_dump', 'string', [], [])); },
      point: function (path) { return JSON.parse(window.Module.ccall('dollroom_point', 'string', ['string'], [path])); }
    }
  };

  var script = document.createElement('script');
  script.src = 'dollroom.js';
  script.onerror = function () { say('Doll Room could not load. Check the connection and reload the page.'); };
  document.body.appendChild(script);

  // The offline copy, once the game runs: its files are then in the browser's cache, so keeping
  // them costs no second download.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('offline copy unavailable: ' + e); });
  }
})();
