/*
 * Builds dialogs from a resource or from a title alone, prepares their controls and runs them
 * modally or modelessly. A resource constructor makes one control for each template item and then
 * links labels to the controls they name. Execute disables the other windows, creates the dialog
 * and runs the modal loop; SetupWindow settles groups, default buttons and tab stops. Buttons, the
 * close box and the help key all pass through the response table to Ok, Cancel and Help, and
 * FIsModal decides whether the first two end a modal run or close a window.
 */
#include <memory>

#include "core/zyxwinutils.h"
#include "gui/controls/zyxdialog.h"
#include "gui/controls/zyxwin.h"
#include "gui/vcl/forms.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/helpcalls.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owlcheckbox.h"
#include "gui/winobj/owlcombobox.h"
#include "gui/winobj/owledit.h"
#include "gui/winobj/owlgroupbox.h"
#include "gui/winobj/owllistbox.h"
#include "gui/winobj/owlradio.h"
#include "gui/winobj/owlscrollbar.h"
#include "gui/winobj/owlstatic.h"
#include "platform/dlgres.h"
#include "gui/controls/zyxstyleform.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {
constexpr int32_t idOk = 1, idCancel = 2, idDlgHelp = 9;

// A static text can lead to an edit, memo, list box or combo box; a group box can also lead to a
// radio button or check box.
bool IsLabelTarget(TControl* C, bool ForGroupBox) {
  if (dynamic_cast<TOWLEdit*>(C) || dynamic_cast<TOWLMemo*>(C) || dynamic_cast<TOWLListBox*>(C) ||
      dynamic_cast<TOWLComboBox*>(C))
    return true;
  return ForGroupBox && (dynamic_cast<TOWLRadioButton*>(C) || dynamic_cast<TOWLCheckBox*>(C));
}
} // namespace

// ---- TOWLImage ----

TOWLImage::TOWLImage(TWinControl* AParent, int32_t ID) : TGraphicControl(AParent) {
  FAttr.Id = ID;
  if (AParent) SetParent(AParent);
}

TOWLImage::~TOWLImage() { Clear(); }

// The image owns its handle: both setters and the destructor release it here, so a caller must not
// free a handle after passing it in. As the setters clear first, at most one of the two handles is
// held at a time.
void TOWLImage::Clear() {
  plat::DestroyIconHandle(FIcon);
  plat::DeleteBitmapHandle(FBitmap);
  FIcon = FBitmap = nullptr;
}

void TOWLImage::SetIcon(void* Icon) {
  Clear();
  FIcon = Icon;
  Invalidate();
}

void TOWLImage::SetBitmap(void* Bitmap) {
  Clear();
  FBitmap = Bitmap;
  Invalidate();
}

void TOWLImage::Paint(TCanvas& Canvas) {
  if (FIcon) plat::DrawIconHandle(Canvas.Handle(), 0, 0, FIcon);
  if (FBitmap) plat::DrawBitmapHandle(Canvas.Handle(), 0, 0, FBitmap);
}

// ---- TDialog ----

TDialog::TDialog(TComponent* AParent, const std::u16string& Title) : TWindowsObject(AParent) {
  SetWindowStyle(plat::ws::Popup | plat::ws::Caption);
  BorderStyle = TFormBorderStyle::bsDialog;
  SetCaption(Title);
}

TDialog::TDialog(TComponent* AParent, const TWinID& ResourceID) : TWindowsObject(AParent) {
  // The reader is needed only during the build. An invalid resource does not throw here; FBuilt
  // records whether the build was completed.
  TDialogResourceReader reader(ResourceID);
  FBuilt = BuildFromTemplate(reader);
}

TDialog::TDialog(TComponent* AParent, TDialogResourceReader& DRR) : TWindowsObject(AParent) {
  FBuilt = BuildFromTemplate(DRR);
}

