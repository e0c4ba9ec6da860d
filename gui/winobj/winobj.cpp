/*
 * Implements the parts of the window-object family that need no control class: the stack of
 * responses in progress, the owner-draw ID exchange, frame style merging, message texts, start-up
 * and shut-down. InitWinObj creates the stack that the dispatch templates reach through
 * ActiveResponses, and DoneWinObj frees it, so callers must test that pointer for nullptr. The
 * text functions only build strings; raising an error is left to the caller.
 */
#include "gui/winobj/winobj.h"

#include <algorithm>
#include <memory>

#include "platform/format.h"
#include "platform/resources.h"
#include "platform/threads.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"
#include "resources/winobj_ids.h"
#ifdef _WIN32
#include "gui/controls/zyxdialog.h"
#endif

void TActiveResponses::Pop(const void* Record) {
  // The newest registration of the record goes; nested responses unwind in order.
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->Record == Record) {
      // A reverse iterator's base() lies one element behind the one it denotes, so stepping on
      // first makes erase hit the matching entry itself.
      FEntries.erase(std::next(it).base());
      return;
    }
}

uint8_t* TActiveResponses::FlagsOf(const void* Record) const {
  // Searched from the newest entry, as in Pop, so both pick the same one if a record is registered
  // twice.
  for (auto it = FEntries.rbegin(); it != FEntries.rend(); ++it)
    if (it->Record == Record) return it->Flags;
  return nullptr;
}

namespace {
// The ID field and item window of a record that names its window.
template <class TRec>
uint32_t* IdWithWindow(intptr_t LParam, plat::TWndHandle& Item) {
  auto* r = reinterpret_cast<TRec*>(LParam);
  Item = r->hwndItem;
  return &r->CtlID;
}
} // namespace

TOwnerDrawIdSwap::TOwnerDrawIdSwap(uint32_t Msg, intptr_t LParam,
                                   const std::function<plat::TWndHandle(uint32_t)>& ItemOfId) {
  // FId stays null here and for other messages, which tells the destructor that there is nothing
  // to restore.
  if (!LParam) return;
  plat::TWndHandle item = nullptr;
  switch (Msg) {
  case plat::wm::DrawItem: FId = IdWithWindow<plat::TDrawItemRec>(LParam, item); break;
  case plat::wm::CompareItem: FId = IdWithWindow<plat::TCompareItemRec>(LParam, item); break;
  case plat::wm::DeleteItem: FId = IdWithWindow<plat::TDeleteItemRec>(LParam, item); break;
  case plat::wm::MeasureItem: {
    auto* r = reinterpret_cast<plat::TMeasureItemRec*>(LParam);
    FId = &r->CtlID;
    // The lookup needs the real control ID, so it must run before the field is overwritten below.
    item = ItemOfId ? ItemOfId(r->CtlID) : nullptr;
    break;
  }
  default: return;
  }
  FSaved = *FId;
  *FId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
}

TOwnerDrawIdSwap::~TOwnerDrawIdSwap() {
  // Writes through a pointer into the caller's record, which must therefore outlive this object.
  if (FId) *FId = FSaved;
}

namespace {
std::unique_ptr<TActiveResponses> GActive;
uint16_t GWndProcAtom = 0;
void* OwnWindow(void* Wnd) { return Wnd; }
#ifdef _WIN32
void NothingBeforeModal(void*) {}
#endif
} // namespace

TActiveResponses* ActiveResponses() { return GActive.get(); }
void InitActiveResponses() {
  // A repeated call keeps the existing list and the registrations in it.
  if (!GActive) GActive = std::make_unique<TActiveResponses>();
}
void DoneActiveResponses() { GActive.reset(); }

uint32_t MergeFrameStyle(uint32_t ParamsStyle, uint32_t ObjectStyle) {
  namespace ws = plat::ws;
  uint32_t s = ParamsStyle;
  if (ObjectStyle & ws::Popup) s = (s & ~ws::Child) | ws::Popup;
  // Each bit is cleared and then copied from the object, so it can go as well as come: Child and
  // Border merged with Popup and ThickFrame give Popup and ThickFrame.
  for (uint32_t bit : {ws::Border, ws::DlgFrame, ws::ThickFrame})
    s = (s & ~bit) | (ObjectStyle & bit);
  if (!(ObjectStyle & ws::SysMenu)) s &= ~ws::SysMenu;
  return s;
}

