/*
 * Decides which control stands for a dialog item, and how group boxes, default buttons, radio tab
 * stops and closing keys are treated. The choices about boxes, buttons, tab stops and keys depend
 * on their arguments alone and answer with indexes, flags or an action, leaving it to the caller
 * to apply them. The one shared state is AlwaysShowHelp, which InitDialog reads from the command
 * line.
 */
#include "gui/winobj/dialog.h"

#include "platform/format.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/unicode.h"
#include "platform/winctl.h"
#include "resources/winobj_ids.h"

namespace {
// The low four bits hold one number, not separate flags, so they are masked and compared whole:
// 0x50010003 gives 3, an automatic check box.
constexpr uint32_t ssTypeMask = 0xF, ssIcon = 3, ssBitmap = 14;
constexpr uint32_t bsTypeMask = 0xF, bsCheckBox = 2, bsAutoCheckBox = 3, bsRadioButton = 4,
                   bsGroupBox = 7, bsAutoRadioButton = 9, bsBitmapBit = 0x8000;
constexpr uint32_t esMultiline = 0x4;

bool Is(std::u16string_view A, std::u16string_view B) { return plat::SameTextAscii(A, B); }

TItemControl ButtonKind(uint32_t Style) {
  return Style & bsBitmapBit ? TItemControl::ButtonImage : TItemControl::Button;
}

// Widened before multiplying, as the product of two 32-bit sides can overflow.
int64_t Area(const TRect& R) { return int64_t(R.Width()) * R.Height(); }

bool Intersects(const TRect& A, const TRect& B) {
  // Strict comparisons: rectangles that only share an edge, one ending at 10 and the other
  // starting at 10, do not intersect.
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}
bool Inside(const TRect& Inner, const TRect& Outer) {
  // Shared edges count as inside, so two equal rectangles lie inside each other.
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}
} // namespace

TItemControl ControlForItem(std::u16string_view ClassName, uint32_t Style) {
  if (Is(ClassName, u"Static") || Is(ClassName, u"BorStatic")) {
    switch (Style & ssTypeMask) {
    case ssIcon: return TItemControl::IconImage;
    case ssBitmap: return TItemControl::BitmapImage;
    default: return TItemControl::Static;
    }
  }
  if (Is(ClassName, u"Button")) {
    switch (Style & bsTypeMask) {
    case bsCheckBox:
    case bsAutoCheckBox: return TItemControl::CheckBox;
    case bsRadioButton:
    case bsAutoRadioButton: return TItemControl::RadioButton;
    case bsGroupBox: return TItemControl::GroupBox;
    default: return ButtonKind(Style); // three-state boxes included
    }
  }
  if (Is(ClassName, u"Edit")) return Style & esMultiline ? TItemControl::Memo : TItemControl::Edit;
  if (Is(ClassName, u"BorCheck")) return TItemControl::CheckBox;
  if (Is(ClassName, u"BorRadio")) return TItemControl::RadioButton;
  if (Is(ClassName, u"BorShade")) return TItemControl::GroupBox;
  if (Is(ClassName, u"BorBtn")) return ButtonKind(Style);
  if (Is(ClassName, u"ListBox")) return TItemControl::ListBox;
  if (Is(ClassName, u"ComboBox")) return TItemControl::ComboBox;
  if (Is(ClassName, u"ScrollBar")) return TItemControl::ScrollBar;
  return TItemControl::Invalid;
}

std::u16string InvalidClassNameText(const std::u16string& ClassName) {
  return Format(plat::LoadResString(IDS_WO_INVALID_CLASS_NAME), {ClassName});
}

bool AlwaysShowHelp = false;

bool HasAlwaysShowHelp(const std::vector<std::u16string>& Args) {
  for (const auto& a : Args)
    if (Is(a, u"-AlwaysShowHelp")) return true;
  return false;
}

void InitDialog() { AlwaysShowHelp = HasAlwaysShowHelp(plat::ProcessParams()); }
void DoneDialog() { AlwaysShowHelp = false; }