TDialog::~TDialog() {
  // The counterpart of OWLCreate, which registers only dialogs without WS_POPUP; both must reach
  // the same answer from the style.
  if (!(WindowStyle() & plat::ws::Popup)) UnregisterThemedDialog(this, ClassRefOf<TDialog>());
  if (FDisableLevel > 0) {
    // Whatever the nesting, one call now ends it: a level of 3 becomes 1, and EnableOtherWindows
    // takes it to 0 and drops FDisabler.
    FDisableLevel = 1;
    EnableOtherWindows();
  }
}

bool TDialog::BuildFromTemplate(TDialogResourceReader& DRR) {
  bool ok = false;
  if (DRR.Valid()) {
    try {
      SetColor(clBtnFace);
      SetCaption(DRR.Title());
      // WS_VISIBLE is kept out of the stored style, so a template that asks for a visible dialog
      // does not put that bit into the word. A child dialog also loses its caption.
      uint32_t style = DRR.Template.style & ~plat::ws::Visible;
      if (style & plat::ws::Child) style &= ~plat::ws::Caption;
      SetWindowStyle(style);
      SetBoundsRect(DRR.GetBoundsRect());
      for (int32_t i = 0; i < DRR.Count(); ++i) CreateControlForItem(*DRR.Item(i), DRR);
      // A label is linked to the control that follows it, so all items must exist by now.
      LinkLabels();
      ok = true;
    } catch (const std::exception&) {
      // An item the framework cannot make ends the build; what was made stays.
    }
  }
  // From here on the steps also run after a failed build, so a partly built dialog still gets its
  // keyboard handler and border.
  EnableKBHandler();
  if (WindowStyle() & plat::ws::ThickFrame) {
    BorderStyle = TFormBorderStyle::bsSizeable;
  } else {
    BorderStyle = TFormBorderStyle::bsDialog;
  }
  return ok;
}

// Makes the control for one template item. The item's class name and style choose the kind, and an
// unknown kind throws, which BuildFromTemplate turns into a failed build.
TControl* TDialog::CreateControlForItem(TDialogItem& Item, TDialogResourceReader& Reader) {
  const std::u16string cls = Item.WindowClassName();
  auto image = [&](int32_t Id) {
    auto img = std::make_unique<TOWLImage>(this, Id);
    const TDlgItemTemplate& t = Item.Template;
    // A template gives a position and a size in dialog units, while the rectangle wants edges: x
    // 10 with cx 20 becomes left 10 and right 30 before the conversion to pixels.
    img->SetBoundsRect(Reader.DlgToPix(TRect{t.x, t.y, t.x + t.cx, t.y + t.cy}));
    // Pictures are painted over the controls made before them.
    SetControlIndex(img.get(), ControlCount() - 1);
    return img;
  };
  switch (ControlForItem(cls, Item.Template.style)) {
  case TItemControl::IconImage: {
    auto img = image(Item.Template.id);
    // Until release, the unique_ptr frees the image if loading its picture throws.
    img->SetIcon(Reader.LoadIcon(Item.InitialTextId()));
    return img.release();
  }
  case TItemControl::BitmapImage: {
    auto img = image(Item.Template.id);
    img->SetBitmap(Reader.LoadBitmap(Item.InitialTextId()));
    return img.release();
  }
  case TItemControl::ButtonImage: {
    // The image gets id 0; the item's own id serves only to find the bitmap.
    auto img = image(0);
    img->BitmapResourceId = ButtonImageBitmapId(Item.Template.id);
    img->SetBitmap(Reader.LoadBitmap(TWinID::FromInt(
        static_cast<TWinIDBase>(img->BitmapResourceId))));
    return img.release();
  }
  case TItemControl::Static: return CreateFromTemplate<TOWLStatic>(this, Item, Reader);
  case TItemControl::CheckBox: return CreateFromTemplate<TOWLCheckBox>(this, Item, Reader);
  case TItemControl::RadioButton: return CreateFromTemplate<TOWLRadioButton>(this, Item, Reader);
  case TItemControl::GroupBox: return CreateFromTemplate<TOWLGroupBox>(this, Item, Reader);
  case TItemControl::Button: return CreateFromTemplate<TOWLButton>(this, Item, Reader);
  case TItemControl::Memo: return CreateFromTemplate<TOWLMemo>(this, Item, Reader);
  case TItemControl::Edit: return CreateFromTemplate<TOWLEdit>(this, Item, Reader);
  case TItemControl::ListBox: return CreateFromTemplate<TOWLListBox>(this, Item, Reader);
  case TItemControl::ComboBox: return CreateFromTemplate<TOWLComboBox>(this, Item, Reader);
  case TItemControl::ScrollBar: return CreateFromTemplate<TOWLScrollBar>(this, Item, Reader);
  case TItemControl::Invalid: break;
  }
  throw ECreateDialog(InvalidClassNameText(cls));
}

