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
  // policy refused. A fault of the running program (a trap in a frame) ends its frames: the
  // child is told, as when the program aborts.
  function watchProblems() {
    var list = [];
    window.addEventListener('error', function (e) {
      list.push('page error: ' + e.message + ' (' + e.filename + ':' + e.lineno + ')');
      if (window.Module && window.Module.dollroom.started && e.error instanceof WebAssembly.RuntimeError) stopped(e.error);
    });
    window.addEventListener('unhandledrejection', function (e) { list.push('promise refused: ' + e.reason); });
    document.addEventListener('securitypolicyviolation', function (e) {
      list.push('refused by the policy (' + e.violatedDirective + '): ' + e.blockedURI);
    });
    return list;
  }

  // Whether WebGL is there, once a worker has asked first (see webgl-probe.js); where workers
  // cannot draw, the page asks at once. The downloads go on meanwhile. The page asks on the game's
  // own canvas, with the settings the program asks for (no alpha, a depth buffer, no stencil, no
  // antialiasing, the frame kept: engine/sdl/context_watch_webgl.cpp), so the program is handed
  // this context later; and the extensions the program
  // turns on (all but the debugging ones) are turned on here first, a few a task, before the
  // answer comes (and the program starts): each costs the graphics process a moment, which would
  // otherwise all fall into the frame that opens the renderer.
  function hasWebGL() {
    var ask = function (resolve) {
      var attributes = { alpha: false, depth: true, stencil: false, antialias: false, preserveDrawingBuffer: true };
      var gl = canvas.getContext('webgl', attributes) || canvas.getContext('experimental-webgl', attributes);
      if (!gl || !gl.getSupportedExtensions) return resolve(!!gl);
      var names = (gl.getSupportedExtensions() || []).filter(function (n) { return !/lose_context|debug/.test(n); });
      var some = function () {
        for (var t = performance.now(); names.length && performance.now() - t < 10;) gl.getExtension(names.shift());
        if (names.length) setTimeout(some, 0);
        else resolve(true);
      };
      setTimeout(some, 0);
    };
    if (typeof Worker !== 'function' || typeof OffscreenCanvas !== 'function') return new Promise(ask);
    return new Promise(function (resolve) {
      var worker = new Worker('webgl-probe.js');
      // The page asks a moment after the worker's answer: the graphics process is still busy with
      // the worker's context then, and the page's would wait for it (some 50-90 ms on a loaded
      // machine, against 10-30 ms). The worker is ended only once the game runs (its context's end
      // would keep the graphics process busy too), and by itself: on its thread, not the page's.
      var done = function () {
        setTimeout(function () { ask(resolve); }, 150);
        whenStarted.push(function () { worker.postMessage('end'); });
      };
      worker.onmessage = done;
      worker.onerror = function (e) { e.preventDefault(); done(); };
    });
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
  var whenStarted = []; // what waits for the game's first frame
  var webgl = hasWebGL();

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

  // The screen's unsafe edges (a notch, a home indicator), as CSS gives them: the game keeps its
  // controls clear of them.
  var safeArea = document.createElement('div');
  safeArea.id = 'safe-area';
  document.body.appendChild(safeArea);
  function passInsets() {
    if (!window.Module.dollroom.started) return;
    var s = getComputedStyle(safeArea);
    window.Module._dollroom_insets(parseFloat(s.paddingLeft) || 0, parseFloat(s.paddingTop) || 0,
      parseFloat(s.paddingRight) || 0, parseFloat(s.paddingBottom) || 0);
  }
  window.addEventListener('resize', passInsets);
  window.addEventListener('orientationchange', passInsets);

  // The bar: the downloads, then the first frame's pictures (the program makes them a few a
  // frame once it runs) for the last part of it.
  var DOWNLOADS = 0.85;
  var downloaded = 0;
  function progress(done, total) {
    if (total > 0) downloaded = Math.min(1, done / total);
    fill.style.width = Math.round(100 * DOWNLOADS * downloaded) + '%';
  }
  function startProgress(made) {
    window.Module.dollroom.startSteps.push(made);
    fill.style.width = Math.round(100 * (DOWNLOADS * downloaded + (1 - DOWNLOADS) * Math.min(1, made))) + '%';
  }

  // The sound's context, made in a task of its own before the program needs it; SDL takes the one
  // it finds. As when SDL makes it, the first key, press or touch resumes it. The browser's first
  // context of a start waits for its sound service to start (some 50 ms of the page's thread):
  // asking which devices there are (the answer is not looked at) starts that service off the
  // page's thread, and the context is made once it answered.
  var soundService = navigator.mediaDevices && navigator.mediaDevices.enumerateDevices && window.isSecureContext
    ? navigator.mediaDevices.enumerateDevices().catch(function () {}) : Promise.resolve();
  function makeAudioContext() {
    var Context = window.AudioContext || window.webkitAudioContext;
    var sdl = window.Module.SDL2 || (window.Module.SDL2 = {});
    if (!Context || sdl.audioContext) return;
    try {
      sdl.audioContext = new Context();
    } catch (e) {
      return; // SDL tries again itself, and stays silent if it cannot
    }
    if (typeof window.autoResumeAudioContext === 'function') window.autoResumeAudioContext(sdl.audioContext);
  }

  window.Module = {
    canvas: canvas,
    // SDL_image and SDL_mixer decode the assets; the browser need not.
    noImageDecoding: true,
    noAudioDecoding: true,
    print: function (text) { console.log(text); },
    // The game's debug log: worth reading, and the trace carries it too.
    printErr: function (text) { console.warn(text); },
    // The page downloads the data and the program itself (see "Downloads" below).
    getPreloadedPackage: takeData,
    instantiateWasm: instantiateProgram,
    // Called by the game between the frames of its start (how much of its first frame is made,
    // 0 to 1), and after its first frame is drawn.
    onStartProgress: startProgress,
    onFirstFrame: function () {
      window.Module.dollroom.started = true;
      fill.style.width = '100%';
      loading.classList.add('done');
      whenStarted.splice(0).forEach(function (f) { f(); });
      if (window.performance && performance.mark) performance.mark('dollroom-first-frame');
      if (document.hidden) lifecycle();
      passInsets();
      keepOffline();
      if (navigator.serviceWorker) navigator.serviceWorker.getRegistration().then(function (reg) { if (reg) takeOver(reg); });
    },
    onAbort: function (what) { stopped(String(what)); },
    // Bad data in the build: the reason is for whoever made it, in the console too.
    onStartFailed: function (why) { say('Doll Room could not start: ' + why); },
    // For tests and curious parents: what the game did, the live scene, where an object is.
    dollroom: {
      started: false,
      // How much of its first frame the program had made at each frame of its start, 0 to 1.
      startSteps: [],
      problems: function () { return problems.slice(); },
      trace: function () { return window.Module.ccall('dollroom_trace', 'string', [], []); },
      dump: function () { return JSON.parse(window.Module.ccall('dollroom_dump', 'string', [], [])); },
      point: function (path) { return JSON.parse(window.Module.ccall('dollroom_point', 'string', ['string'], [path])); }
    }
  };

  // The offline copy, once the game runs: its files are then in the browser's cache, so keeping
  // them costs no second download.
  function keepOffline() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('offline copy unavailable: ' + e); });
  }

  // Updates: a visit that the offline copy serves starts the kept build at once and asks the
  // server for a new one behind it, so no child waits for a download (on a slow link that could
  // take minutes). sw.js keeps a new build whole beside the one playing; once this page runs (all
  // of its build in memory) the new build takes over the offline copy, and the next visit plays
  // it. Offline, with no answer, or when the new build cannot be fetched whole, nothing changes.
  function lookForUpdate() {
    var sw = navigator.serviceWorker;
    if (!sw || !sw.controller) return;
    sw.getRegistration().then(function (reg) {
      if (!reg) return;
      reg.addEventListener('updatefound', function () {
        var next = reg.installing;
        if (next) next.addEventListener('statechange', function () { if (next.state === 'installed') takeOver(reg); });
      });
      takeOver(reg);
      return reg.update();
    }).catch(function (e) { console.warn('no update check: ' + e); });
  }

  // A kept new build replaces the playing one's offline copy only once the game runs: until then
  // this page may still ask the offline copy for the files of its own build.
  function takeOver(reg) {
    if (window.Module.dollroom.started && reg.waiting) reg.waiting.postMessage('take over');
  }

  // Downloads: the page fetches the data and the program itself and checks each (the answer, the
  // size the build wrote here, the program's compilation), so that any file that fails (missing,
  // cut short, the server gone, a host's error page in its place) ends in words and a retry
  // button instead of a loading bar that never moves.
  //
  // A host may let browsers keep its files for a year, and a visit during a deploy may have been
  // given a mix of two builds: the browser would hand back the same wrong file ever after. So a
  // file that fails its check is fetched once more past the browser's cache before the page
  // gives up, and "Try again" fetches every file past it.
  var SIZES = {"@SIZES@": 0};
  var data = null, program = null, programAsked = false, failure = null;
  var FRESH = 'dollroom-fetch-fresh';
  var fresh = takeFresh();
  var got = {}; // bytes in so far, by file

  function counter(name) {
    got[name] = 0;
    return function (n) {
      got[name] += n;
      progress((got['dollroom.data'] || 0) + (got['dollroom.wasm'] || 0), SIZES['dollroom.data'] + SIZES['dollroom.wasm']);
    };
  }

  function twice(name, attempt) {
    return attempt(fresh ? 'reload' : 'default', counter(name)).catch(function (e) {
      if (fresh) throw e;
      console.warn(name + ' failed its check (' + (e && e.message ? e.message : e) + '): fetched again past the cache');
      return attempt('reload', counter(name));
    });
  }

  function load() {
    program = twice('dollroom.wasm', compileProgram);
    program.catch(function (e) { failed(null, 'dollroom.wasm', e); });
    var dataIn = twice('dollroom.data', function (mode, counted) { return download('dollroom.data', mode, counted, true); });
    webgl.then(function (ok) {
      if (ok || failure) return;
      failure = 'no WebGL';
      say('Doll Room needs a browser with WebGL switched on.');
    });
    Promise.all([dataIn, webgl])
      .then(function (r) {
        data = r[0];
        if (!r[1]) throw new Error('no WebGL');
        // The script element cannot ask past the cache itself: a fetch that does refreshes the copy it takes.
        return fresh && fetch('dollroom.js', { cache: 'reload' }).catch(function () {});
      }, function (e) { if (!failure) failed(null, 'dollroom.data', e); throw e; })
      .then(function () {
        var script = document.createElement('script');
        script.src = 'dollroom.js';
        script.onerror = function () { failed(null, 'dollroom.js', 'not downloaded'); };
        // A script that ran to its end has asked for its data and program by now.
        script.onload = function () {
          if (!programAsked) failed(null, 'dollroom.js', 'cut short or not the program');
          else soundService.then(function () { setTimeout(makeAudioContext, 0); });
        };
        document.body.appendChild(script);
      }).catch(function () {});
  }

  // Whether this start follows a "Try again" (the mark lasts one start).
  function takeFresh() {
    try {
      var mark = sessionStorage.getItem(FRESH) === '1';
      sessionStorage.removeItem(FRESH);
      return mark;
    } catch (e) {
      return false;
    }
  }

  // The page's own files are fetched past the cache first, so the reload finds them fresh too.
  function tryAgain() {
    try {
      sessionStorage.setItem(FRESH, '1');
    } catch (e) {
      // without storage this start asks past the cache only for files that fail their check
    }
    Promise.all(['./', 'page.js', 'page.css'].map(function (f) {
      return fetch(f, { cache: 'reload' }).catch(function () {});
    })).then(function () { location.reload(); });
  }

  // The whole body of a good answer, counted as it arrives and kept when `keep`.
  function download(name, mode, counted, keep) {
    return fetch(name, { cache: mode }).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      return readAll(name, response, counted, keep);
    });
  }

  // Fails unless the body has the size the build wrote down.
  function readAll(name, response, counted, keep) {
    var done = function (size, bytes) {
      if (size !== SIZES[name]) throw new Error(size + ' bytes instead of ' + SIZES[name]);
      return bytes;
    };
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (b) { counted(b.byteLength); return done(b.byteLength, b); });
    }
    var reader = response.body.getReader(), parts = [], size = 0;
    function next() {
      return reader.read().then(function (r) {
        if (r.done) return done(size, keep ? join(parts, size) : null);
        size += r.value.length;
        if (keep) parts.push(r.value);
        counted(r.value.length);
        return next();
      });
    }
    return next();
  }

  function join(parts, size) {
    var all = new Uint8Array(size), at = 0;
    parts.forEach(function (p) { all.set(p, at); at += p.length; });
    return all.buffer;
  }

  // Compiled while it downloads where the host names its type, else from the whole download
  // (and the host's settings are worth mending: the page's problem list says so).
  function compileProgram(mode, counted) {
    var name = 'dollroom.wasm';
    return fetch(name, { cache: mode }).then(function (response) {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      var type = response.headers.get('Content-Type') || '';
      if (WebAssembly.compileStreaming && /^application\/wasm/.test(type)) {
        var sized = readAll(name, response.clone(), counted, false);
        return Promise.all([WebAssembly.compileStreaming(response), sized]).then(function (r) { return r[0]; });
      }
      if (WebAssembly.compileStreaming) {
        problems.push('dollroom.wasm came as "' + type + '", not application/wasm: compiled only once downloaded');
        console.warn(problems[problems.length - 1]);
      }
      return readAll(name, response, counted, true).then(function (bytes) { return WebAssembly.compile(bytes); });
    });
  }

  // Called by the program as it starts, with the data's name and size.
  function takeData(name, size) {
    var bytes = data;
    data = null;
    if (!bytes || bytes.byteLength !== size) {
      failed(null, name, 'the data does not belong to this program');
      throw new Error('no data for ' + name);
    }
    return bytes;
  }

  function instantiateProgram(imports, done) {
    programAsked = true;
    // done() runs the program's start, whose own faults are not download failures.
    program.then(function (module) {
      return WebAssembly.instantiate(module, imports).then(function (instance) { return [instance, module]; });
    }).then(function (r) { done(r[0], r[1]); }, function (e) { failed(null, 'dollroom.wasm', e); });
    return {};
  }

  function stopped(why) {
    failed('Doll Room stopped unexpectedly. Try again to start it anew.', 'the program', why);
  }

  // The page's own words, a large button that tries again, and the reason for whoever looks.
  function failed(words, file, why) {
    if (failure) return;
    failure = file + ': ' + (why && why.message ? why.message : why);
    window.Module.dollroom.failure = failure;
    console.error('Doll Room: ' + failure);
    say(words || 'Doll Room could not download all of its files. Check the internet connection, then try again.');
    var retry = document.createElement('button');
    retry.id = 'retry';
    retry.type = 'button';
    retry.textContent = 'Try again';
    retry.addEventListener('click', function () {
      retry.disabled = true;
      tryAgain();
    });
    message.appendChild(retry);
  }

  load();
  lookForUpdate();
})();
