// Anchors and size constraints of the framework's controls: which edges of its parent a
// control keeps its distances to when the parent's client area changes size, and the
// limits of a control's size. The arithmetic is plain, the same in every build.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "platform/rect.h"

enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };

// A set of anchor kinds.
class TAnchors {
public:
  constexpr TAnchors() = default;
  constexpr TAnchors(std::initializer_list<TAnchorKind> Kinds) {
    for (TAnchorKind k : Kinds) FBits = static_cast<uint8_t>(FBits | (1u << k));
  }
  constexpr bool Contains(TAnchorKind K) const { return (FBits >> K) & 1u; }
  friend constexpr bool operator==(TAnchors, TAnchors) = default;

private:
  uint8_t FBits = 0;
};

// Where a control stays unless told otherwise: at its distances to the left and top.
inline constexpr TAnchors DefaultAnchors{akLeft, akTop};

// What a control remembers of its place when its anchors, bounds or parent change, per
// axis: its extent when both edges are anchored, its near edge when only the far one is,
// its centre when neither is; and the parent's client size then. Inactive (size 0) for the
// default anchors or a parent without area.
struct TAnchorRules {
  TPoint Rule;
  TPoint ParentSize;
  bool Active() const { return ParentSize.X != 0 && ParentSize.Y != 0; }
};
TAnchorRules MakeAnchorRules(TAnchors Anchors, const TRect& Bounds, TPoint ParentSize);
// The bounds of a control for its parent's new client size: an edge anchored alone keeps
// its distance to that side, both edges of an axis stretch the control (never below 0),
// neither keeps its centre at the same proportion of the parent. Bounds unchanged when
// the rules are inactive.
TRect AnchoredBounds(TAnchors Anchors, const TAnchorRules& Rules, const TRect& Bounds,
                     TPoint ParentSize);

// Limits of a control's size; 0 is no limit.
struct TSizeConstraints {
  int32_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  friend bool operator==(const TSizeConstraints&, const TSizeConstraints&) = default;
};
// Negative limits count as none.
TSizeConstraints ValidConstraints(const TSizeConstraints& C);
// Width and height held within the limits; a minimum above the maximum wins.
void ConstrainSize(const TSizeConstraints& C, int32_t& Width, int32_t& Height);
// The tracking sizes of a sizeable window: the system's defaults replaced by the limits
// that are set; the maximum never below the minimum.
void ConstrainTrackSizes(const TSizeConstraints& C, TPoint& MinTrack, TPoint& MaxTrack);
