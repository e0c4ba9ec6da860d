// Property values of the framework's buttons and check boxes that the painting code reads
// too: plain data, in both builds.
#pragma once
#include <cstdint>

// Where a button's glyph sits beside its caption.
enum class TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
// A speed button's state: up, disabled, held down, or down as one of a group.
enum class TButtonState : uint8_t { bsUp, bsDisabled, bsDown, bsExclusive };
enum class TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };
