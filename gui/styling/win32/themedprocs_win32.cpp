#include "gui/styling/themedprocs.h"

namespace {

// R |= the parts of Tab outside a rounded outline reaching 3 pixels below it.
void AddTabCorners(plat::TRegion R, const TRect& Tab, int32_t ExtraWidth) {
  constexpr int32_t Corner = 5, Below = 3;
  plat::TRegion piece = plat::CreateRectRegion(Tab);
  plat::TRegion round = plat::CreateRoundRectRegion(
      {Tab.Left, Tab.Top, Tab.Right + ExtraWidth, Tab.Bottom + Below}, Corner, Corner);
  plat::CombineRegions(piece, piece, round, plat::TRegionOp::Diff);
  plat::CombineRegions(R, R, piece, plat::TRegionOp::Or);
  plat::DeleteRegion(round);
  plat::DeleteRegion(piece);
}

void AddRect(plat::TRegion R, const TRect& Rect, plat::TRegionOp Op) {
  plat::TRegion piece = plat::CreateRectRegion(Rect);
  plat::CombineRegions(R, R, piece, Op);
  plat::DeleteRegion(piece);
}

} // namespace

plat::TRegion TabRowRegion(const std::vector<TRect>& Tabs, int32_t Selected, bool MultiLine,
                           const TRect& Client) {
  if (Tabs.empty()) return plat::CreateRectRegion(Client);
  plat::TRegion r = plat::CreateRectRegion({});
  const int32_t lastRight = Tabs.back().Right;
  for (int32_t i = 0; i < static_cast<int32_t>(Tabs.size()); ++i) {
    const TRect& t = Tabs[i];
    const bool selected = i == Selected;
    if (selected) {
      // The selected tab stands out 2 pixels: whatever its neighbours gave there goes.
      const TRect grown{t.Left - 2, t.Top - 2, t.Right + 2, t.Bottom + 2};
      AddRect(r, grown, plat::TRegionOp::Diff);
      AddTabCorners(r, grown, 1);
    } else {
      AddTabCorners(r, t, 0);
    }
    if (t.Right == lastRight) {
      const int32_t shift = selected ? (MultiLine ? 2 : 4) : 0;
      AddRect(r, {t.Right + shift, t.Top, t.Right + shift + 2, t.Bottom}, plat::TRegionOp::Or);
    }
  }
  return r;
}
