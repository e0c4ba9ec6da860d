// The window-object family's shared core: flags, the query message and its operation codes,
// response tables keyed by a 16-bit index, the active-response list with its flag bytes, the
// child-notification dispatch, the child ring and transfer buffers. Every member of the
// family (the form and the ten control classes) is built on these pieces, so the rules live
// here once; the pieces that need no window system are built and tested in every build.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/zyxsys.h"
#include "platform/menucalls.h"

// Flags of a family member.
constexpr uint32_t woKeyboardHandler = 1, woAttachToItem = 2, woAutoCreate = 4, woTransfer = 16,
                   woFrameworkObject = 64, woCustomControl = 128, woNoEraseBackground = 256,
                   woTransferWithoutBuffer = 512;

// The query every member answers (wParam: operation, lParam: its data, zero-filled by the
// sender) and the broadcast that tells a form's controls one control replaced another.
constexpr uint32_t WOM_QUERY = 0x3FFF, WOM_CONTROLREPLACED = 0xAF16;
enum TWOQuery : uint32_t {
  wqDefWndProc = 1, wqDefCommandProc = 4, wqTransfer = 5, wqCanClose = 6, wqIsFlagSet = 7,
  wqGetWindowStyle = 10, wqTransferData = 12, wqCloseWindow = 14, wqCreate = 16, wqGetId = 19,
  wqAttachHandle = 21, wqAddChild = 22, wqRemoveChild = 23, wqNext = 28, wqIndexOf = 30,
  wqChildWithID = 31, wqGetWindowLink = 32
};
// Data of the queries that carry more than one value; pointers keep their own width.
struct TWQTransfer {
  void* DataPtr;
  uint16_t Direction;
  uint16_t Result;
};
struct TWQIsFlagSet {
  uint32_t Mask;
  bool Answer;
};
struct TWQIndexOf {
  void* Ctrl;
  int32_t Result;
};
struct TWQChildWithID {
  uint32_t Id;
  void* Result;
};
struct TWQAttachHandle {
  void* Wnd;
  bool Answer;
};

// Transfer directions.
constexpr uint16_t tdGetSize = 0, tdGetData = 1, tdSetData = 2;

// Response indexes: messages 1..0x3FFF, child IDs 0x4000 + 0..0xFFF, notifications
// 0x5000 + 0..0xFFF, commands 0x6000 + 0..0x5FFF. Each answers 0 (never looked up) for a
// value out of its range.
constexpr uint16_t riChildId = 0x4000, riNotification = 0x5000, riCommand = 0x6000,
                   riLastLookedUp = 0xBFFF;
constexpr uint32_t MaxChildId = 0xFFF, MaxNotificationCode = 0xFFF, MaxCommandId = 0x5FFF;
inline uint16_t MessageResponse(uint32_t Msg) {
  return Msg >= 1 && Msg <= WOM_QUERY ? static_cast<uint16_t>(Msg) : 0;
}
inline uint16_t ChildIdResponse(uint32_t Id) {
  return Id <= MaxChildId ? static_cast<uint16_t>(riChildId + Id) : 0;
}
inline uint16_t NotificationResponse(uint32_t Code) {
  return Code <= MaxNotificationCode ? static_cast<uint16_t>(riNotification + Code) : 0;
}
inline uint16_t CommandResponse(uint32_t Id) {
  return Id <= MaxCommandId ? static_cast<uint16_t>(riCommand + Id) : 0;
}
inline bool IsLookedUpIndex(uint16_t Index) { return Index >= 1 && Index <= riLastLookedUp; }

// A class's response table; a lookup walks from the class through its ancestors and takes
// the first handler found. Tables live as long as their classes (statics).
template <class Obj, class Msg>
class TResponseTable {
public:
  using THandler = std::function<void(Obj& Self, Msg& M)>;
  explicit TResponseTable(const TResponseTable* Ancestor = nullptr) : FAncestor(Ancestor) {}
  TResponseTable& On(uint16_t Index, THandler Handler) {
    FHandlers[Index] = std::move(Handler);
    return *this;
  }
  // nullptr for an index never looked up or without a handler up the chain.
  const THandler* Find(uint16_t Index) const {
    if (!IsLookedUpIndex(Index)) return nullptr;
    for (const TResponseTable* t = this; t; t = t->FAncestor) {
      auto it = t->FHandlers.find(Index);
      if (it != t->FHandlers.end()) return &it->second;
    }
    return nullptr;
  }

private:
  const TResponseTable* FAncestor;
  std::map<uint16_t, THandler> FHandlers;
};

