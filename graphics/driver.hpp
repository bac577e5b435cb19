// Which video driver start-up gave SDL, as the window's opening needs it.
// Internal to the library.
#pragma once

namespace genv::detail {

// Whether SDL runs a video driver whose window a person sees: X11, Wayland,
// or whatever the program's environment named in SDL_VIDEODRIVER. False
// when no display could be reached and SDL runs the dummy driver only for
// the canvases; gout.open then fails.
bool video_driver_shows_window();

}  // namespace genv::detail
