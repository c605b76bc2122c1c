// Asks for a WebGL context off the page's own thread: the first context of a browser start can
// take a good part of a second (the graphics process starts), and here that time blocks no input.
// The page asks again itself afterwards, at little cost; this answer only warms the way.
'use strict';
var canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : null;
postMessage(!!(canvas && (canvas.getContext('webgl2') || canvas.getContext('webgl'))));