// While the platform handles an owner-draw message (drawing, measuring, comparing or
// deleting an item), the record's control ID holds the item's window instead, as the
// platform's handling looks the control up by it; the ID comes back at the end of the
// scope. A measuring record names no window: the child window with the ID is taken
// (ItemOfId; none leaves 0). Handles keep their low 32 bits, all a window handle has.
class TOwnerDrawIdSwap {
public:
  TOwnerDrawIdSwap(uint32_t Msg, intptr_t LParam,
                   const std::function<plat::TWndHandle(uint32_t Id)>& ItemOfId);
  ~TOwnerDrawIdSwap();
  TOwnerDrawIdSwap(const TOwnerDrawIdSwap&) = delete;
  TOwnerDrawIdSwap& operator=(const TOwnerDrawIdSwap&) = delete;

private:
  uint32_t* FId = nullptr;
  uint32_t FSaved = 0;
};

// Bits of an active response's flag byte.
constexpr uint8_t rfDefaultDone = 1, rfNotificationPassed = 2;

// The message records being handled by a response method, with their flag bytes; a stack in
// effect, since a response may dispatch further messages. Process-wide, user-interface
// thread only.
class TActiveResponses {
public:
  void Push(const void* Record, uint8_t* Flags) { FEntries.push_back({Record, Flags}); }
  void Pop(const void* Record);
  // The flag byte of an active record, nullptr for any other record.
  uint8_t* FlagsOf(const void* Record) const;
  size_t Count() const { return FEntries.size(); }

private:
  struct TEntry {
    const void* Record;
    uint8_t* Flags;
  };
  std::vector<TEntry> FEntries;
};
// The list exists between start-up and shut-down; before and after, no record is active.
TActiveResponses* ActiveResponses();
void InitActiveResponses();
void DoneActiveResponses();

// What the dispatch rules need of a family member; the classes of the family implement it.
template <class Msg>
class TResponder {
public:
  using TTable = TResponseTable<TResponder, Msg>;
  virtual ~TResponder() = default;
  virtual const TTable& Responses() const = 0;

  // Default processing, at most once per active response.
  void OWLDefWndProc(Msg& M) {
    TActiveResponses* a = ActiveResponses();
    RunDefault(M, a ? a->FlagsOf(&M) : nullptr);
  }
  // Inside a notification response: lets the parent's child-ID response run too.
  void DefNotificationProc(Msg& M) {
    TActiveResponses* a = ActiveResponses();
    if (uint8_t* f = a ? a->FlagsOf(&M) : nullptr) *f |= rfNotificationPassed;
  }
  virtual void DefChildProc(Msg& M) { OWLDefWndProc(M); }
  // Passes a command on to the next window object.
  virtual void DefCommandProc(Msg& M) { OWLDefWndProc(M); }

  // Calls the handler of Index directly on M; false when there is none.
  bool Respond(uint16_t Index, Msg& M) {
    const auto* h = Responses().Find(Index);
    if (!h) return false;
    (*h)(*this, M);
    return true;
  }
  // Calls the handler as an active response: on a registered copy of M whose result and
  // flag byte come back to the caller, also when the handler raises.
  bool RespondActive(uint16_t Index, Msg& M, uint8_t& Flags) {
    const auto* h = Responses().Find(Index);
    if (!h) return false;
    Msg copy = M;
    uint8_t flags = Flags;
    struct TRegistration {
      const void* Rec;
      TRegistration(const void* R, uint8_t* F) : Rec(R) {
        if (auto* a = ActiveResponses()) a->Push(R, F);
      }
      ~TRegistration() {
        if (auto* a = ActiveResponses()) a->Pop(Rec);
      }
    };
    try {
      TRegistration reg(&copy, &flags);
      (*h)(*this, copy);
    } catch (...) {
      M.Result = copy.Result;
      Flags = flags;
      throw;
    }
    M.Result = copy.Result;
    Flags = flags;
    return true;
  }

  // A notification from a child (nullptr: not a window object) with its code and ID.
  void DispatchChildNotification(TResponder* Child, uint32_t Code, Msg& M, uint32_t Id) {
    uint8_t flags = 0;
    bool notified = false, goOn = true;
    if (Child) {
      if (uint16_t i = NotificationResponse(Code)) {
        notified = Child->RespondActive(i, M, flags);
        goOn = !notified || flags != 0;
      }
    }
    uint16_t c = goOn ? ChildIdResponse(Id) : 0;
    if (c && Responses().Find(c)) {
      if (!notified) {
        RunDefault(M, &flags);
        flags = rfDefaultDone;
      }
      RespondActive(c, M, flags);
      return;
    }
    if (!notified) DefChildProc(M);
  }
  // A menu or accelerator command for this object: its command response, else
  // DefCommandProc; commands of 0x6000 and more go straight to default processing.
  void RouteCommand(uint32_t Id, Msg& M) {
    uint16_t i = CommandResponse(Id);
    if (!i) {
      OWLDefWndProc(M);
      return;
    }
    if (!Respond(i, M)) DefCommandProc(M);
  }

protected:
  // Steps 2 and 3 of default processing: the platform's handling of the message.
  virtual void DoDefaultProcessing(Msg& M) = 0;

private:
  void RunDefault(Msg& M, uint8_t* Flags) {
    if (Flags) {
      if (*Flags & rfDefaultDone) return;
      *Flags |= rfDefaultDone;
    }
    DoDefaultProcessing(M);
  }
};