// Runs from the end towards the start so that labels in a row share a target. With static A,
// static B and an edit, B is linked to the edit first; A then finds B and takes over its target.
// The last control has nothing after it and is skipped, and with fewer than two controls the loop
// does not run.
void TDialog::LinkLabels() {
  for (int32_t i = ControlCount() - 2; i >= 0; --i) {
    TControl* c = Controls(i);
    auto* st = dynamic_cast<TOWLStatic*>(c);
    auto* gb = dynamic_cast<TOWLGroupBox*>(c);
    if (!st && !gb) continue;
    TControl* next = Controls(i + 1);
    if (auto* s2 = dynamic_cast<TOWLStatic*>(next))
      next = s2->FocusControl();
    else if (auto* g2 = dynamic_cast<TOWLGroupBox*>(next))
      next = g2->FocusControl();
    if (!next || !IsLabelTarget(next, gb != nullptr)) continue;
    // The cast relies on IsLabelTarget accepting only windowed controls; a class added there must
    // be one too.
    auto* target = static_cast<TWinControl*>(next);
    if (st)
      st->SetFocusControl(target);
    else
      gb->SetFocusControl(target);
  }
}

bool TDialog::OWLCreate() {
  if (WindowStyle() & plat::ws::Popup)
    CollectThemedForms(this);
  else
    RegisterThemedDialog(this, ClassRefOf<TDialog>(), false);
  return TWindowsObject::OWLCreate();
}

// The topic only waits here. SetupWindow adopts it if the dialog has none of its own, so it has to
// arrive before that check.
bool TDialog::TakeHelpTopicFromButton(uint16_t Topic) {
  FHelpTopicFromButton = Topic;
  return true;
}

void TDialog::SetupWindow() {
  TWindowsObject::SetupWindow();
  if (GetHelpTopic() == 0) {
    FHelpTopic = FHelpTopicFromButton;
    // The help button is looked up for hiding only when no topic was found from either source and
    // AlwaysShowHelp is off.
    TWndHandle help = FHelpTopic == 0 && !AlwaysShowHelp ? GetItemHandle(idDlgHelp) : nullptr;
    // The item may be a bare window without a control object; then the window itself is hidden.
    if (TWinControl* c = help ? TWinControl::FindControl(help) : nullptr) {
      c->Hide();
    } else if (help) {
      plat::ShowWindowAs(help, plat::TWindowShow::Hide);
    }
  }
  // The order matters: ArrangeControls assigns the radio buttons to their groups, and
  // ApplyRadioTabStops reads those groups.
  ArrangeControls();
  ApplyRadioTabStops();
}

