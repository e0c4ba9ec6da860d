/*
 * Keeps a reference-counted registry of window classes, finds the entry that fits an object, and
 * computes where a client area lies inside its window. Adding and removing look an entry up by its
 * class key, while the lookup for an object runs the instance test of the entries in turn. The
 * caller holds the registry pointer, and all three registry functions accept a null one. The
 * styler's static functions are reached through a table of function pointers.
 */
#include "gui/styling/zyxthememgr.h"

#include "gui/styling/grstyler.h"
#include "platform/winctl.h"

namespace {
void* KeyOfClass(const TClassRef& C) { return const_cast<std::type_info*>(C.Key); }

bool StylerZYXTheme() { return TConcreteStyler::IsZYXThemeEnabled(); }
bool StylerDialogBackground(void* DC, const TRect& R) {
  return TConcreteStyler::DrawDialogBackground(DC, R);
}
void StylerParamsChanged(bool ARecreateStyler) { TConcreteStyler::ParamsChanged(ARecreateStyler); }
} // namespace

TThemeStylerCalls ThemeStylerCalls{StylerZYXTheme, StylerDialogBackground, StylerParamsChanged};

void AddPseudoDlg(std::unique_ptr<TPseudoDlgColl>& Registry, const TClassRef& AClass,
                  bool UseParentBckgnd) {
  if (!AClass) return;
  if (!Registry) Registry = std::make_unique<TPseudoDlgColl>();
  int32_t index;
  if (Registry->Search(KeyOfClass(AClass), index)) {
    ++Registry->At(index)->RefCount;
    return;
  }
  Registry->Insert(new TPseudoDlgInfo(AClass, UseParentBckgnd));
}

void RemovePseudoDlg(std::unique_ptr<TPseudoDlgColl>& Registry, const TClassRef& AClass) {
  int32_t index;
  if (!Registry || !AClass || !Registry->Search(KeyOfClass(AClass), index)) return;
  TPseudoDlgInfo* info = Registry->At(index);
  if (--info->RefCount > 0) return;
  Registry->Free(info);
  if (Registry->Count() == 0) Registry.reset();
}

TPseudoDlgInfo* FindPseudoDlg(const TPseudoDlgColl* Registry, const TObject* Obj) {
  if (!Registry || !Obj) return nullptr;
  auto* r = const_cast<TPseudoDlgColl*>(Registry);
  // A key search would miss descendants, whose keys differ from the registered class's, hence the
  // linear scan. When a class and its ancestor are both registered, the lower key wins, not the
  // closer class.
  for (int32_t i = 0; i < r->Count(); ++i)
    if (TPseudoDlgInfo* info = r->At(i); info->fClass.IsInstance && info->fClass.IsInstance(Obj))
      return info;
  return nullptr;
}

TRect ClientRectInWindow(const TWindowFrameInfo& Info, int32_t BorderWidth, int32_t CyCaption,
                         int32_t CySmCaption) {
  const TRect& w = Info.WindowRect;
  TRect r{0, 0, w.Width(), w.Height()};
  int32_t dx = BorderWidth + Info.CxWindowBorders, dy = BorderWidth + Info.CyWindowBorders;
  r.Left += dx;
  r.Right -= dx;
  r.Top += dy;
  r.Bottom -= dy;
  // Either bit is enough. With a 300 x 200 window, borders 3 and 4, BorderWidth 0 and a caption of
  // 19, the top becomes 4 + 19 = 23.
  if (Info.Style & (plat::ws::Border | plat::ws::DlgFrame))
    r.Top += (Info.ExStyle & plat::ws::ExToolWindow) ? CySmCaption : CyCaption;
  return r;
}
