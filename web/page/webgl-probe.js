// Asks for a WebGL context off the page's own thread: the first context of a browser start can
// take a good part of a second (the graphics process starts), and here that time blocks no input.
// The context is of the kind the game draws with (WebGL 1, no alpha, a depth buffer, no stencil,
// no antialiasing, the frame kept), so the page's own afterwards finds its way warmed.
'use strict';
var canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : null;
postMessage(!!(canvas && canvas.getContext('webgl', { alpha: false, depth: true, stencil: false, antialias: false, preserveDrawingBuffer: true })));
// The page says when it no longer needs the worker.
onmessage = function () { close(); };