// Puts radio buttons and images into the smallest group box they intersect, picks the default and
// cancel buttons, and sends the group boxes behind the other controls.
void TDialog::ArrangeControls() {
  std::vector<TOWLGroupBox*> boxes;
  std::vector<TButton*> buttons;
  std::vector<TButtonWeight> weights;
  // The rectangles keep the order of boxes, so an index found among them is also an index into
  // boxes.
  auto boxRects = [&] {
    std::vector<TRect> r;
    for (auto* b : boxes) r.push_back(b->BoundsRect());
    return r;
  };
  // Group boxes found later in the pass count too: collect them first.
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (auto* g = dynamic_cast<TOWLGroupBox*>(Controls(i))) boxes.push_back(g);
  for (int32_t i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (auto* r = dynamic_cast<TOWLRadioButton*>(c)) {
      int32_t b = SmallestIntersectingBox(r->BoundsRect(), boxRects());
      r->SetGroup(b >= 0 ? boxes[b] : nullptr);
    } else if (auto* img = dynamic_cast<TOWLImage*>(c)) {
      int32_t b = SmallestIntersectingBox(img->BoundsRect(), boxRects());
      if (b >= 0) {
        // Both rectangles are read before the parent changes, while they share the dialog's
        // coordinates. An image at left 120 in a box at left 100 then gets left 20 inside the box.
        TRect g = boxes[b]->BoundsRect(), r = img->BoundsRect();
        img->SetParent(boxes[b]);
        img->SetBounds(r.Left - g.Left, r.Top - g.Top, r.Width(), r.Height());
        --i; // the same position holds the next control now
      }
    } else if (auto* btn = dynamic_cast<TButton*>(c); btn && btn->Enabled()) {
      // Disabled buttons are not collected, so they cannot be chosen as default or cancel. The two
      // vectors grow together, which lets the choice's index address buttons.
      buttons.push_back(btn);
      weights.push_back({btn->ModalResult, btn->Default, btn->Cancel});
    }
  }
  const TButtonChoice choice = ChooseDefaultAndCancel(weights);
  if (choice.Default >= 0) buttons[choice.Default]->Default = true;
  // A negative index means that no button fits; DialogKey later passes this on when it decides
  // what a key does.
  if (choice.Cancel >= 0)
    buttons[choice.Cancel]->Cancel = true;
  else
    FNoCancelButton = true;
  // Each box is sent to the very bottom in turn, so the last one in this order ends up behind the
  // rest.
  for (int32_t idx : GroupBoxBackOrder(boxRects()))
    if (boxes[idx]->HandleAllocated())
      plat::PlaceWindowAfter(boxes[idx]->Handle(), plat::BottomWindow);
}

void TDialog::ApplyRadioTabStops() {
  // The control list is the tab order; a radio button's tab stop is its place in it.
  std::vector<TOWLRadioButton*> radios;
  std::vector<TTabEntry> entries;
  for (int32_t i = 0; i < ControlCount(); ++i)
    if (auto* r = dynamic_cast<TOWLRadioButton*>(Controls(i))) {
      radios.push_back(r);
      entries.push_back({true, r->Group(), r->Checked()});
    }
  // The result has one flag for each entry, in the same order as radios. Buttons outside any box
  // have a null group.
  std::vector<bool> keep = FilterRadioTabStops(entries);
  for (size_t i = 0; i < radios.size(); ++i) radios[i]->TabStop = keep[i];
}

void TDialog::SetAnchorsById(TAnchors Value, std::initializer_list<int32_t> Ids) {
  for (int32_t id : Ids) {
    try {
      if (TControl* c = DoGetResource(this, id)) c->SetAnchors(Value);
    } catch (const std::exception&) {
      // No such control, or it would not move: the others are set all the same.
    }
  }
}

// Null controls are skipped.
void TDialog::SetAnchorsByControl(TAnchors Value, std::initializer_list<TControl*> Controls) {
  for (TControl* c : Controls)
    if (c) c->SetAnchors(Value);
}

// Takes the size of the moment as the minimum, so it belongs after the dialog has received its
// starting size.
void TDialog::SetMinConstraintsByCurrent() {
  TSizeConstraints c = Constraints();
  c.MinHeight = Height();
  c.MinWidth = Width();
  SetConstraints(c);
}

