/*
 * Hands out the identifiers of title-bar buttons and computes where such a button sits and how
 * high a rolled-up form is. The live identifiers are kept in a tree that exists only while it has
 * members, so the query functions test the pointer first. The geometry functions take the metrics
 * as a parameter and touch no shared state, which lets them run on made-up values.
 */
#include "gui/controls/zyxcaptbtn.h"

#include <memory>

#include "containers/zyxsets.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {
uint16_t IdCounter = FirstCaptionButtonID;
std::unique_ptr<TIRBTree> LiveIds;
} // namespace

// The counter moves on even when the set has been freed, so the next call does not hand out a
// released number again.
uint16_t NewCaptionButtonID() {
  uint16_t id = IdCounter++;
  if (!LiveIds) LiveIds = std::make_unique<TIRBTree>();
  LiveIds->Insert(id);
  return id;
}

void ReleaseCaptionButtonID(uint16_t Id) {
  if (!LiveIds || !LiveIds->Has(Id)) return;
  LiveIds->Delete(Id);
  if (LiveIds->IsEmpty()) LiveIds.reset();
}

// Identifiers have 16 bits, so larger values are turned away before the cast to a signed number.
bool IsCaptionButtonID(uint32_t Id) { return LiveIds && Id <= 0xFFFF && LiveIds->Has(static_cast<int32_t>(Id)); }
bool CaptionButtonIDSetExists() { return LiveIds != nullptr; }

int32_t CaptionButtonLook(TZYXCaptionButtonStates States) {
  if (States & CaptionStateBit(cbsPressed)) return 3;
  if (States & CaptionStateBit(cbsHot)) return 1;
  if (States & CaptionStateBit(cbsInactive)) return 2;
  return 0;
}

TCaptionMetrics TCaptionMetrics::OfSystem() {

  TCaptionMetrics m;
  m.CxSize = plat::SystemMetric(plat::sm::CxSize);
  m.CySize = plat::SystemMetric(plat::sm::CySize);
  m.CxSmSize = plat::SystemMetric(plat::sm::CxSmSize);
  m.CySmSize = plat::SystemMetric(plat::sm::CySmSize);
  m.CxDlgFrame = plat::SystemMetric(plat::sm::CxDlgFrame);
  m.CyDlgFrame = plat::SystemMetric(plat::sm::CyDlgFrame);
  m.CxFrame = plat::SystemMetric(plat::sm::CxFrame);
  m.CyFrame = plat::SystemMetric(plat::sm::CyFrame);
  m.CyBorder = plat::SystemMetric(plat::sm::CyBorder);
  m.CyCaption = plat::SystemMetric(plat::sm::CyCaption);
  m.CySmCaption = plat::SystemMetric(plat::sm::CySmCaption);
  return m;
}

TRect CaptionButtonBounds(TCaptionBorderStyle Border, int32_t WindowWidth, uint32_t Style,
                          uint32_t ExStyle, const TCaptionMetrics& M) {
  using enum TCaptionBorderStyle;
  int32_t cx = M.CxSize, cy = M.CySize, fx = M.CxFrame, fy = M.CyFrame;
  switch (Border) {
  case bsSingle:
  case bsDialog:
    fx = M.CxDlgFrame;
    fy = M.CyDlgFrame;
    break;
  case bsToolWindow:
    cx = M.CxSmSize;
    cy = M.CySmSize;
    fx = M.CxDlgFrame;
    fy = M.CyDlgFrame;
    break;
  case bsSizeToolWin:
    cx = M.CxSmSize;
    cy = M.CySmSize;
    break;
  // bsNone and bsSizeable keep the normal button size and the sizing frame.
  default:
    break;
  }
  // (0, 0, cx, cy) moved to the right end of the caption, shrunk by 2 on every side.
  int32_t left = WindowWidth - fx - cx + 2, top = fy + 2;
  int32_t w = cx - 4;
  int32_t shift = 0;
  if (Style & plat::ws::SysMenu) shift += w + 2;
  // Windows shows both boxes as soon as one of the two styles is set, so either one makes room for
  // two buttons.
  if (Style & (plat::ws::MinimizeBox | plat::ws::MaximizeBox)) shift += 2 * (w + 2);
  if (ExStyle & plat::ws::ExContextHelp) shift += w + 2;
  // With a window 400 wide, a frame of 3 and buttons 18 wide, left is 379 and w is 14; a system
  // menu shifts it by 16 to 363.
  left -= shift;
  return TRect{left, top, left + w, top + cy - 4};
}

int32_t RolledCaptionHeight(TCaptionBorderStyle Border, const TCaptionMetrics& M) {
  using enum TCaptionBorderStyle;
  switch (Border) {
  case bsSingle:
  case bsDialog: return 2 * M.CyDlgFrame + M.CyCaption;
  case bsToolWindow: return 2 * M.CyBorder + M.CySmCaption;
  case bsSizeToolWin: return 2 * M.CyFrame + M.CySmCaption;
  default: return 2 * M.CyFrame + M.CyCaption;
  }
}
