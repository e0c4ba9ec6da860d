// Stereo perception settings shared by the naming preferences and the stereo code.
#pragma once
#include <cstdint>

// Which end of a wedge marks the stereo centre. Stored as its ordinal byte.
enum class TDirectedStereo : uint8_t {
  dsIgnore,      // wedges are not directed
  dsBothEnds,    // either end may be the centre
  dsThinEndOnly, // the narrow end is the centre
};
