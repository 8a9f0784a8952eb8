#include "app/app_state.h"

#include "app/views/response_window.h"
#include "app/views/waveforms_window.h"

namespace kestrovale {

// Out of line: the header only names the computations the App may own.
App::App() = default;
App::~App() = default;

} // namespace kestrovale