int32_t SmallestIntersectingBox(const TRect& R, const std::vector<TRect>& Boxes) {
  int32_t best = -1;
  for (size_t i = 0; i < Boxes.size(); ++i) {
    if (!Intersects(R, Boxes[i])) continue;
    // Of boxes with equal area the first stays. Without any intersecting box the answer is -1.
    if (best < 0 || Area(Boxes[i]) < Area(Boxes[best])) best = static_cast<int32_t>(i);
  }
  return best;
}

std::vector<int32_t> GroupBoxBackOrder(const std::vector<TRect>& Boxes) {
  std::vector<int32_t> left(Boxes.size()), order;
  for (size_t i = 0; i < Boxes.size(); ++i) left[i] = static_cast<int32_t>(i);
  // Each round moves the candidate to any box inside it, so the one taken holds no smaller box
  // still waiting: inner boxes come before those around them. With box 1 inside box 0 and box 2
  // apart, the order is 1, 0, 2. Of equal boxes the later comes first.
  while (!left.empty()) {
    size_t cand = 0;
    for (size_t i = 1; i < left.size(); ++i)
      if (Inside(Boxes[left[i]], Boxes[left[cand]])) cand = i;
    order.push_back(left[cand]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(cand));
  }
  return order;
}

TButtonChoice ChooseDefaultAndCancel(const std::vector<TButtonWeight>& Buttons) {
  constexpr int32_t mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;
  TButtonChoice c;
  auto markedDefault = [&] { return c.Default >= 0 && Buttons[c.Default].Default; };
  auto markedCancel = [&] { return c.Cancel >= 0 && Buttons[c.Cancel].Cancel; };
  for (int32_t i = 0; i < static_cast<int32_t>(Buttons.size()); ++i) {
    const TButtonWeight& b = Buttons[i];
    // OK replaces any choice but a marked one, while Yes only fills an empty place: unmarked Yes
    // and OK give OK in either order. Cancel and No work alike below.
    if ((b.ModalResult == mrOk && !markedDefault()) || (b.ModalResult == mrYes && c.Default < 0))
      c.Default = i;
    if ((b.ModalResult == mrCancel && !markedCancel()) || (b.ModalResult == mrNo && c.Cancel < 0))
      c.Cancel = i;
    // A mark beats every modal result, and the last marked button wins.
    if (b.Default) c.Default = i;
    if (b.Cancel) c.Cancel = i;
  }
  return c;
}

std::vector<bool> FilterRadioTabStops(const std::vector<TTabEntry>& Entries) {
  std::vector<bool> keep(Entries.size(), true);
  for (size_t i = 0; i < Entries.size(); ++i) {
    // The first radio button kept in a group decides for those after it: unchecked followers lose
    // their stop. Unchecked, checked, unchecked leaves only the second; with none checked the
    // first stays, so the group can still be reached by Tab.
    if (!Entries[i].Radio || !keep[i]) continue;
    bool checkedFollower = false;
    for (size_t j = i + 1; j < Entries.size(); ++j) {
      if (!Entries[j].Radio || !keep[j] || Entries[j].Group != Entries[i].Group) continue;
      if (Entries[j].Checked)
        checkedFollower = true;
      else
        keep[j] = false;
    }
    // Gives up its own stop only when a checked button follows to take it.
    if (checkedFollower && !Entries[i].Checked) keep[i] = false;
  }
  return keep;
}

TDialogKeyAction DialogKeyAction(const TDialogKey& K, bool NoCancelButton, bool CloseEnabled) {
  // Only a bare Escape counts, and only without a cancel button; it closes nothing while closing
  // is disabled.
  if (K.Key == plat::vk::Escape && !K.Shift && !K.Alt && !K.Ctrl && NoCancelButton)
    return CloseEnabled ? TDialogKeyAction::SysClose : TDialogKeyAction::PassOn;
  if (K.Key == plat::vk::F4 && K.Alt) {
    // Shift+Alt+F4 closes whatever CloseEnabled says; plain Alt+F4 and chords with Ctrl are passed
    // on.
    if (K.Shift && !K.Ctrl) return TDialogKeyAction::SysClose;
    return TDialogKeyAction::PassOn;
  }
  return TDialogKeyAction::PassOn;
}
