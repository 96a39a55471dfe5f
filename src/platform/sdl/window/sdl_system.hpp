#pragma once

namespace qv::sdl {

// The few process-wide SDL calls the window's loop needs, so the loop itself stays free of SDL.
// Seconds on SDL's high-resolution clock.
double clockSeconds();
// Sleeps the thread for about `seconds`, at least a millisecond.
void sleepFor(double seconds);
// Ends SDL once every window, renderer and audio device is closed.
void quit();

}  // namespace qv::sdl