// An object's links in the ring of its parent's children: ChildList is the last child of the
// object's own ring (none when empty), SiblingList the next sibling in the parent's ring.
template <class Node>
struct TWindowLinkT {
  Node* ChildList = nullptr;
  Node* SiblingList = nullptr;
};

// A walk of a ring that ends when a member comes up a second time (a damaged ring).
class TRingGuard {
public:
  // False when P was visited before.
  bool Visit(const void* P) { return FSeen.insert(P).second; }

private:
  std::unordered_set<const void*> FSeen;
};

// The ring of an object's children; LinkOf answers a child's links (nullptr: the child
// cannot be linked), IsMember whether a child takes part in iteration and transfer.
template <class Node>
class TChildRing {
public:
  using TLink = TWindowLinkT<Node>;
  TChildRing(TLink& Own, std::function<TLink*(Node*)> LinkOf,
             std::function<bool(Node*)> IsMember)
      : FOwn(Own), FLinkOf(std::move(LinkOf)), FIsMember(std::move(IsMember)) {}

  Node* Last() const { return FOwn.ChildList; }
  Node* First() const { return FOwn.ChildList ? Sib(FOwn.ChildList) : nullptr; }
  // Links the child after the last one; false for nullptr, a child without links or one
  // already linked into a ring (linking it again would cut members out of that ring).
  bool Add(Node* Child) {
    TLink* l = Child ? FLinkOf(Child) : nullptr;
    if (!l || l->SiblingList) return false;
    if (!FOwn.ChildList) {
      l->SiblingList = Child;
    } else {
      TLink* last = FLinkOf(FOwn.ChildList);
      l->SiblingList = last->SiblingList;
      last->SiblingList = Child;
    }
    FOwn.ChildList = Child;
    return true;
  }
  // Unlinks the child; false when it is not in the ring.
  bool Remove(Node* Child) {
    if (!Child || !FOwn.ChildList) return false;
    TRingGuard guard;
    Node* prev = FOwn.ChildList;
    for (Node* cur = Sib(prev); cur && guard.Visit(cur); prev = cur, cur = Sib(cur)) {
      if (cur != Child) continue;
      TLink* l = FLinkOf(cur);
      if (cur == prev) {
        FOwn.ChildList = nullptr;
      } else {
        FLinkOf(prev)->SiblingList = l->SiblingList;
        if (FOwn.ChildList == cur) FOwn.ChildList = prev;
      }
      l->SiblingList = nullptr;
      return true;
    }
    return false;
  }
  int32_t Count() const {
    int32_t n = 0;
    Walk([&](Node*) {
      ++n;
      return false;
    });
    return n;
  }
  // Index 0 is the last child, 1 the first, Count the last; nullptr for an empty ring or a
  // negative index.
  Node* At(int32_t Index) const {
    if (!FOwn.ChildList || Index < 0) return nullptr;
    Node* p = FOwn.ChildList;
    for (int32_t i = 0; i < Index; ++i) p = Sib(p);
    return p;
  }
  // Positions from 1 (first) to Count (last); 0 when absent.
  int32_t IndexOf(const Node* Ctrl) const {
    int32_t pos = 0, found = 0;
    Walk([&](Node* p) {
      ++pos;
      if (p == Ctrl) found = pos;
      return found != 0;
    });
    return found;
  }
  Node* Next(Node* Child) const { return Sib(Child); }
  // The member whose Next is Child; nullptr when Child is not linked.
  Node* Previous(Node* Child) const {
    Node* r = nullptr;
    if (!Child || !Sib(Child)) return nullptr;
    Walk([&](Node* p) {
      if (Sib(p) == Child) r = p;
      return r != nullptr;
    });
    return r;
  }
  // The first member from the first child whose test is true, else nullptr.
  Node* FindFirst(const std::function<bool(Node*)>& Test) const {
    Node* r = nullptr;
    Walk([&](Node* p) {
      if (Test(p)) r = p;
      return r != nullptr;
    });
    return r;
  }
  // Visits the members that take part, from the first to the last; the next member is
  // fetched first, so Test may remove the current one.
  Node* FirstThat(const std::function<bool(Node*)>& Test) const {
    if (!FOwn.ChildList) return nullptr;
    TRingGuard guard;
    Node* cur = First();
    while (cur && guard.Visit(cur)) {
      Node* next = Sib(cur);
      bool last = cur == FOwn.ChildList;
      if (FIsMember(cur) && Test(cur)) return cur;
      if (last || !FOwn.ChildList) break;
      cur = next;
    }
    return nullptr;
  }
  void ForEach(const std::function<void(Node*)>& Action) const {
    FirstThat([&](Node* p) {
      Action(p);
      return false;
    });
  }
  // Moves every member's data through one buffer packed in ring order: each member is
  // given the current pointer and moves it on by the bytes it answers. Answers the bytes.
  size_t Transfer(void* Buffer, uint16_t Direction,
                  const std::function<uint16_t(Node*, void*, uint16_t)>& Item) const {
    auto* p = static_cast<uint8_t*>(Buffer);
    size_t total = 0;
    ForEach([&](Node* c) {
      uint16_t n = Item(c, p, Direction);
      total += n;
      if (p) p += n;
    });
    return total;
  }

private:
  Node* Sib(Node* P) const {
    TLink* l = P ? FLinkOf(P) : nullptr;
    return l ? l->SiblingList : nullptr;
  }
  // Every member from the first to the last, guarded; Stop ends the walk.
  void Walk(const std::function<bool(Node*)>& Stop) const {
    if (!FOwn.ChildList) return;
    TRingGuard guard;
    for (Node* p = First(); p && guard.Visit(p); p = Sib(p)) {
      if (Stop(p) || p == FOwn.ChildList) return;
    }
  }
  TLink& FOwn;
  std::function<TLink*(Node*)> FLinkOf;
  std::function<bool(Node*)> FIsMember;
};