// Gives null while the dialog has no window, so SendDlgItemMsg then returns 0, which cannot be
// told from a message result of 0.
TWndHandle TDialog::GetItemHandle(int32_t DlgItemID) {
  return HandleAllocated() ? plat::DialogItemOf(Handle(), static_cast<uintptr_t>(DlgItemID))
                           : nullptr;
}

intptr_t TDialog::SendDlgItemMsg(int32_t DlgItemID, uint32_t AMsg, uintptr_t WParam,
                                 intptr_t LParam) {
  TWndHandle w = GetItemHandle(DlgItemID);
  return w ? plat::SendWindowMsg(w, AMsg, WParam, LParam) : 0;
}

// Calls may nest. The first creates FDisabler for the owner's window, or for ParentWindow when the
// owner has none; later ones reuse it and raise the level. After two calls, the first
// EnableOtherWindows lowers the level to 1 and keeps FDisabler, and the second drops it.
void TDialog::DisableOtherWindows() {
  if (!FDisabler) {
    TWndHandle parent = nullptr;
    if (auto* p = dynamic_cast<TWinControl*>(Owner()); p && p->HandleAllocated())
      parent = p->Handle();
    else
      parent = ParentWindow();
    FDisabler = std::make_unique<TAppWndDisabler>(parent, true);
  }
  ++FDisableLevel;
  FDisabler->DisableWindows();
}

void TDialog::EnableOtherWindows() {
  // A call without a matching DisableOtherWindows does nothing.
  if (FDisableLevel <= 0) return;
  --FDisableLevel;
  if (FDisabler) FDisabler->EnableWindows();
  if (FDisableLevel == 0) FDisabler.reset();
}

int32_t TDialog::Execute() {
  BeforeModalHook(this);
  // Read before the dialog is shown, as showing it moves the focus.
  TWndHandle focus = DontSaveFocus ? nullptr : plat::FocusWindow();
  // The destructor runs after ShowModal returns and also when a step throws. It enables the other
  // windows first, because Windows gives no focus to a disabled window, and it checks that the
  // saved window still exists, since it may have been destroyed during the run.
  struct TRestore {
    TDialog* D;
    TWndHandle Focus;
    bool Armed = false;
    ~TRestore() {
      if (!Armed) return;
      D->EnableOtherWindows();
      if (!D->DontSaveFocus && Focus && plat::IsWindowHandle(Focus)) plat::SetFocusWindow(Focus);
    }
  } restore{this, focus};
  // Armed before the windows are disabled: if a step in between throws, the level is still 0 and
  // EnableOtherWindows returns at once.
  restore.Armed = true;
  EnableKBHandler();
  PlaceFormOnParentMonitor(this);
  DisableOtherWindows();
  // Set before the window is created, so that code run during creation and setup already sees a
  // modal dialog.
  FIsModal = true;
  OWLCreate();
  Perform(plat::wm::InitDialog, 0, 0);
  return ShowModal();
}

// Does nothing outside a modal run; within one, setting the result is what lets ShowModal return.
void TDialog::EndDlg(int32_t ARetValue) {
  if (FIsModal && InModalRun()) SetModalResult(ARetValue);
}

void TDialog::Ok() {
  if (!FIsModal) {
    CloseWindow();
  } else if (CanClose()) {
    // The data is fetched only after CanClose agrees, and before the run ends. A refusal leaves
    // the dialog open and the transfer undone.
    TransferData(tdGetData);
    EndDlg(idOk);
  }
}

// Unlike Ok, a modal Cancel neither asks CanClose nor transfers data.
void TDialog::Cancel() {
  if (FIsModal)
    EndDlg(idCancel);
  else
    CloseWindow();
}

void TDialog::Help() {
  if (!HelpFile.empty())
    ShowHelpTopicInFileOf(this, HelpFile, GetHelpTopic(), HelpWindow.c_str());
  else
    ShowHelpTopicOf(this, GetHelpTopic(), HelpWindow.c_str());
}

