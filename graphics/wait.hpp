// The wait's side of the input, as the screen's shut-down needs it.
#pragma once

namespace genv::detail {

// Stops the periodic timer's thread, if one runs, and waits for it.
void stop_timer();

}  // namespace genv::detail
