// Gradient fills of shade brushes with plain GDI: colour bands are combined onto the DC by
// exclusive-or, the shape is painted black, and the same bands are combined again, so that
// outside the shape the background comes back untouched. One fill procedure per shade code.
#pragma once
#include <cstdint>

#include "gui/graphics/gdiprocs.h"

// Lightens (Level > 0) or darkens (Level < 0) the components towards white or black; Level
// is clamped to -128..128. Answers the largest change of a component, at most 64: the
// number of colour steps a gradient to that colour needs.
int32_t ShiftColor(uint8_t& R, uint8_t& G, uint8_t& B, int32_t Level);

// Shade codes 0..7: vertical strips (0, 1), horizontal strips (2, 3) and diagonal bands
// (4..7), from the brush colour to the shifted one or the other way round. The DC's pen,
// brush, mix mode, mapping mode and origins are as before afterwards.
extern const TPolygonProc ShadeFill[8];