// The family's error of misuse: an object without a fitting parent or owner.
class EOWLError : public EFail {
  TBX_CLASS_NAME(EOWLError)
public:
  using EFail::EFail;
};
// Raised while a window is being created; the object stays without window.
class ECreationError : public EZYXException {
  TBX_CLASS_NAME(ECreationError)
public:
  using EZYXException::EZYXException;
};

// Errors of picking a dialog's control by its ID.
class ECreateDialog : public EZYXException {
  TBX_CLASS_NAME(ECreateDialog)
public:
  using EZYXException::EZYXException;
};
// "Control has no parent", "%d: is invalid Dialog ID" (resource strings).
std::u16string ControlHasNoParentText();
std::u16string InvalidDialogIdText(int32_t Id);

// The window style the platform computed with the frame bits of the object's style merged
// in: WS_POPUP replaces WS_CHILD, the border, dialog-frame and thick-frame bits follow the
// object, and the system menu is only ever taken away.
uint32_t MergeFrameStyle(uint32_t ParamsStyle, uint32_t ObjectStyle);

// "Invalid owner at %s [ID: %d]".
std::u16string InvalidOwnerText(const std::u16string& ClassName, int32_t Id);
// The parent of a control built in code is no window object. ParentClasses holds the
// parent's class name and those of its ancestor classes, nearest first; empty for a nil
// parent. The four-name form is used when the parent's class has at least three ancestors.
std::u16string NotOwlParentText(const std::u16string& ClassName, int32_t Id,
                                const std::vector<std::u16string>& ParentClasses);
// The resource-string texts of ECreationError.
std::u16string NoCreatedParentText(const std::u16string& ClassName);
std::u16string NoChildWithIdText(const std::u16string& ClassName, int32_t Id);
std::u16string AlreadyAttachedText(int32_t Id);

// Maps a window to the owner of a message box (default: the window itself).
extern void* (*OwnerWindowHook)(void* Wnd);

// Start-up of the framework: the active-response list, the defaults of OwnerWindowHook and
// (Windows builds) of the dialog base's BeforeModalHook; the
// companion's registered messages "commdlg_help", "commdlg_FindReplace" and the global atom
// "WndProcPtr%.8X%.8X" (instance handle, thread ID). Done undoes both.
void InitWinObj();
void DoneWinObj();
// The family's classes by their names for form streams (Windows builds; InitWinObj
// registers them, DoneWinObj takes them out).
void RegisterWindowObjectClasses();
void UnRegisterWindowObjectClasses();
extern uint32_t CommDlgHelpMessage, CommDlgFindReplaceMessage;
uint16_t WndProcPtrAtom();
std::u16string WndProcPtrAtomName(uintptr_t Instance, uint32_t ThreadId);

#ifdef _WIN32
#include <memory>

#include "gui/vcl/forms.h"
#include "gui/winobj/stylemirror.h"

class TDialogItem;
class TDialogResourceReader;

