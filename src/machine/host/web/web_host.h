// The web host: the emulated PC in a web page, built with emscripten.
//
// The machine has a VGA adapter, the mouse driver and DOS 5, as in the window.
// The picture goes into the page's canvas at the adapter's own resolution, the
// palette applied; keys, mouse and the speaker come and go through the page's
// side of the host (web_host.js), which queues the browser's events. The
// program's waits yield to the browser (asyncify): an idle poll sleeps until an
// event arrives or a short time has passed.
//
// The page may hand over keys before the user's first (a link's function): they
// are fed one at a time, each when the program polls with nothing pending, as a
// user would type them; the user's own events wait behind them.
//
// Offers: WebHostStart.
#pragma once

// Builds the machine on the web host. Call once, first thing in main.
void WebHostStart();
