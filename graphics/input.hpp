// Between the screen's shut-down and the input side.
#pragma once

namespace genv::detail {

// Stops the periodic timer's thread, if one runs, and waits for it.
void stop_timer();

}  // namespace genv::detail