std::u16string InvalidOwnerText(const std::u16string& ClassName, int32_t Id) {
  return Format(u"Invalid owner at %s [ID: %d]", {ClassName, Id});
}

std::u16string NotOwlParentText(const std::u16string& ClassName, int32_t Id,
                                const std::vector<std::u16string>& ParentClasses) {
  if (ParentClasses.empty())
    return Format(u"AParent for %s [ID: %d] is not an OWL-like window [nil]", {ClassName, Id});
  // The long form reads indexes 0 to 3; two or three names fall through to the form that shows
  // just the first.
  if (ParentClasses.size() >= 4)
    return Format(u"AParent for %s [ID: %d] is not an OWL-like window [%s => %s => %s => %s]",
                  {ClassName, Id, ParentClasses[0], ParentClasses[1], ParentClasses[2],
                   ParentClasses[3]});
  return Format(u"AParent for %s [ID: %d] is not an OWL-like window [%s]",
                {ClassName, Id, ParentClasses[0]});
}

std::u16string NoCreatedParentText(const std::u16string& ClassName) {
  return Format(plat::LoadResString(IDS_WO_NO_CREATED_PARENT), {ClassName});
}
std::u16string NoChildWithIdText(const std::u16string& ClassName, int32_t Id) {
  return Format(plat::LoadResString(IDS_WO_NO_CHILD_WITH_ID), {ClassName, Id});
}
std::u16string AlreadyAttachedText(int32_t Id) {
  return Format(plat::LoadResString(IDS_WO_ALREADY_ATTACHED), {Id});
}

std::u16string ControlHasNoParentText() {
  return plat::LoadResString(IDS_WO_CONTROL_NO_PARENT);
}
std::u16string InvalidDialogIdText(int32_t Id) {
  return Format(plat::LoadResString(IDS_WO_INVALID_DIALOG_ID), {Id});
}

void* (*OwnerWindowHook)(void* Wnd) = OwnWindow;
uint32_t CommDlgHelpMessage = 0, CommDlgFindReplaceMessage = 0;

// Instance 0x400000 and thread 0x1A2C give WndProcPtr0040000000001A2C; a wider instance handle
// keeps its low 32 bits.
std::u16string WndProcPtrAtomName(uintptr_t Instance, uint32_t ThreadId) {
  // Eight hex digits each, as the 32-bit product writes them.
  return Format(u"WndProcPtr%.8X%.8X", {static_cast<unsigned>(Instance), ThreadId});
}

uint16_t WndProcPtrAtom() { return GWndProcAtom; }

void InitWinObj() {
  CommDlgHelpMessage = plat::RegisterWindowMsg(u"commdlg_help");
  CommDlgFindReplaceMessage = plat::RegisterWindowMsg(u"commdlg_FindReplace");
  // The name contains the calling thread's ID, so the atom belongs to the thread that runs the
  // start-up.
  GWndProcAtom = plat::AddGlobalAtom(WndProcPtrAtomName(
      reinterpret_cast<uintptr_t>(plat::ThisModuleInstance()), plat::CurrentThreadId()));
  InitActiveResponses();
  OwnerWindowHook = OwnWindow;
#ifdef _WIN32
  BeforeModalHook = NothingBeforeModal;
  RegisterWindowObjectClasses();
#endif
}

void DoneWinObj() {
  DoneActiveResponses();
#ifdef _WIN32
  UnRegisterWindowObjectClasses();
  DoneClassBackgrounds();
#endif
  // Drops a hook installed since start-up, while keeping the pointer callable.
  OwnerWindowHook = OwnWindow;
  plat::DeleteGlobalAtom(GWndProcAtom);
  // WndProcPtrAtom answers 0 from here on, not the value of a deleted atom.
  GWndProcAtom = 0;
}