// A modal dialog is not asked again here, because Ok has already asked CanClose.
bool TDialog::CloseQuery() { return FIsModal ? true : TWindowsObject::CloseQuery(); }

void TDialog::CloseWindow() {
  if (FIsModal)
    Hide();
  else
    TWindowsObject::CloseWindow();
}

bool TDialog::CloseItemEnabled() {
  return HandleAllocated() && plat::SystemMenuCloseEnabled(Handle());
}

// Returns true when the key has been used up; any other key goes on to the inherited dispatch.
bool TDialog::DialogKey(TMessage& M) {
  TDialogKey k;
  k.Key = static_cast<uint32_t>(M.WParam);
  k.Alt = (static_cast<uint32_t>(M.LParam) & plat::KeyDataAlt) != 0;
  k.Shift = plat::KeyIsDown(plat::vk::Shift);
  k.Ctrl = plat::KeyIsDown(plat::vk::Control);
  switch (DialogKeyAction(k, FNoCancelButton, CloseItemEnabled())) {
  case TDialogKeyAction::SysClose:
    // Lets this one command past the check in Dispatch, which would refuse it while the Close item
    // is missing or disabled. Perform returns only after the command is handled, so the flag
    // covers nothing later.
    FForcedClose = true;
    Perform(plat::wm::SysCommand, plat::sc::Close, 0);
    FForcedClose = false;
    M.Result = 1;
    return true;
  case TDialogKeyAction::PassOn: break;
  }
  return false;
}

// The low four bits of a WM_SYSCOMMAND parameter are used by the system and are masked off, so
// 0xF063 still counts as SC_CLOSE, 0xF060.
void TDialog::Dispatch(TMessage& M) {
  if (M.Msg == CM_DIALOGKEY && DialogKey(M)) return;
  // A missing or disabled Close item refuses the close command, as a greyed close box
  // does: Alt+F4, which the system turns into this command, leaves such a dialog open.
  if (M.Msg == plat::wm::SysCommand && (M.WParam & 0xFFF0) == plat::sc::Close && !FForcedClose &&
      !CloseItemEnabled()) {
    M.Result = 0;
    return;
  }
  TWindowsObject::Dispatch(M);
}

const TDialog::TTable& TDialog::Responses() const {
  // Built once and shared by every dialog, so a handler must not keep this, which is the first
  // caller. It is used only to reach the base table; self finds the dialog that is actually
  // responding.
  static const TTable table = [this] {
    TTable t(&TWindowsObject::Responses());
    auto self = [](TResponder<TMessage>& R) -> TDialog& { return dynamic_cast<TDialog&>(R); };
    t.On(ChildIdResponse(idOk), [self](auto& R, TMessage&) { self(R).Ok(); });
    t.On(ChildIdResponse(idCancel), [self](auto& R, TMessage&) { self(R).Cancel(); });
    t.On(ChildIdResponse(idDlgHelp), [self](auto& R, TMessage&) { self(R).Help(); });
    // Closing answers as the Cancel button would, by way of the responses and not by a direct
    // call; WM_HELP does the same with the Help button.
    t.On(MessageResponse(plat::wm::Close),
         [](auto& R, TMessage& M) { R.Respond(ChildIdResponse(idCancel), M); });
    t.On(MessageResponse(plat::wm::Help),
         [](auto& R, TMessage& M) { R.Respond(ChildIdResponse(idDlgHelp), M); });
    t.On(MessageResponse(plat::wm::InitDialog), [](auto& R, TMessage& M) { R.OWLDefWndProc(M); });
    // A result of 0 tells the asker that there is no default push button; DM_SETDEFID is swallowed
    // to match, as the Default property of the buttons decides.
    t.On(MessageResponse(plat::dm::GetDefId), [](auto&, TMessage& M) { M.Result = 0; });
    t.On(MessageResponse(plat::dm::SetDefId), [](auto&, TMessage&) {});
    return t;
  }();
  return table;
}
