// The framework dialog: built in code or from a DIALOG template whose items become the
// framework's controls, run modally with the other windows of its process disabled, with
// the standard OK, Cancel and Help responses. The decisions that need no window (which
// control an item becomes, the group of a radio button or picture, the Z-order of nested
// group boxes, the tab stops of radio groups, the dialog keys) are plain functions here,
// built and tested in every build.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.h"

// What a template item becomes, by its window class and style word.
enum class TItemControl {
  IconImage, BitmapImage, Static, CheckBox, RadioButton, GroupBox, ButtonImage, Button, Memo,
  Edit, ListBox, ComboBox, ScrollBar, Invalid
};
TItemControl ControlForItem(std::u16string_view ClassName, uint32_t Style);
// The bitmap of a "Button" or "BorBtn" item with bit 0x8000: the item's ID + 1000.
constexpr int32_t ButtonImageBitmapId(int32_t ItemId) { return ItemId + 1000; }
// "%s: is invalid Class Name. Cannot define standard class." (resource string).
std::u16string InvalidClassNameText(const std::u16string& ClassName);

// The process switch that keeps Help buttons visible: any argument equal to
// "-AlwaysShowHelp" without regard to case.
bool HasAlwaysShowHelp(const std::vector<std::u16string>& Args);
extern bool AlwaysShowHelp;
// Start-up: the switch from the process's command line.
void InitDialog();
void DoneDialog();

// The group box of Boxes that intersects R and has the smallest area; -1 when none does.
int32_t SmallestIntersectingBox(const TRect& R, const std::vector<TRect>& Boxes);
// The order in which group boxes are sent to the back, so that outer boxes end up behind
// the inner ones: indexes into Boxes.
std::vector<int32_t> GroupBoxBackOrder(const std::vector<TRect>& Boxes);

// An enabled push button as the dialog weighs it for its default and cancel buttons.
struct TButtonWeight {
  int32_t ModalResult = 0;
  bool Default = false, Cancel = false;
};
struct TButtonChoice {
  int32_t Default = -1, Cancel = -1; // indexes into the buttons; -1: none
};
// OK before Yes for the default, Cancel before No for the cancel button; a button already
// marked default or cancel always takes that part. The rules are independent: one button
// marked default with the Cancel result is both.
TButtonChoice ChooseDefaultAndCancel(const std::vector<TButtonWeight>& Buttons);

// One entry of the tab-order list as the radio filter sees it.
struct TTabEntry {
  bool Radio = false;
  const void* Group = nullptr; // two radios without group count as one group
  bool Checked = false;
};
// Which entries stay: a radio group keeps one tab stop, at its checked button, or at its
// first button when none is checked.
std::vector<bool> FilterRadioTabStops(const std::vector<TTabEntry>& Entries);

// What a dialog key does. Alt+F4 on a dialog whose Close item is missing or off goes on to
// the system, whose own key handling must see it (taken away, the Alt alone would leave the
// dialog in menu mode); the dialog then refuses the close command that the system sends.
enum class TDialogKeyAction { PassOn, SysClose };
struct TDialogKey {
  uint32_t Key = 0;
  bool Shift = false, Alt = false, Ctrl = false;
};
TDialogKeyAction DialogKeyAction(const TDialogKey& K, bool NoCancelButton, bool CloseEnabled);

#ifdef _WIN32
#include <initializer_list>
#include <memory>

#include "gui/vcl/graphics.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/winobj.h"

// The picture control that icon and bitmap items become; not of the family.
class TOWLImage : public TGraphicControl {
  TBX_CLASS_NAME(TOWLImage)
public:
  TOWLImage(TWinControl* AParent, int32_t ID);
  ~TOWLImage() override;
  const TWindowAttr& Attr() const { return FAttr; }
  // Takes ownership of an icon or a bitmap handle (the other is dropped).
  void SetIcon(void* Icon);
  void SetBitmap(void* Bitmap);
  void* IconHandle() const { return FIcon; }
  void* BitmapHandle() const { return FBitmap; }
  int32_t BitmapResourceId = 0; // the integer resource the bitmap came from, if any

protected:
  void Paint(TCanvas& Canvas) override;

private:
  void Clear();
  TWindowAttr FAttr;
  void* FIcon = nullptr;
  void* FBitmap = nullptr;
};


class TAppWndDisabler;

class TDialog : public TWindowsObject {
  TBX_CLASS_NAME(TDialog)
public:
  TDialog(TComponent* AParent, const std::u16string& Title);
  // From the DIALOG resource of this module; an empty dialog when it is missing.
  TDialog(TComponent* AParent, const TWinID& ResourceID);
  TDialog(TComponent* AParent, TDialogResourceReader& DRR);
  ~TDialog() override;

  // The control a template item becomes; raises ECreateDialog for an unknown class.
  virtual TControl* CreateControlForItem(TDialogItem& Item, TDialogResourceReader& Reader);
  virtual void EndDlg(int32_t ARetValue);
  virtual int32_t Execute();
  virtual uint16_t GetHelpTopic() { return FHelpTopic; }

  void Ok();
  void Cancel();
  void Help();
  bool OWLCreate() override;
  void SetupWindow() override;
  bool CloseQuery() override;
  void CloseWindow() override;
  bool TakeHelpTopicFromButton(uint16_t Topic) override;
  TPoint CreationOffset() override { return FDelta; }
  const TTable& Responses() const override;
  void Dispatch(TMessage& M) override;

  bool IsModal() const { return FIsModal; }
  bool BuiltFromTemplate() const { return FBuilt; }
  bool NoCancelButton() const { return FNoCancelButton; }
  int32_t DisableLevel() const { return FDisableLevel; }
  bool DontSaveFocus = false;
  uint16_t HelpTopicFromButton() const { return FHelpTopicFromButton; }
  uint16_t HelpTopic() const { return FHelpTopic; }
  void SetHelpTopic(uint16_t Value) { FHelpTopic = Value; }
  std::u16string HelpWindow;

  TWndHandle GetItemHandle(int32_t DlgItemID);
  intptr_t SendDlgItemMsg(int32_t DlgItemID, uint32_t AMsg, uintptr_t WParam, intptr_t LParam);
  void DisableOtherWindows();
  void EnableOtherWindows();
  // The radio buttons of a group keep one tab stop; the others lose it.
  void ApplyRadioTabStops();
  // Anchors of the controls with these IDs, found as GetResource finds them; an ID without
  // a control and a control that refuses the change are passed over without a word.
  void SetAnchorsById(TAnchors Value, std::initializer_list<int32_t> Ids);
  // Anchors of every control given that is not nil.
  void SetAnchorsByControl(TAnchors Value, std::initializer_list<TControl*> Controls);
  // The dialog cannot be made smaller than it is now.
  void SetMinConstraintsByCurrent();

private:
  bool BuildFromTemplate(TDialogResourceReader& DRR);
  void LinkLabels();
  void ArrangeControls();
  bool DialogKey(TMessage& M);
  bool CloseItemEnabled();

  TPoint FDelta{0, 0};
  bool FIsModal = false;
  bool FBuilt = false;
  int32_t FDisableLevel = 0;
  // The nestable disabling of the other windows, made by the outermost call.
  std::unique_ptr<TAppWndDisabler> FDisabler;
  bool FNoCancelButton = false;
  // Shift+Alt+F4 closes also where the Close item is off.
  bool FForcedClose = false;
  uint16_t FHelpTopicFromButton = 0;
  uint16_t FHelpTopic = 0;
};
#endif