// Sends WOM_QUERY with zero-filled data already in place; nothing for nullptr.
void WOQuery(TControl* C, uint32_t Op, void* Data);
// A control is a window object when it answers the query at all, a framework object when
// it also has flag 64.
bool IsWindowObject(TControl* C);
bool IsFrameworkObject(TControl* C);
// wqGetId: 0 for a control that does not answer.
int32_t WindowObjectId(TControl* C);
// The control's window when it exists, else 0; never creates one.
TWndHandle WindowHandleOf(TControl* C);
// A window class's background normalised: a system colour index + 1 stays, a system
// colour brush becomes its index + 1, as does a solid brush of a system colour (the lowest
// index of that colour); another solid brush becomes a new brush of its colour, a hatched
// or patterned one a copy. Color becomes the colour the control paints with; 0 stays 0.
uintptr_t NormalizeClassBackground(uintptr_t Background, TColor& Color);
// Frees the colour and brush maps the normalisation builds on first use.
void DoneClassBackgrounds();

struct TWindowAttr {
  int32_t Id = 0;
};
using TWindowLink = TWindowLinkT<TControl>;

// The mark by which form streams know a class of the family before it exists.
constexpr uint32_t scmWindowObject = 0x1;

// The family's shared part: fields, flags, the query, the ring and transfer. Each class of
// the family is TOWLFamily over its platform base, which supplies Control().
class TOWLObject : public TResponder<TMessage> {
public:
  static constexpr uint32_t StreamClassMarks = scmWindowObject;
  uint32_t Flags() const { return FFlags; }
  void SetFlags(uint32_t Mask, bool OnOff) { FFlags = OnOff ? FFlags | Mask : FFlags & ~Mask; }
  bool IsFlagSet(uint32_t Mask) const { return (FFlags & Mask) == Mask; }
  void EnableKBHandler() { SetFlags(woKeyboardHandler, true); }
  void EnableTransfer() { SetFlags(woTransfer, true); }
  void DisableTransfer() { SetFlags(woTransfer, false); }
  void* TransferBuffer() const { return FTransferBuffer; }
  void SetTransferBuffer(void* Value) { FTransferBuffer = Value; }
  const TWindowAttr& Attr() const { return FAttr; }
  void SetId(int32_t Id) { FAttr.Id = Id; }
  TWindowLink& WindowLink() { return FWindowLink; }
  bool OWLCreated() const { return FOWLCreated; }

  // The style word; 0 is derived from the properties on first read. A write with WS_POPUP
  // drops WS_CHILD and brings the properties into line.
  uint32_t WindowStyle();
  void SetWindowStyle(uint32_t Value);
  uint32_t ExWindowStyle() const { return FExWindowStyle; }
  void SetExWindowStyle(uint32_t Value);
  // The parent in the framework's sense: the platform parent, else a windowed owner.
  TWinControl* OWLParent();
  // Moves the object from the ring of its OWLParent into Value's, which becomes its owner.
  // No platform parent is set here; leaving the ring of its platform parent takes it out
  // of that parent's controls (RemoveChild). The same parent: nothing.
  void SetOWLParent(TWinControl* Value);

  // Ring of children.
  void AddChild(TControl* AChild);
  void RemoveChild(TControl* AChild);
  int32_t ChildCount() { return Ring().Count(); }
  TControl* At(int32_t Index) { return Ring().At(Index); }
  TControl* Next() { return FWindowLink.SiblingList; }
  // The member of the parent's ring whose Next is this object; nullptr when not linked.
  TControl* Previous();
  int32_t IndexOf(TControl* Ctrl) { return Ring().IndexOf(Ctrl); }
  // The first ring member with the ID, else the first platform control answering it.
  TControl* ChildWithID(int32_t Id);
  TControl* FirstThat(const std::function<bool(TControl*)>& Test) { return Ring().FirstThat(Test); }
  void ForEach(const std::function<void(TControl*)>& Action) { Ring().ForEach(Action); }

