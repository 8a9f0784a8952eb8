#pragma once
// The six colours of recorded traces, shared by the oscilloscope and the Waveforms view:
// trace k takes colour k mod 6.

#include "render/color.h"

#include <array>

namespace kestrovale {

inline constexpr std::array<Color, 6> traceColors = {rgb(0x3DDC84), rgb(0xFFD24A), rgb(0x4FC3FF),
                                                     rgb(0xFF6BD6), rgb(0xFF8A3D), rgb(0xA98BFF)};

} // namespace kestrovale
