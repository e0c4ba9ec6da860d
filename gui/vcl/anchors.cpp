/*
 * Reduces a control's place in its parent to one number per axis, and later turns that number and
 * the parent's new client size back into bounds. The number means something different for each
 * anchor combination, so AnchoredBounds must get the same anchors MakeAnchorRules was given. The
 * size limits are applied separately, by the caller. Nothing here keeps state.
 */
#include "gui/vcl/anchors.h"

#include <algorithm>

#include "platform/muldiv.h"

namespace {

// One axis: the rule from the near edge and extent.
int32_t AxisRule(bool Near, bool Far, int32_t Pos, int32_t Extent) {
  if (Far) return Near ? Extent : Pos;
  return Pos + Extent / 2;
}

// One axis: the new near edge and extent.
void AnchorAxis(bool Near, bool Far, int32_t Rule, int32_t OldParent, int32_t NewParent,
                int32_t& Pos, int32_t& Extent) {
  if (Far) {
    // OldParent - Rule is the part of the parent that stays fixed. Extent 50 in 200 leaves 150, so
    // a parent of 60 gives 0 instead of -90.
    if (Near)
      Extent = std::max(0, NewParent - (OldParent - Rule));
    else
      Pos = NewParent - (OldParent - Rule);
  } else if (!Near) {
    // Scales from the recorded size, so rounding does not add up over many resizes. Centre 45 of
    // 200 becomes 23 of 100; less half of 50 that is -2, so a position may be negative. OldParent
    // is not 0 here, because AnchoredBounds returns early for inactive rules.
    Pos = plat::MulDiv(Rule, NewParent, OldParent) - Extent / 2;
  }
}

int32_t Held(int32_t V, int32_t Min, int32_t Max) {
  if (Max > 0 && V > Max) V = Max;
  // Tested last so that the minimum wins: 50 with limits 60 and 40 is first cut to 40, then raised
  // to 60.
  if (Min > 0 && V < Min) V = Min;
  return V;
}

} // namespace

TAnchorRules MakeAnchorRules(TAnchors Anchors, const TRect& Bounds, TPoint ParentSize) {
  if (Anchors == DefaultAnchors) return {};
  TAnchorRules r;
  r.Rule.X =
      AxisRule(Anchors.Contains(akLeft), Anchors.Contains(akRight), Bounds.Left, Bounds.Width());
  r.Rule.Y =
      AxisRule(Anchors.Contains(akTop), Anchors.Contains(akBottom), Bounds.Top, Bounds.Height());
  r.ParentSize = ParentSize;
  return r;
}

TRect AnchoredBounds(TAnchors Anchors, const TAnchorRules& Rules, const TRect& Bounds,
                     TPoint ParentSize) {
  if (!Rules.Active()) return Bounds;
  int32_t left = Bounds.Left, top = Bounds.Top, width = Bounds.Width(), height = Bounds.Height();
  AnchorAxis(Anchors.Contains(akLeft), Anchors.Contains(akRight), Rules.Rule.X, Rules.ParentSize.X,
             ParentSize.X, left, width);
  AnchorAxis(Anchors.Contains(akTop), Anchors.Contains(akBottom), Rules.Rule.Y, Rules.ParentSize.Y,
             ParentSize.Y, top, height);
  return TRect{left, top, left + width, top + height};
}

TSizeConstraints ValidConstraints(const TSizeConstraints& C) {
  return {std::max(0, C.MinWidth), std::max(0, C.MinHeight), std::max(0, C.MaxWidth),
          std::max(0, C.MaxHeight)};
}

void ConstrainSize(const TSizeConstraints& C, int32_t& Width, int32_t& Height) {
  Width = Held(Width, C.MinWidth, C.MaxWidth);
  Height = Held(Height, C.MinHeight, C.MaxHeight);
}

void ConstrainTrackSizes(const TSizeConstraints& C, TPoint& MinTrack, TPoint& MaxTrack) {
  if (C.MinWidth > 0) MinTrack.X = C.MinWidth;
  if (C.MinHeight > 0) MinTrack.Y = C.MinHeight;
  if (C.MaxWidth > 0) MaxTrack.X = C.MaxWidth;
  if (C.MaxHeight > 0) MaxTrack.Y = C.MaxHeight;
  MaxTrack.X = std::max(MaxTrack.X, MinTrack.X);
  MaxTrack.Y = std::max(MaxTrack.Y, MinTrack.Y);
}