  // Ways in besides the platform constructor; each runs on a fully constructed object
  // (the Create* templates below call them), so the class hooks reach the class.
  // From a window that exists: its ID, style, class name, text and place in AParent.
  void InitFromHandle(TWinControl* AParent, TWndHandle Wnd);
  // From an item of a DIALOG template; the reader converts dialog units.
  void InitFromTemplate(TWinControl* AParent, TDialogItem& Item, TDialogResourceReader& Reader);
  // Takes the place of AParent's child with the ID, else attaches to the dialog item with
  // that ID when the window is made (flag 2).
  void InitResource(TWinControl* AParent, int32_t Id);
  // Without parent, invisible: the control of a common dialog.
  void InitForCommonDialog(int32_t Id);
  // Built in code under a parent that must be a window object (else EOWLError).
  void InitByData(TWinControl* AParent, int32_t Id, const std::u16string& Title, int32_t X,
                  int32_t Y, int32_t W, int32_t H);
  // Class hooks of the ways in: the style and class name of a window or template item
  // (default: WindowStyle := Style), then its text (default: the caption).
  virtual void ApplyTemplateStyle(uint32_t Style, const std::u16string& WindowClass);
  virtual void ApplyTemplateText(uint32_t Style, const std::u16string& WindowClass,
                                 const std::u16string& Text);
  // Copies the class's own state from a replaced control of the same class (default: the
  // caption).
  virtual void AssignFromReplaced(TControl& Old);
  // The offset a dialog gives the controls built from its windows (a dialog overrides it).
  virtual TPoint CreationOffset() { return TPoint{0, 0}; }
  // Attaches to a window that exists (wqAttachHandle): false for no window or one that
  // belongs to another control.
  bool AttachHandle(TWndHandle Wnd);
  TWndHandle AttachedHandle() const { return FAttachedHandle; }
  // Set on single controls by users of the family: messages pass by the platform's window
  // procedure, and one that no handler takes goes straight to the window's default
  // procedure (an attached window's own) instead of the platform's default handler.
  bool SkipVCLDefaultHandler() const { return FSkipVCLDefaultHandler; }
  void SetSkipVCLDefaultHandler(bool Value) { FSkipVCLDefaultHandler = Value; }
  // The window this object makes next goes just below Above in Z order (none: the top),
  // the place of a control it replaced.
  void TakeWindowPlace(TWndHandle Above) {
    FHasReplacedPlace = true;
    FReplacedPlace = Above;
  }
  // After the window exists: the class hook, created mark, auto-create children and, when
  // all were made, the transfer into the controls.
  virtual void SetupWindow();
  // Makes the windows of the platform children and the framework children with flag 4;
  // false as soon as one fails.
  bool CreateChildren();
  // Checks a custom control class (flag 128); the control classes fill it.
  virtual void CheckBorClass() {}
  // A memory device context compatible with the window's screen context; the caller
  // deletes it.
  void* CreateMemoryDC();

  virtual std::u16string GetClassName() { return u"unused"; }
  // The window-class record the object's window class is registered with: its class
  // name becomes GetClassName's answer (the controls also ask for double clicks).
  virtual void GetWindowClass(TWndClassRec& AWndClass) { AWndClass.ClassName = GetClassName(); }
  virtual void TransferData(uint16_t Direction);
  virtual uint16_t Transfer(void* DataPtr, uint16_t TransferFlag) { return 0; }
  virtual bool CanClose();
  virtual void CloseWindow() = 0;
  // The framework's creation step: a child-style object without parent joins its windowed
  // owner (else EOWLError), the window is made and SetupWindow runs, also when no window
  // came of it; answers whether a window exists.
  virtual bool OWLCreate();
  // Passes a command up the OWLParent chain of window objects.
  void DefCommandProc(TMessage& M) override;

  // A help button of this object offers the number of its caption as help topic; true
  // when the object takes it (a dialog does), false leaves it to the button.
  virtual bool TakeHelpTopicFromButton(uint16_t Topic) { return false; }

protected:
  virtual TWinControl& Control() = 0;
  // The mirror's class and its copy of the platform properties, both ways.
  virtual TMirrorClass MirrorClass() const { return TMirrorClass::Other; }
  virtual void ReadProps(TMirrorProps& P);
  virtual void WriteProps(const TMirrorProps& P);
  void FillProperty(uint32_t Style);
  // Answers WOM_QUERY; true when M was the query.
  bool AnswerQuery(TMessage& M);
  // WM_COMMAND after the platform's check: dialog keys, child dispatch, command route.
  void RouteWmCommand(TMessage& M);
  TChildRing<TControl> Ring();
  void LeaveRings();
  // The window handle step of the family: attach to an existing window (flag 2 or an
  // attached handle) or let the platform make one; then the ID goes to the window.
  void CreateOrAttach(const std::function<void()>& PlatformCreate);
  // Takes an attached window's own procedure back to it; true when there was one.
  bool ReleaseAttached();
  // Held back: a framework object makes its window only through OWLCreate or a request.
  bool HoldsBackHandle() const;
  // Scroll messages: own scroll bars to default processing, a scroll-bar child's to the
  // child dispatch.
  void RouteScroll(TMessage& M);
  // A ring child's window goes just below the window of the last framework child before
  // it in ring order that has one (the top when none); a child that took another's place
  // takes that window's place. False for a child outside the ring.
  bool RingPrecedingWindow(TControl* Child, TWndHandle& After);
  // Shows or hides the window as the control's state says.
  virtual void ShowAsState() = 0;
  // Runs the platform's reading step (Inherited) with window-object components made with
  // the reader's current parent as owner; a component that fails is not left behind.
  static void ReadStateUnderParent(TReader& Reader, const std::function<void()>& Inherited);

  uint32_t FFlags = 0;
  void* FTransferBuffer = nullptr;
  uint32_t FWindowStyle = 0;
  uint32_t FExWindowStyle = 0;
  bool FOWLCreated = false;
  TWndHandle FAttachedHandle = nullptr;
  bool FSkipVCLDefaultHandler = false;
  TWindowLink FWindowLink;
  TWindowAttr FAttr;
  // Set while the parent makes the window among its children: not shown yet.
  bool FCreateHidden = false;
  // The window just above the replaced control's, which this one's window takes the place
  // of when it is made (none: the top).
  bool FHasReplacedPlace = false;
  TWndHandle FReplacedPlace = nullptr;
};

template <class Base>
class TOWLFamily : public Base, public TOWLObject {
public:
  using Base::Base;
  // While the object is still whole: its ring children freed, itself out of the rings.
  // An attached window gets its own procedure back here, while DestroyWnd still
  // reaches the family's.
  ~TOWLFamily() override {
    LeaveRings();
    if (FAttachedHandle) Base::DestroyHandle();
  }
  // The family's own message responses: WM_COMMAND and the scroll messages. A class's
  // response to the same message comes first; one that wants the family's routing too
  // calls RouteWmCommand or RouteScroll.
  const TTable& Responses() const override {
    static const TTable table = [] {
      TTable t;
      t.On(MessageResponse(plat::wm::Command),
           [](TResponder<TMessage>& R, TMessage& M) { Self(R).RouteWmCommand(M); });
      for (uint32_t msg : {plat::wm::HScroll, plat::wm::VScroll})
        t.On(MessageResponse(msg),
             [](TResponder<TMessage>& R, TMessage& M) { Self(R).RouteScroll(M); });
      return t;
    }();
    return table;
  }
  void Dispatch(TMessage& M) override {
    if (AnswerQuery(M)) return;
    if (M.Msg == CM_RELEASE) {
      // The object goes; nothing of it is touched after this.
      delete this;
      return;
    }
    if (M.Msg == CM_VISIBLECHANGED) FWindowStyle = StyleWithVisible(FWindowStyle, Base::Visible());
    if (M.Msg == CM_ENABLEDCHANGED) FWindowStyle = StyleWithEnabled(FWindowStyle, Base::Enabled());
    if (M.Msg == plat::wm::EraseBkgnd && IsFlagSet(woNoEraseBackground)) {
      M.Result = 1;
      return;
    }
    if (Respond(MessageResponse(M.Msg), M)) return;
    PlatformDispatch(M);
    // The window's enabled state becomes the property, which keeps WS_DISABLED in step.
    if (M.Msg == plat::wm::Enable) Base::SetEnabled(M.WParam != 0);
  }
  void CreateParams(TCreateParams& Params) override {
    Base::CreateParams(Params);
    TWndClassRec& wc = Params.WindowClass;
    wc.Style = (wc.Style & ~plat::cs::DblClks) | plat::cs::HRedraw | plat::cs::VRedraw;
    GetWindowClass(wc);
    if (wc.Background) {
      TColor color = Base::Color();
      wc.Background = NormalizeClassBackground(wc.Background, color);
      if (color != Base::Color()) Base::SetColor(color);
    }
    Params.Style = MergeFrameStyle(Params.Style, WindowStyle());
    Params.ExStyle |= FExWindowStyle;
    if (!Base::Parent() && !Params.WndParent)
      if (auto* owner = dynamic_cast<TWinControl*>(Base::Owner()))
        Params.WndParent = owner->Handle();
  }
  void WndProc(TMessage& M) override {
    if (FSkipVCLDefaultHandler)
      Dispatch(M);
    else
      Base::WndProc(M);
  }
  void DefaultHandler(TMessage& M) override {
    TActiveResponses* a = ActiveResponses();
    if (&M != FDefaultRecord && a && a->FlagsOf(&M)) {
      OWLDefWndProc(M);
      return;
    }
    if (FSkipVCLDefaultHandler) {
      if (Base::HandleAllocated())
        M.Result = plat::DefaultWindowMsg(Base::Handle(), M.Msg, M.WParam, M.LParam);
      return;
    }
    Base::DefaultHandler(M);
  }

protected:
  // The member a response of the family's classes is called on.
  static TOWLFamily& Self(TResponder<TMessage>& R) {
    return static_cast<TOWLFamily&>(static_cast<TOWLObject&>(R));
  }
  TWinControl& Control() override { return *this; }
  // The platform base's handling; owner-draw records carry the item's window meanwhile.
  void PlatformDispatch(TMessage& M) {
    TOwnerDrawIdSwap swap(M.Msg, M.LParam, [this](uint32_t Id) {
      return Base::HandleAllocated() ? plat::DialogItemOf(Base::Handle(), Id) : nullptr;
    });
    Base::Dispatch(M);
  }
  // The platform base's handling of the message, its default handler included.
  void DoDefaultProcessing(TMessage& M) override {
    TScopedValue<const TMessage*> record(FDefaultRecord, &M);
    PlatformDispatch(M);
  }
  void CreateWnd() override {
    CreateOrAttach([this] { Base::CreateWnd(); });
    // A window made after it was held back shows as its state says, unless its parent
    // shows its children once all are made.
    if (Base::HandleAllocated() && Base::Visible() && !FCreateHidden) Base::UpdateShowing();
  }
  void DestroyWnd() override {
    if (!ReleaseAttached()) Base::DestroyWnd();
  }
  void ReadState(TReader& Reader) override {
    ReadStateUnderParent(Reader, [&] { Base::ReadState(Reader); });
  }
  bool HandleHeldBack() const override { return HoldsBackHandle(); }
  bool PrecedingWindow(TWinControl* AControl, TWndHandle& After) override {
    return RingPrecedingWindow(AControl, After) || Base::PrecedingWindow(AControl, After);
  }
  void ShowAsState() override { Base::UpdateShowing(); }

private:
  const TMessage* FDefaultRecord = nullptr;
};

// The ways in of a family class T whose constructor takes the owner; the object is freed
// again when its initialisation raises.
template <class T, class TInit>
T* BuildWayIn(TComponent* AOwner, const TInit& Init) {
  auto o = std::make_unique<T>(AOwner);
  Init(*o);
  return o.release();
}
template <class T>
T* CreateFromHandle(TWinControl* AParent, TWndHandle Wnd) {
  return BuildWayIn<T>(AParent, [&](T& O) { O.InitFromHandle(AParent, Wnd); });
}
template <class T>
T* CreateFromTemplate(TWinControl* AParent, TDialogItem& Item, TDialogResourceReader& Reader) {
  return BuildWayIn<T>(AParent, [&](T& O) { O.InitFromTemplate(AParent, Item, Reader); });
}
template <class T>
T* CreateResource(TWinControl* AParent, int32_t Id) {
  return BuildWayIn<T>(AParent, [&](T& O) { O.InitResource(AParent, Id); });
}
template <class T>
T* InitForCommonDialog(TComponent* AOwner, int32_t Id) {
  return BuildWayIn<T>(AOwner, [&](T& O) { O.InitForCommonDialog(Id); });
}
template <class T>
T* CreateByData(TWinControl* AParent, int32_t Id, const std::u16string& Title, int32_t X,
                int32_t Y, int32_t W, int32_t H) {
  return BuildWayIn<T>(AParent, [&](T& O) { O.InitByData(AParent, Id, Title, X, Y, W, H); });
}
// Puts New in Old's place on a form: ring, parent, tab order, active control; then the
// form's controls hear WOM_CONTROLREPLACED (Old, New) until one answers.
void ReplaceControl(TWinControl& Form, TControl* Old, TControl* New);
// The child of a windowed AOwner with the ID (ECreateDialog for a nil owner or no such
// child); nil for any other owner. GetResource checks it is a T, replaces it by itself
// (end of the ring, label and tab order kept) and makes it a framework object.
TControl* DoGetResource(TComponent* AOwner, int32_t Id);
template <class T>
T* GetResource(TComponent* AOwner, int32_t Id) {
  TControl* c = DoGetResource(AOwner, Id);
  if (!c) return nullptr;
  auto* t = dynamic_cast<T*>(c);
  if (!t) throw EInvalidCast(u"Invalid class typecast");
  ReplaceControl(static_cast<TWinControl&>(*AOwner), c, c);
  static_cast<TOWLObject*>(t)->SetFlags(woFrameworkObject, true);
  return t;
}

// The form of the framework: flags 4 and 64, sizeable, no automatic placement; added to a
// windowed owner's ring.
class TWindowsObject : public TOWLFamily<TForm> {
  TBX_CLASS_NAME(TWindowsObject)
public:
  explicit TWindowsObject(TComponent* AOwner);
  // The form's close; a closed window object frees itself (posted, once it is hidden).
  void CloseWindow() override;
  bool CloseQuery() override { return TOWLFamily<TForm>::CloseQuery() && CanClose(); }
  // The family's responses and WM_CLOSE: closing the window (a class's own WM_CLOSE
  // response comes first, as a dialog's Cancel does).
  const TTable& Responses() const override;
  void Dispatch(TMessage& M) override;
  // While set, the form neither shows nor updates scroll bars of its own.
  bool DisableControlScrollBar() const { return FDisableControlScrollBar; }
  void SetDisableControlScrollBar(bool Value);

protected:
  TMirrorClass MirrorClass() const override { return TMirrorClass::Form; }
  void ReadProps(TMirrorProps& P) override;
  void WriteProps(const TMirrorProps& P) override;
  void CreateWnd() override;

private:
  bool FDisableControlScrollBar = true;
};
#endif
