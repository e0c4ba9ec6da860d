/*
 * Tests the window object family against real Win32 windows: the ring of children, the style word,
 * message routing, creation, attachment to existing windows, class backgrounds and reading from a
 * form stream. Most tests build a parent form, put family controls in it, send it messages by
 * Perform or SendWindowMsg, and read counters the helper controls and forms keep. Those helpers
 * add entries to a response table chained to their base class's table, so an unlisted message
 * falls back to the family's routing. The fixtures keep a strict order: active responses or the
 * whole library start before use, and the form is freed before they are shut down.
 */
#include "gui/winobj/winobj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gui/controls/zyxdialog.h"
#include "gui/vcl/formstream_testutil.h"
#include "gui/vcl/stdctrls.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/owlbutton.h"
#include "gui/winobj/owledit.h"
#include "platform/testsupport/scopedset.h"

namespace {

// Written only by RecordModal, so a null value at the end proves that the recorder was not called.
void* GModalDialog = nullptr;
void RecordModal(void* Dialog) { GModalDialog = Dialog; }

TEST(WinObjStartupWin32, BeforeModalHookGetsItsDefault) {
  // Set before InitWinObj runs, so that start-up has a foreign hook to replace. The two guards
  // unwind in reverse: the library shuts down first, and the hook is put back after that.
  plat::test::TScopedSet modal(BeforeModalHook, RecordModal);
  plat::test::TScopedStart winObj(InitWinObj, DoneWinObj);
  EXPECT_NE(BeforeModalHook, RecordModal);
  // Only the address matters. Were RecordModal still in the hook, that address would show up in
  // GModalDialog.
  int dialog = 0;
  BeforeModalHook(&dialog); // the default does nothing
  EXPECT_EQ(GModalDialog, nullptr);
}

} // namespace

namespace {
namespace ws = plat::ws;

// A control of the family for the tests: a transfer item of a chosen size.
class TTestCtl : public TOWLFamily<TButton> {
  TBX_CLASS_NAME(TTestCtl)
public:
  // The two flags are set by hand because these tests construct the control directly. CreateByData
  // and CreateResource set the same pair themselves.
  TTestCtl(TComponent* AOwner, int32_t Id, uint16_t Size = 0) : TOWLFamily<TButton>(AOwner), FSize(Size) {
    SetId(Id);
    SetFlags(woAutoCreate | woFrameworkObject, true);
  }
  // Returns the size for either direction, since the parent moves on through its buffer by that
  // amount. When reading out, the bytes are filled with the low byte of the ID, which shows
  // afterwards which child wrote where: ID 3 with size 4 leaves 3, 3, 3, 3.
  uint16_t Transfer(void* DataPtr, uint16_t Flag) override {
    if (!DataPtr) return 0;
    if (Flag == tdGetData) std::memset(DataPtr, FAttr.Id, FSize);
    return FSize;
  }
  void CloseWindow() override {}
  // Code 1 of this class: logged, and passed on when PassOn is set.
  const TTable& Responses() const override {
    // One table serves all instances and is chained to the base class's table. It is filled on the
    // first call, through the initialiser of the static flag below, so the entry is added exactly
    // once.
    static TTable table(&TOWLFamily<TButton>::Responses());
    static const bool filled = [] {
      table.On(NotificationResponse(1), [](TResponder<TMessage>& S, TMessage& M) {
        // The handler captures nothing because the table is shared; the object it works on comes
        // in as the responder.
        auto& self = static_cast<TTestCtl&>(static_cast<TOWLObject&>(S));
        ++self.Notified;
        // An arbitrary value that the notification test looks for in what Perform returns.
        M.Result = 77;
      });
      return true;
    }();
    (void)filled;
    return table;
  }
  int Notified = 0;

private:
  uint16_t FSize;
};

class WindowsObject : public ::testing::Test {
protected:
  void SetUp() override { InitActiveResponses(); }
  void TearDown() override {
    // Form is a member and would otherwise live until the fixture is destroyed, which is after
    // DoneActiveResponses has run.
    Form.reset();
    DoneActiveResponses();
  }
  std::unique_ptr<TWindowsObject> Form = std::make_unique<TWindowsObject>(nullptr);
  // The control starts without an owner and AddChild hands it to Form, so the returned pointer is
  // borrowed: the control is freed with Form unless a test deletes it or moves it first.
  TTestCtl* Add(int32_t Id, uint16_t Size = 0) {
    auto* c = new TTestCtl(nullptr, Id, Size);
    Form->AddChild(c);
    return c;
  }
};

TEST_F(WindowsObject, RingThroughTheQuery) {
  EXPECT_TRUE(IsFrameworkObject(Form.get()));
  EXPECT_EQ(Form->At(0), nullptr);
  // Zero means not in the ring; members are numbered from 1.
  EXPECT_EQ(Form->IndexOf(Form.get()), 0);
  auto* a = Add(10);
  auto* b = Add(11);
  EXPECT_EQ(a->Owner(), Form.get()); // moved into the parent's components
  // At and IndexOf count differently. At(0) is the newest member, while IndexOf numbers members
  // from 1 in the order they were added, so a is At(1) here and still has index 1.
  EXPECT_EQ(Form->At(0), b);
  EXPECT_EQ(Form->At(1), a);
  TWQIndexOf q{a, 0};
  // The same question asked through the generic query: the record carries the child in and the
  // index out.
  WOQuery(Form.get(), wqIndexOf, &q);
  EXPECT_EQ(q.Result, 1);
  EXPECT_EQ(Form->ChildWithID(11), b);
  // A platform control that is no window object answers nothing and counts as ID 0.
  auto* plain = new TButton(Form.get());
  plain->SetParent(Form.get());
  EXPECT_FALSE(IsWindowObject(plain));
  EXPECT_FALSE(IsFrameworkObject(plain));
  EXPECT_EQ(Form->ChildWithID(0), plain);
  delete b; // freed children leave the ring
  EXPECT_EQ(Form->ChildCount(), 1);
  EXPECT_EQ(Form->At(0), a);
}

TEST_F(WindowsObject, PreviousAndMovingToAnotherOWLParent) {
  auto* a = Add(10);
  // The ring is closed, so a single member is its own predecessor, and with three members the
  // oldest has the newest before it.
  EXPECT_EQ(a->Previous(), a); // the only member
  auto* b = Add(11);
  auto* c = Add(12);
  EXPECT_EQ(a->Previous(), c);
  EXPECT_EQ(b->Previous(), a);
  EXPECT_EQ(c->Previous(), b);
  // Belongs to no ring and has no owner, so this scope alone destroys it.
  TTestCtl loose(nullptr, 13);
  EXPECT_EQ(loose.Previous(), nullptr);

  TWindowsObject other(nullptr);
  // Moving a child takes both its place in the ring and its ownership along. From here on it is
  // freed by other, not by Form.
  b->SetOWLParent(&other);
  EXPECT_EQ(b->Owner(), &other);
  EXPECT_EQ(b->OWLParent(), &other);
  EXPECT_EQ(Form->IndexOf(b), 0);
  EXPECT_EQ(Form->ChildCount(), 2);
  // The gap left by b has closed: the order a, b, c has become a, c.
  EXPECT_EQ(c->Previous(), a);
  EXPECT_EQ(other.IndexOf(b), 1);
  b->SetOWLParent(&other); // the same parent: nothing
  EXPECT_EQ(other.ChildCount(), 1);
  // A child control leaves its platform parent with the ring and, by its WS_CHILD style,
  // joins the new one.
  c->SetWindowStyle(ws::Child | ws::Visible);
  ASSERT_EQ(c->Parent(), Form.get());
  c->SetOWLParent(&other);
  EXPECT_EQ(other.At(0), c);
  EXPECT_EQ(Form->IndexOf(c), 0);
  EXPECT_EQ(c->Parent(), &other);
}

TEST_F(WindowsObject, TransferOverChildren) {
  // The sizes 2, 0 and 4 take up 6 of the 8 bytes of the buffer. The empty item in the middle
  // shows that a size of 0 moves nothing along.
  Add(1, 2);
  Add(2, 0);
  Add(3, 4);
  uint8_t buf[8];
  // A filler that no child writes, so bytes that were skipped or lie past the end can be told from
  // written ones.
  std::memset(buf, 0xCC, sizeof buf);
  Form->TransferData(tdGetData); // no buffer: nothing
  Form->SetTransferBuffer(buf);
  Form->TransferData(tdGetData);
  // Child 1 fills bytes 0 and 1, child 2 adds nothing, child 3 starts at offset 2 and fills four
  // bytes. The last two bytes keep the filler, so the walk runs from the oldest child and stops at
  // the sum of the sizes.
  const uint8_t expected[8] = {1, 1, 3, 3, 3, 3, 0xCC, 0xCC};
  EXPECT_EQ(std::memcmp(buf, expected, sizeof buf), 0);
}

TEST_F(WindowsObject, WindowStyleAndTheMirror) {
  // Popup and Child exclude each other. For this form without a parent Popup wins, and the word
  // read back has lost the Child bit.
  Form->SetWindowStyle(ws::Popup | ws::Child | ws::Visible);
  EXPECT_EQ(Form->WindowStyle(), ws::Popup | ws::Visible);
  // With both bits given, minimised wins. The new word replaces the old one as a whole, so the
  // missing Visible bit also hides the form.
  Form->SetWindowStyle(ws::Minimize | ws::Maximize);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsMinimized);
  EXPECT_FALSE(Form->Visible());
  auto* c = Add(5);
  // The Child bit does more than mark the window: it makes the window object's parent the platform
  // parent as well.
  c->SetWindowStyle(ws::Child | ws::Visible);
  EXPECT_EQ(c->Parent(), Form.get());
  c->SetWindowStyle(ws::Visible); // without WS_CHILD: detached
  EXPECT_EQ(c->Parent(), nullptr);
  // The word and the properties mirror each other. A change of the property shows up in the word,
  // with no call of SetWindowStyle in between.
  c->SetEnabled(false);
  EXPECT_EQ(c->WindowStyle(), ws::Visible | ws::Disabled);
  // The enable message on its own, as the system sends it to a window, must bring both the
  // property and the word up to date.
  c->Perform(plat::wm::Enable, 1, 0);
  EXPECT_TRUE(c->Enabled());
  EXPECT_EQ(c->WindowStyle(), ws::Visible);
  c->Hide();
  EXPECT_FALSE(c->WindowStyle() & ws::Visible);
  // A child style needs a parent to go to and this control has none, so setting it raises an error
  // that names the class and the ID.
  TTestCtl orphan(nullptr, 7);
  try {
    orphan.SetWindowStyle(ws::Child);
    ADD_FAILURE() << "no error";
  } catch (const EOWLError& e) {
    EXPECT_STREQ(e.what(), "Invalid owner at TTestCtl [ID: 7]");
  }
}

TEST_F(WindowsObject, TheStylesBoxesBecomeTheWindowsTitleBarIcons) {
  // Serves both as the style asked for and as the mask, so that unrelated bits of the real window
  // do not enter the comparison.
  constexpr uint32_t boxes = ws::SysMenu | ws::MinimizeBox | ws::MaximizeBox;
  struct Row {
    const char* Name;
    uint32_t Style;
    TFormBorderStyle Border;
    uint32_t Want;
  } rows[] = {
      {"sizeable, both boxes", ws::Popup | ws::Caption | boxes, TFormBorderStyle::bsSizeable, boxes},
      {"sizeable, minimise only", ws::Popup | ws::Caption | ws::SysMenu | ws::MinimizeBox,
       TFormBorderStyle::bsSizeable, ws::SysMenu | ws::MinimizeBox},
      {"sizeable, none", ws::Popup | ws::Caption | ws::SysMenu, TFormBorderStyle::bsSizeable,
       ws::SysMenu},
      // A dialog's border has no boxes, whatever the style asks.
      {"dialog", ws::Popup | ws::Caption | boxes, TFormBorderStyle::bsDialog, ws::SysMenu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    TWindowsObject f(nullptr);
    // Style and border must both be set before Handle() is called below, as that call makes the
    // window from them.
    f.SetWindowStyle(r.Style);
    f.BorderStyle = r.Border;
    EXPECT_EQ(plat::WindowStyle(f.Handle()) & boxes, r.Want);
  }
  // The framework's dialog asks for none.
  TDialog d(nullptr, u"Dialog");
  EXPECT_EQ(d.BorderIcons, biSystemMenu);
  EXPECT_EQ(plat::WindowStyle(d.Handle()) & (ws::MinimizeBox | ws::MaximizeBox), 0u);
}

TEST_F(WindowsObject, AWordNotYetDerivedComesFromEveryPropertyAfterShowingAndDisabling) {
  // Built with an owner and a plain SetParent, without SetWindowStyle, so no style word has been
  // given to it. The first WindowStyle() call comes after the changes and has to collect the word
  // from the properties.
  auto* c = new TTestCtl(Form.get(), 6);
  c->SetParent(Form.get());
  c->Hide();
  c->Show();
  c->SetEnabled(false);
  const uint32_t s = c->WindowStyle();
  // Only the three bits touched by the test are compared; the rest of the word depends on the
  // control class.
  EXPECT_EQ(s & (ws::Child | ws::Visible | ws::Disabled), ws::Child | ws::Visible | ws::Disabled);
  c->SetEnabled(true); // derived now: kept in step
  EXPECT_EQ(c->WindowStyle(), s & ~ws::Disabled);
}

TEST_F(WindowsObject, MenuCommandOfAPushButton) {
  auto* b = Add(5);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Form->EnableKBHandler();
  // An LParam of 0 says that the command comes from a menu or an accelerator and not from a
  // control. The ID is that of the button.
  Form->Perform(plat::wm::Command, 5, 0); // no window yet, so no dialog item: the command route
  EXPECT_EQ(clicks, 0);
  // The Child style gives the button its platform parent, and HandleNeeded makes the window there.
  // Only then does a dialog item 5 exist, and the same message turns into a click.
  b->SetWindowStyle(ws::Child | ws::Visible);
  b->HandleNeeded();
  Form->Perform(plat::wm::Command, 5, 0);
  EXPECT_EQ(clicks, 1);
  // With the flag gone the button is still a dialog item, yet the command is no longer turned into
  // a click.
  Form->SetFlags(woKeyboardHandler, false);
  Form->Perform(plat::wm::Command, 5, 0); // the command route: no response, default
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowsObject, NotificationOfAFrameworkChild) {
  auto* c = Add(5);
  c->SetWindowStyle(ws::Child | ws::Visible);
  ASSERT_EQ(c->Parent(), Form.get());
  c->HandleNeeded();
  // The high word of WParam is the notification code and the low word the control ID: code 1 and
  // ID 5 give 0x00010005. LParam is the control's window.
  const intptr_t r = Form->Perform(plat::wm::Command, (1u << 16) | 5u,
                                   reinterpret_cast<intptr_t>(c->Handle()));
  EXPECT_EQ(c->Notified, 1);
  EXPECT_EQ(r, 77); // the response's result comes back from its copy
  // An entry is in this list only while a response is running. One left behind would still refer
  // to a message that has been dealt with.
  EXPECT_EQ(ActiveResponses()->Count(), 0u);
}

TEST_F(WindowsObject, ANotificationComesFromTheDialogItemWithItsId) {
  auto* a = Add(5);
  auto* b = Add(6);
  for (TTestCtl* c : {a, b}) {
    // Both need real windows: one is found by its ID, the other lends its handle as the apparent
    // sender.
    c->SetWindowStyle(ws::Child | ws::Visible);
    c->HandleNeeded();
  }
  struct TRow {
    const char* What;
    TTestCtl* Sender;
  } rows[] = {{"its own window", a}, {"another item's window", b}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    a->Notified = b->Notified = 0;
    // The ID in the low word stays 5 while the window in LParam changes. The response goes to item
    // 5 in both rows, so the ID decides and not the handle.
    Form->Perform(plat::wm::Command, (1u << 16) | 5u, reinterpret_cast<intptr_t>(r.Sender->Handle()));
    EXPECT_EQ(a->Notified, 1);
    EXPECT_EQ(b->Notified, 0);
  }
}

TEST_F(WindowsObject, QueryOfANonMemberLeavesZeros) {
  TButton plain(nullptr);
  // The answers start at their zero values, because a control that is no window object does not
  // fill them in. Callers can then read the silence as not found, or as may not close.
  TWQChildWithID q{3, nullptr};
  WOQuery(&plain, wqChildWithID, &q);
  EXPECT_EQ(q.Result, nullptr);
  bool can = false;
  WOQuery(&plain, wqCanClose, &can);
  EXPECT_FALSE(can);
  EXPECT_EQ(WindowObjectId(&plain), 0);
  EXPECT_EQ(WindowHandleOf(&plain), nullptr);
  EXPECT_EQ(WindowHandleOf(nullptr), nullptr);
}

} // namespace

// ---- Ways in, replacement, attaching and creation ----

#include "core/zyxwinutils.h"
#include "gui/vcl/testfixture.h"
#include "gui/vcl/vclprops.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/owlcontrol.h"
#include "gui/winobj/resreader.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/menucalls.h"
#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {
namespace ws = plat::ws;

// A family control that records its transfers and the replacement broadcast.
class TWayCtl : public TOWLFamily<TButton> {
  TBX_CLASS_NAME(TWayCtl)
public:
  explicit TWayCtl(TComponent* AOwner) : TOWLFamily<TButton>(AOwner) {}
  // The counter is shared by all instances, derived classes included, so a test sets it to 0 just
  // before the step it watches.
  ~TWayCtl() override { ++Freed; }
  // Logs the direction and claims two bytes without touching them, so a transfer buffer in these
  // tests needs room for 2 bytes per control.
  uint16_t Transfer(void* DataPtr, uint16_t Flag) override {
    Transfers.push_back(Flag);
    return DataPtr ? 2 : 0;
  }
  void CloseWindow() override {}
  void Dispatch(TMessage& M) override {
    if (M.Msg == WOM_CONTROLREPLACED) {
      // The old control comes in WParam and the new one in LParam. The pointers are kept for
      // comparison only, as the old control does not survive the replacement.
      Replaced = {reinterpret_cast<TControl*>(M.WParam), reinterpret_cast<TControl*>(M.LParam)};
      return; // not answered: the broadcast goes on
    }
    TOWLFamily<TButton>::Dispatch(M);
  }
  std::vector<uint16_t> Transfers;
  std::pair<TControl*, TControl*> Replaced{nullptr, nullptr};
  static inline int Freed = 0;
};

// A dialog that places the controls built from its windows with an offset.
class TOffsetForm : public TWindowsObject {
public:
  using TWindowsObject::TWindowsObject;
  TPoint CreationOffset() override { return TPoint{3, 4}; }
};

// True for the initialisation message, which leaves the first focus to the system, and false for
// the rest, which leaves it to the dialog's default handling.
intptr_t TBX_STDCALL QuietDialogProc(plat::TWndHandle, uint32_t Msg, uintptr_t, intptr_t) {
  return Msg == plat::wm::InitDialog;
}

class WaysIn : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitActiveResponses();
  }
  void TearDown() override {
    Form.reset();
    DoneActiveResponses();
  }
  // A platform dialog of dialog 1 of the test resources: "OK" (1), a list box (101) and a
  // static (102); Reader keeps its template. None when it cannot be made.
  plat::TWndHandle OpenFixtureDialog(
      TDialogResourceReader::TDialogProc Proc = QuietDialogProc) {
    Res = std::make_unique<TResourceReader>(GetThisModuleDir() + u"winobj_fixture.res");
    TResourceInfo* info = Res->SearchResource(TWinID::FromInt(rtDialog), TWinID::FromInt(1));
    if (!info) return nullptr;
    Reader = std::make_unique<TDialogResourceReader>(*info, Res.get());
    // An unusable template gives null, just as a missing resource does above, so callers test the
    // handle once before going on.
    return Reader->Valid() ? Reader->CreateDialog(nullptr, Proc) : nullptr;
  }
  std::unique_ptr<TResourceReader> Res;
  // Declared after Res, and therefore destroyed before the resource reader it was built from.
  std::unique_ptr<TDialogResourceReader> Reader;
  std::unique_ptr<TWindowsObject> Form = std::make_unique<TWindowsObject>(nullptr);
};

TEST_F(WaysIn, CreateResourceTakesTheOldChildsPlace) {
  auto* first = new TButton(Form.get());
  first->SetParent(Form.get());
  // The platform's control list becomes first, old, last, listener with the indexes 0 to 3, while
  // the ring holds only old and listener. The two orders are checked separately below.
  auto* old = CreateByData<TWayCtl>(Form.get(), 7, u"Old", 10, 20, 30, 40);
  auto* last = new TButton(Form.get());
  last->SetParent(Form.get());
  auto* listener = CreateByData<TWayCtl>(Form.get(), 8, u"", 0, 0, 1, 1);
  // The next lines give the old child values that differ from the defaults, so that each of them
  // can be seen to arrive in its replacement.
  old->SetEnabled(false);
  old->HelpContext = 55;
  Form->SetActiveControl(old);
  const uint32_t oldStyle = old->WindowStyle();
  ASSERT_EQ(Form->ControlIndex(old), 1);

  TWayCtl::Freed = 0;
  // ID 7 is already taken by a child, so the new control replaces it: it takes over its place,
  // bounds and state, and the old one is freed within the call.
  auto* fresh = CreateResource<TWayCtl>(Form.get(), 7);
  EXPECT_EQ(TWayCtl::Freed, 1); // the old child is gone
  EXPECT_EQ(fresh->Parent(), Form.get());
  EXPECT_EQ(Form->ControlIndex(fresh), 1); // its tab order
  EXPECT_EQ(Form->ActiveControl(), fresh);
  // CreateByData took left 10, top 20, width 30 and height 40, which makes right 10 + 30 = 40 and
  // bottom 20 + 40 = 60.
  EXPECT_EQ(fresh->BoundsRect(), (TRect{10, 20, 40, 60}));
  EXPECT_FALSE(fresh->Enabled());
  EXPECT_EQ(fresh->HelpContext, 55);
  EXPECT_EQ(fresh->WindowStyle(), oldStyle);
  EXPECT_EQ(fresh->Caption(), u"Old"); // same class: its own state copied
  EXPECT_EQ(Form->ChildWithID(7), fresh);
  EXPECT_EQ(Form->At(0), fresh); // the end of the ring
  EXPECT_EQ(listener->Replaced.first, static_cast<TControl*>(old));
  EXPECT_EQ(listener->Replaced.second, static_cast<TControl*>(fresh));
  EXPECT_TRUE(fresh->IsFlagSet(woAutoCreate | woFrameworkObject));
  // This flag marks a control that will take over an existing dialog item. A replacement makes its
  // own window and must not look for one.
  EXPECT_FALSE(fresh->IsFlagSet(woAttachToItem));
  // The control after it has kept index 2, so the new one took over the slot and was not inserted
  // beside the old one.
  EXPECT_EQ(Form->ControlIndex(last), 2);
}

TEST_F(WaysIn, CreateResourceWithoutAChildAttachesToTheItemLater) {
  // Creating the window fails while the parent has none, then for the missing item.
  struct TRow {
    // The order of the rows matters: the first needs Form without a window, and the second makes
    // one that stays.
    bool ParentWindow;
    const char* Text;
  } rows[] = {{false, "TWayCtl has no created parent"},
              {true, "TWayCtl doesn't has child with ID = 99"}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    if (r.ParentWindow) Form->HandleNeeded();
    auto* c = CreateResource<TWayCtl>(Form.get(), 99);
    EXPECT_TRUE(c->IsFlagSet(woAttachToItem | woAutoCreate | woFrameworkObject));
    EXPECT_EQ(c->WindowStyle(), ws::Child | ws::Visible);
    EXPECT_EQ(c->Parent(), Form.get());
    EXPECT_EQ(Form->IndexOf(c), 1);
    EXPECT_FALSE(c->HandleAllocated()); // held back, also in a parent with a window
    try {
      // The missing item is noticed only here and not in CreateResource, since the dialog that
      // holds it may come later.
      c->OWLCreate();
      ADD_FAILURE() << "no error";
    } catch (const ECreationError& e) {
      EXPECT_STREQ(e.what(), r.Text);
    }
    EXPECT_FALSE(c->HandleAllocated());
    // Left in place, this child would have ID 99 in the next round, and CreateResource would
    // replace it instead of marking a new one for attachment.
    delete c;
  }
}

TEST_F(WaysIn, AnAttachedWindowOutlivesItsObject) {
  plat::TWndHandle dlg = OpenFixtureDialog();
  ASSERT_NE(dlg, nullptr);
  plat::TWndHandle item = plat::DialogItemOf(dlg, 1);
  ASSERT_NE(item, nullptr);

  // The answer is preset to the opposite of what is expected, here and in the queries below, so
  // that a query nobody answers makes the test fail.
  TWQAttachHandle a{nullptr, true};
  WOQuery(Form.get(), wqAttachHandle, &a);
  EXPECT_FALSE(a.Answer); // no window
  a = {dlg, false};
  WOQuery(Form.get(), wqAttachHandle, &a);
  ASSERT_TRUE(a.Answer);
  EXPECT_EQ(Form->Handle(), dlg);

  auto* c = CreateResource<TWayCtl>(Form.get(), 1);
  // With Form attached to the dialog, creation finds the item with ID 1 and takes over that window
  // instead of making a new one.
  ASSERT_TRUE(c->OWLCreate());
  EXPECT_EQ(c->Handle(), item);
  EXPECT_EQ(c->WindowStyle(), plat::WindowStyle(item));
  int32_t id = 0;
  // Asked through the window and not through the object: the answer lands in id only if the
  // window's procedure now leads to c.
  plat::SendWindowMsg(item, WOM_QUERY, wqGetId, reinterpret_cast<intptr_t>(&id));
  EXPECT_EQ(id, 1); // the window's messages reach the object
  // The item belongs to c: another object cannot take it, c itself can.
  TWayCtl other(nullptr);
  a = {item, true};
  WOQuery(&other, wqAttachHandle, &a);
  EXPECT_FALSE(a.Answer);
  a = {item, false};
  WOQuery(c, wqAttachHandle, &a);
  EXPECT_TRUE(a.Answer);

  // An object that took over a window does not destroy it. It puts the window's own procedure back
  // and lets go of the handle.
  delete c;
  ASSERT_TRUE(plat::IsWindowHandle(item));
  EXPECT_EQ(TWinControl::FindControl(item), nullptr);
  // Cleared first, as the 1 from the earlier query would otherwise hide that nothing answers any
  // more.
  id = 0;
  plat::SendWindowMsg(item, WOM_QUERY, wqGetId, reinterpret_cast<intptr_t>(&id));
  EXPECT_EQ(id, 0); // its own procedure answers again
  plat::SetWindowTextOf(item, u"Back");
  EXPECT_EQ(plat::GetWindowTextOf(item), u"Back");

  // The form lets go of the dialog in the same way, so the test has to destroy that window itself.
  Form.reset();
  EXPECT_TRUE(plat::IsWindowHandle(dlg));
  plat::DestroyWindowHandle(dlg);
}

// A message the platform keeps to itself (its own range), and who saw it.
constexpr uint32_t ProbeMsg = CM_BASE + 0x100;
int GDialogProcProbes = 0, GFormHookProbes = 0;
// Sits at the end of the window's own procedure, so its count shows whether a message got past the
// object to the dialog it took over.
intptr_t TBX_STDCALL ProbeDialogProc(plat::TWndHandle, uint32_t Msg, uintptr_t, intptr_t) {
  if (Msg == ProbeMsg) ++GDialogProcProbes;
  return Msg == plat::wm::InitDialog;
}
bool ProbeFormHook(TCustomForm*, TMessage& M) {
  if (M.Msg == ProbeMsg) ++GFormHookProbes;
  return false;
}

TEST_F(WaysIn, SkippingThePlatformsHandlingLeadsMessagesToTheWindowsOwnProcedure) {
  plat::TWndHandle dlg = OpenFixtureDialog(ProbeDialogProc);
  ASSERT_NE(dlg, nullptr);
  TWQAttachHandle a{dlg, false};
  WOQuery(Form.get(), wqAttachHandle, &a);
  ASSERT_TRUE(a.Answer);
  plat::test::TScopedSet probe(FormWndProcHook, ProbeFormHook);
  struct TRow {
    bool Skip;
    // In each row exactly one side sees the message. Normally the platform handles it and the
    // dialog procedure stays out; with the skip set it goes past the platform's hook to that
    // procedure.
    int DialogProc, FormHook;
  } rows[] = {{false, 0, 1}, {true, 1, 0}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Skip);
    GDialogProcProbes = GFormHookProbes = 0;
    Form->SetSkipVCLDefaultHandler(r.Skip);
    plat::SendWindowMsg(dlg, ProbeMsg, 0, 0);
    EXPECT_EQ(GDialogProcProbes, r.DialogProc);
    EXPECT_EQ(GFormHookProbes, r.FormHook);
    // Messages with a handler still reach it.
    int32_t id = -1;
    plat::SendWindowMsg(dlg, WOM_QUERY, wqGetId, reinterpret_cast<intptr_t>(&id));
    EXPECT_EQ(id, Form->Attr().Id);
  }
  // Taken out before the form is freed, so that the messages of its destruction no longer run
  // through the probe.
  probe.Restore();
  Form.reset();
  plat::DestroyWindowHandle(dlg);
}

TEST_F(WaysIn, AnAttachedItemKeepsItsPlaceInItsDialog) {
  plat::TWndHandle dlg = OpenFixtureDialog();
  ASSERT_NE(dlg, nullptr);
  const std::vector<plat::TWndHandle> before = plat::ChildWindowsInZOrder(dlg);
  // With a single child window the order could not change and the comparison below would prove
  // nothing.
  ASSERT_GE(before.size(), 2u);
  TWQAttachHandle a{dlg, false};
  WOQuery(Form.get(), wqAttachHandle, &a);
  ASSERT_TRUE(a.Answer);
  // The bottom item: ring order alone would lift it to the top.
  const auto id = static_cast<int32_t>(plat::WindowId(before.back()));
  auto* c = CreateResource<TWayCtl>(Form.get(), id);
  ASSERT_TRUE(c->OWLCreate());
  EXPECT_EQ(c->Handle(), before.back());
  EXPECT_EQ(plat::ChildWindowsInZOrder(dlg), before);
  delete c;
  Form.reset();
  plat::DestroyWindowHandle(dlg);
}

TEST_F(WaysIn, FromAWindowAndFromATemplateItem) {
  plat::TWndHandle dlg = OpenFixtureDialog();
  ASSERT_NE(dlg, nullptr);
  plat::TWndHandle item = plat::DialogItemOf(dlg, 1);
  TRect screen;
  ASSERT_TRUE(plat::WindowRect(item, screen));
  {
    // The inner scope frees the parent, and with it the control, before the dialog window is
    // destroyed.
    TOffsetForm parent(nullptr);
    parent.SetBounds(100, 50, 300, 200);
    auto* c = CreateFromHandle<TWayCtl>(&parent, item);
    EXPECT_EQ(c->Attr().Id, 1);
    EXPECT_EQ(c->Caption(), u"OK");
    EXPECT_EQ(c->WindowStyle(), plat::WindowStyle(item));
    EXPECT_EQ(c->WindowStyle() & (ws::Child | ws::Visible), ws::Child | ws::Visible);
    EXPECT_EQ(c->Parent(), &parent);
    // The window's screen position less the parent's origin (100, 50) and the creation offset (3,
    // 4): 103 comes off the horizontal values and 54 off the vertical ones. Taking the same amount
    // from both edges leaves the size as it was.
    EXPECT_EQ(c->BoundsRect(), (TRect{screen.Left - 103, screen.Top - 54, screen.Right - 103,
                                      screen.Bottom - 54}));
    EXPECT_TRUE(c->IsFlagSet(woAutoCreate));
    EXPECT_FALSE(c->IsFlagSet(woFrameworkObject));
  }
  plat::DestroyWindowHandle(dlg);

  // The template stays in Reader after the dialog window has gone, so a control can still be built
  // from its first item.
  TDialogItem* ok = Reader->Item(0);
  auto* t = CreateFromTemplate<TWayCtl>(Form.get(), *ok, *Reader);
  EXPECT_EQ(t->Attr().Id, 1);
  EXPECT_EQ(t->Caption(), u"OK");
  EXPECT_EQ(t->Parent(), Form.get());
  // The template counts in dialog units. The item lies at 5, 5 and measures 40 by 14 of them, and
  // is converted to pixels for the dialog's font.
  EXPECT_EQ(t->BoundsRect(), Reader->DlgToPix(TRect{5, 5, 45, 19}));
}

TEST_F(WaysIn, CreateByDataAndGetResource) {
  auto* c = CreateByData<TWayCtl>(Form.get(), 6, u"Go", 1, 2, 30, 40);
  EXPECT_EQ(c->Parent(), Form.get());
  EXPECT_EQ(c->Caption(), u"Go");
  // Width and height turn into edges: 1 + 30 = 31 and 2 + 40 = 42.
  EXPECT_EQ(c->BoundsRect(), (TRect{1, 2, 31, 42}));
  EXPECT_EQ(c->WindowStyle() & (ws::Child | ws::Visible), ws::Child | ws::Visible);
  EXPECT_TRUE(c->IsFlagSet(woAutoCreate | woFrameworkObject));
  auto* d = CreateByData<TWayCtl>(Form.get(), 9, u"", 0, 0, 1, 1);
  // Makes sure that c is not already at the end of the ring, as its move there could not be seen
  // otherwise.
  ASSERT_EQ(Form->At(0), d);

  // Looked up again: the same object, now at the end of the ring.
  EXPECT_EQ(GetResource<TWayCtl>(Form.get(), 6), c);
  EXPECT_EQ(Form->At(0), c);
  TComponent plainOwner(nullptr);
  // An owner that is no window object gives null quietly, whereas a null owner raises an error, as
  // the first row of the table below shows.
  EXPECT_EQ(GetResource<TWayCtl>(&plainOwner, 6), nullptr);
  // The child is found by its ID and then checked against the class asked for; a child of another
  // class is an error and not a null answer.
  EXPECT_THROW(GetResource<TWindowsObject>(Form.get(), 6), EInvalidCast);

  // A window control outside the family. It serves as a wrong parent, and the error text lists its
  // chain of classes.
  TCustomPanel panel(nullptr);
  struct TRow {
    std::function<void()> Call;
    const char* Text;
  } rows[] = {
      {[] { GetResource<TWayCtl>(nullptr, 6); }, "Control has no parent"},
      {[&] { GetResource<TWayCtl>(Form.get(), 42); }, "42: is invalid Dialog ID"},
      {[] { CreateByData<TWayCtl>(nullptr, 3, u"", 0, 0, 1, 1); },
       "AParent for TWayCtl [ID: 3] is not an OWL-like window [nil]"},
      {[&] { CreateByData<TWayCtl>(&panel, 3, u"", 0, 0, 1, 1); },
       "AParent for TWayCtl [ID: 3] is not an OWL-like window "
       "[TCustomPanel => TCustomControl => TWinControl => TControl]"},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Text);
    try {
      r.Call();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), r.Text);
    }
  }
  EXPECT_EQ(Form->ChildCount(), 2); // the failed ones left nothing behind

  // Made for a dialog the system brings itself, so the control stays hidden, gets no platform
  // parent and does not enter Form's ring.
  auto* common = InitForCommonDialog<TWayCtl>(Form.get(), 1136);
  EXPECT_EQ(common->Attr().Id, 1136);
  EXPECT_EQ(common->Parent(), nullptr);
  EXPECT_FALSE(common->Visible());
  EXPECT_TRUE(common->IsFlagSet(woAutoCreate));
  EXPECT_EQ(Form->IndexOf(common), 0);
}

TEST_F(WaysIn, TheFormsOwnScrollBarsComeBackWhenAllowed) {
  EXPECT_TRUE(Form->DisableControlScrollBar());
  Form->HandleNeeded();
  EXPECT_EQ(plat::WindowStyle(Form->Handle()) & (ws::HScroll | ws::VScroll), 0u);
  // The window exists already, so the change must reach it at once. Handle() is read again for the
  // check, which keeps the test valid even if the window is remade.
  Form->SetDisableControlScrollBar(false);
  EXPECT_EQ(plat::WindowStyle(Form->Handle()) & (ws::HScroll | ws::VScroll),
            ws::HScroll | ws::VScroll);
}

TEST_F(WaysIn, SetupWindowCreatesHeldBackChildrenAndTransfersIn) {
  auto* c = CreateByData<TWayCtl>(Form.get(), 6, u"", 0, 0, 10, 10);
  // Makes the form's own window only. The framework's children wait for OWLCreate, which runs the
  // set-up.
  Form->HandleNeeded();
  EXPECT_FALSE(c->HandleAllocated()); // held back until the framework creates it
  EXPECT_FALSE(c->OWLCreated());
  // Four bytes are enough for the one child, which claims two.
  uint8_t buf[4] = {};
  Form->SetTransferBuffer(buf);
  // The form has a window by now, yet this call still has work to do: it sets the window up,
  // creates the children held back and passes the buffer on to them.
  ASSERT_TRUE(Form->OWLCreate());
  EXPECT_TRUE(Form->OWLCreated());
  EXPECT_TRUE(c->OWLCreated());
  EXPECT_TRUE(c->HandleAllocated());
  // Exactly one transfer, and into the controls; nothing is read back during set-up.
  EXPECT_EQ(c->Transfers, std::vector<uint16_t>{tdSetData});
  EXPECT_EQ(plat::WindowId(c->Handle()), 6u);
  void* dc = Form->CreateMemoryDC();
  EXPECT_NE(dc, nullptr);
  // The caller owns the device context that CreateMemoryDC returns and has to delete it.
  plat::DeleteMemoryDC(dc);
}

// A family control whose class makes no window, and counts its set-ups.
class TWindowlessCtl : public TWayCtl {
public:
  using TWayCtl::TWayCtl;
  void SetupWindow() override {
    ++SetUps;
    TWayCtl::SetupWindow();
  }
  int SetUps = 0;

protected:
  // Makes no window, so the handle stays unset while the rest of the creation runs on.
  void CreateWnd() override {}
};

TEST_F(WaysIn, OWLCreateSetsUpAlsoWithoutAWindowAndAnswersWhetherOneExists) {
  Form->HandleNeeded();
  auto* c = CreateByData<TWindowlessCtl>(Form.get(), 7, u"", 0, 0, 10, 10);
  // The result tells whether a window exists, and OWLCreated whether the set-up has run. Here they
  // differ: false for the first, true for the second.
  EXPECT_FALSE(c->OWLCreate());
  EXPECT_FALSE(c->HandleAllocated());
  EXPECT_TRUE(c->OWLCreated());
  EXPECT_EQ(c->SetUps, 1);
}

TEST_F(WaysIn, ScrollMessagesOfAScrollBarChildReachItsNotificationResponse) {
  auto* c = new TTestCtl(nullptr, 5);
  Form->AddChild(c);
  c->SetWindowStyle(ws::Child | ws::Visible);
  c->HandleNeeded();
  // The scroll code in WParam becomes the notification code, and the window in LParam names the
  // child, so code 1 finds the control's response for notification 1.
  Form->Perform(plat::wm::HScroll, 1, reinterpret_cast<intptr_t>(c->Handle()));
  EXPECT_EQ(c->Notified, 1);
  Form->Perform(plat::wm::VScroll, 2,
                reinterpret_cast<intptr_t>(c->Handle())); // no response: default
  EXPECT_EQ(c->Notified, 1);
}

TEST_F(WaysIn, AControlWithoutParentMakesItsWindowInsideItsOwners) {
  // A child-style window needs a parent window: the owner's is made for it.
  TWindowsObject owner(nullptr);
  auto* c = new TWayCtl(&owner);
  ASSERT_EQ(c->Parent(), nullptr);
  c->HandleNeeded();
  ASSERT_TRUE(owner.HandleAllocated());
  EXPECT_EQ(plat::ParentOrOwnerOf(c->Handle()), owner.Handle());
}

TEST_F(WaysIn, AClosedWindowObjectFreesItself) {
  auto* f = new TWindowsObject(nullptr);
  f->HandleNeeded();
  // Closing only schedules the freeing. The form stays usable until its messages are pumped, which
  // is why a child can still be added below.
  f->Perform(plat::wm::Close);
  TWayCtl::Freed = 0;
  bool gone = false;
  auto* watch = new TWayCtl(nullptr);
  f->AddChild(watch); // freed with the form
  // The form and the child are freed in here, so f and watch must not be touched afterwards; only
  // the counter may be.
  Pump();
  gone = TWayCtl::Freed == 1;
  EXPECT_TRUE(gone);
}

// A form with a command response for command 9 and a child-ID response for ID 40 that
// count their calls.
class TCommandForm : public TWindowsObject {
public:
  using TWindowsObject::TWindowsObject;
  const TTable& Responses() const override {
    static TTable table(&TWindowsObject::Responses());
    static const bool filled = [] {
      table.On(CommandResponse(9), [](TResponder<TMessage>& S, TMessage&) {
        ++static_cast<TCommandForm&>(static_cast<TOWLObject&>(S)).Commands;
      });
      table.On(ChildIdResponse(40), [](TResponder<TMessage>& S, TMessage&) {
        ++static_cast<TCommandForm&>(static_cast<TOWLObject&>(S)).ChildResponses;
      });
      return true;
    }();
    (void)filled;
    return table;
  }
  int Commands = 0, ChildResponses = 0;
};

TEST_F(WaysIn, CommandsClimbTheChainUpToTheReceivingWindow) {
  // outer owns Form, Form holds the child c; only outer answers command 9.
  TCommandForm outer(nullptr);
  outer.HandleNeeded();
  // The fixture's own form is dropped and replaced by one that outer owns, which gives the chain
  // c, Form, outer.
  Form.reset(new TWindowsObject(&outer));
  Form->HandleNeeded();
  auto* c = CreateByData<TWayCtl>(Form.get(), 5, u"", 0, 0, 1, 1);
  struct TRow {
    const char* What;
    void* Wnd;
    int OuterCommands;
  } rows[] = {{"received by Form: ends there", Form->Handle(), 0},
              {"received by outer: climbs to it", outer.Handle(), 1},
              {"receiver unknown: climbs the whole chain", nullptr, 1}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.What);
    outer.Commands = 0;
    TMessage m{plat::wm::Command, 9, 0, 0, r.Wnd};
    // The climb starts at c and goes no further than the window named as the receiver. A command
    // received by Form therefore ends one step short of outer, and with no receiver given it goes
    // on to the end.
    c->DefCommandProc(m);
    EXPECT_EQ(outer.Commands, r.OuterCommands);
  }
  // Outer is a local and owns Form, so it would free Form at the end of this scope and leave the
  // fixture's pointer dangling. Freeing Form first takes it out of outer.
  Form.reset();
}

TEST_F(WaysIn, AKeyboardCommandOfAPushButtonIsItsClickForTheParentsChildIdResponseToo) {
  TCommandForm form(nullptr);
  form.EnableKBHandler();
  auto* b = CreateByData<TWayCtl>(&form, 40, u"Go", 0, 0, 20, 20);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  b->HandleNeeded();
  // Child 40 is a push button and the form handles the keyboard, so the command turns into a
  // click: the button's own event runs, and so does the parent's response for ID 40.
  form.Perform(plat::wm::Command, 40, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(form.ChildResponses, 1); // as for a click of the user
  EXPECT_EQ(form.Commands, 0);
}

// A form with responses of its own to WM_COMMAND and WM_HSCROLL that count their calls
// and, with PassOn, hand the message to the family's routing.
class TOwnRoutingForm : public TCommandForm {
public:
  using TCommandForm::TCommandForm;
  // These entries name the raw messages and are found before the family's own handling, which then
  // runs only if the handler calls the matching routing method.
  const TTable& Responses() const override {
    static TTable table(&TCommandForm::Responses());
    static const bool filled = [] {
      table.On(MessageResponse(plat::wm::Command), [](TResponder<TMessage>& S, TMessage& M) {
        auto& self = static_cast<TOwnRoutingForm&>(static_cast<TOWLObject&>(S));
        ++self.Own;
        // Hands the same message to the family's routing, which sorts it into child notifications
        // and commands. Without this call the message ends here.
        if (self.PassOn) self.RouteWmCommand(M);
      });
      table.On(MessageResponse(plat::wm::HScroll), [](TResponder<TMessage>& S, TMessage& M) {
        auto& self = static_cast<TOwnRoutingForm&>(static_cast<TOWLObject&>(S));
        ++self.Own;
        if (self.PassOn) self.RouteScroll(M);
      });
      return true;
    }();
    (void)filled;
    return table;
  }
  int Own = 0;
  bool PassOn = false;
};

TEST_F(WaysIn, AClassesOwnCommandAndScrollResponsesComeBeforeTheFamilysRouting) {
  TOwnRoutingForm form(nullptr);
  form.HandleNeeded();
  auto* c = CreateByData<TWayCtl>(&form, 40, u"", 0, 0, 10, 10);
  ASSERT_TRUE(c->OWLCreate());
  const auto child = reinterpret_cast<intptr_t>(c->Handle());
  struct TRow {
    bool PassOn;
    // Passing on gives 2 child responses, one for the notification and one for the scroll notice,
    // and 1 command from the menu. Without it both stay at 0, while the form's own handlers count
    // 3 messages in either case.
    int ChildResponses, Commands;
  } rows[] = {{false, 0, 0}, {true, 2, 1}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.PassOn);
    form.PassOn = r.PassOn;
    form.Own = form.ChildResponses = form.Commands = 0;
    form.Perform(plat::wm::Command, 40, child); // a notification of child 40
    form.Perform(plat::wm::Command, 9, 0);      // menu command 9
    form.Perform(plat::wm::HScroll, 1, child);  // a scroll bar's notice
    EXPECT_EQ(form.Own, 3);
    EXPECT_EQ(form.ChildResponses, r.ChildResponses);
    EXPECT_EQ(form.Commands, r.Commands);
  }
}

TEST_F(WaysIn, AModalDialogClosedThroughItsWindowEndsAsCancel) {
  constexpr int32_t IdOk = 1, IdCancel = 2; // IDOK, IDCANCEL
  Res = std::make_unique<TResourceReader>(GetThisModuleDir() + u"winobj_fixture.res");
  TResourceInfo* info = Res->SearchResource(TWinID::FromInt(rtDialog), TWinID::FromInt(1));
  ASSERT_NE(info, nullptr);
  TDialogResourceReader reader(*info, Res.get());
  TDialog d(nullptr, reader);
  // Runs just before the modal loop. The messages are posted and not sent, so they wait in the
  // queue until the loop takes them out.
  plat::test::TScopedSet closing(BeforeModalHook, [](void* D) {
    auto* dlg = static_cast<TDialog*>(D);
    dlg->HandleNeeded();
    // First in the queue, so the close decides the result. If it did nothing, the OK behind it
    // would end the run with 1, and the test would fail instead of hanging.
    plat::PostWindowMsg(dlg->Handle(), plat::wm::Close, 0, 0);
    // Should the close not end the run, its OK button does.
    plat::PostWindowMsg(dlg->Handle(), plat::wm::Command, IdOk, 0);
  });
  const int32_t result = d.Execute();
  closing.Restore();
  EXPECT_EQ(result, IdCancel);
  EXPECT_FALSE(d.Visible());
}

TEST(ClassBackground, SystemColoursBecomeTheirIndexPlusOne) {
  constexpr int32_t BtnFace = 15;
  // The lowest index that has the colour of BtnFace: equal colours share one answer.
  int32_t lowest = BtnFace;
  // Looks for an earlier system colour that matches. If index 4 had the same colour as index 15, a
  // solid brush of that colour would be answered with 5 and not with 16.
  for (int32_t i = 0; i < BtnFace; ++i)
    if (plat::SystemColorBrush(i) && plat::SystemColor(i) == plat::SystemColor(BtnFace)) {
      lowest = i;
      break;
    }
  TColor color = clRed;
  // No background asked for: the value stays 0 and the colour passed in is not changed.
  EXPECT_EQ(NormalizeClassBackground(0, color), 0u);
  EXPECT_EQ(color, clRed);
  // A value of this form, 15 + 1 = 16, is already an index plus one and is kept. The colour
  // becomes the reference to that system colour.
  EXPECT_EQ(NormalizeClassBackground(BtnFace + 1, color), uintptr_t{BtnFace + 1});
  EXPECT_EQ(color, SysColor(BtnFace));
  color = clRed;
  const auto sysBrush = reinterpret_cast<uintptr_t>(plat::SystemColorBrush(BtnFace));
  // Turns a system brush handle back into an index plus one. Several indexes may share a colour,
  // so the checks compare the range and the colour and not the index.
  const uintptr_t fromBrush = NormalizeClassBackground(sysBrush, color);
  ASSERT_GE(fromBrush, 1u);
  ASSERT_LE(fromBrush, 50u);
  EXPECT_EQ(plat::SystemColor(static_cast<int32_t>(fromBrush - 1)), plat::SystemColor(BtnFace));
  EXPECT_EQ(color, SysColor(static_cast<int32_t>(fromBrush - 1)));

  plat::IGdi& gdi = plat::Gdi();
  plat::TGdiObject solid = gdi.CreateSolidBrush(plat::SystemColor(BtnFace));
  color = clRed;
  EXPECT_EQ(NormalizeClassBackground(reinterpret_cast<uintptr_t>(solid), color),
            uintptr_t(lowest + 1));
  // A brush of the caller's own gives its plain colour value, unlike a system brush, which gives
  // the reference to the system colour.
  EXPECT_EQ(color, static_cast<TColor>(plat::SystemColor(BtnFace)));
  gdi.DeleteObject(solid);
  DoneClassBackgrounds();
}

TEST(ClassBackground, OtherBrushesAreReplacedByTheirOwn) {
  plat::IGdi& gdi = plat::Gdi();
  plat::TLogBrush info;
  // A colour no system colour has: a new solid brush of it.
  const uint32_t odd = 0x00123457;
  plat::TGdiObject solid = gdi.CreateSolidBrush(odd);
  TColor color = clRed;
  // The result is a separate brush, so the caller can delete its own without taking the background
  // away from the window class.
  const uintptr_t newSolid = NormalizeClassBackground(reinterpret_cast<uintptr_t>(solid), color);
  EXPECT_EQ(color, static_cast<TColor>(odd));
  // Values up to 50 are read as a system colour index plus one; a larger one is a brush handle.
  EXPECT_GT(newSolid, 50u);
  EXPECT_NE(newSolid, reinterpret_cast<uintptr_t>(solid));
  ASSERT_TRUE(gdi.GetBrushInfo(reinterpret_cast<plat::TGdiObject>(newSolid), info));
  EXPECT_EQ(info.lbColor, odd);
  // A hatched brush: a copy with the same hatch; the colour is left alone.
  plat::TGdiObject hatched = gdi.CreateBrushIndirect(plat::TLogBrush{2, 0x0000FF, 5});
  color = clWhite;
  // A hatch has no single colour that could stand for the background, so the colour argument keeps
  // what the caller put in.
  const uintptr_t copy = NormalizeClassBackground(reinterpret_cast<uintptr_t>(hatched), color);
  EXPECT_EQ(color, clWhite);
  EXPECT_NE(copy, reinterpret_cast<uintptr_t>(hatched));
  ASSERT_TRUE(gdi.GetBrushInfo(reinterpret_cast<plat::TGdiObject>(copy), info));
  EXPECT_EQ(info.lbStyle, 2u);
  EXPECT_EQ(info.lbHatch, 5u);
  // Two brushes were made by the test and two by the calls above; the test deletes all four.
  for (uintptr_t b : {reinterpret_cast<uintptr_t>(solid), newSolid,
                      reinterpret_cast<uintptr_t>(hatched), copy})
    gdi.DeleteObject(reinterpret_cast<plat::TGdiObject>(b));
  // Not a brush at all: left as it is.
  color = clRed;
  // Neither a small index nor a brush the system knows. The value passes through unchanged, and so
  // does the colour.
  EXPECT_EQ(NormalizeClassBackground(0x12345, color), 0x12345u);
  EXPECT_EQ(color, clRed);
  DoneClassBackgrounds();
}

// A platform control that records the control ID of the owner-draw records reflected to it.
class TOwnerDrawnCtl : public TCustomControl {
  TBX_CLASS_NAME(TOwnerDrawnCtl)
public:
  using TCustomControl::TCustomControl;
  // Answers the four reflected messages itself and sets the result to 1, which the sender checks
  // to see that the record got here and back.
  void Dispatch(TMessage& M) override {
    if (M.Msg == CN_DRAWITEM || M.Msg == CN_MEASUREITEM || M.Msg == CN_COMPAREITEM ||
        M.Msg == CN_DELETEITEM) {
      // CtlID sits at the same place in every record.
      SeenId = reinterpret_cast<uint32_t*>(M.LParam)[1];
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }
  uint32_t SeenId = 0;
};

TEST_F(WaysIn, OwnerDrawRecordsCarryTheItemWindowWhileThePlatformHandlesThem) {
  Form->HandleNeeded();
  auto* item = new TOwnerDrawnCtl(Form.get());
  item->SetParent(Form.get());
  plat::TWndHandle wnd = item->Handle();
  const auto id = static_cast<uint32_t>(plat::WindowId(wnd));
  // The record's ID field has 32 bits, so only the low half of a 64-bit handle fits into it.
  const auto asId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(wnd));
  // Were the two numbers equal, the exchange of the ID for the window could not be seen.
  ASSERT_NE(id, asId);
  constexpr uint32_t OdtListBox = 2;
  plat::TDrawItemRec draw{OdtListBox, id, 0, 0, 0, wnd, nullptr, {}, 0};
  // This record has a control ID but no window field, so the receiving form must find the child by
  // its ID. The other three carry the handle.
  plat::TMeasureItemRec measure{OdtListBox, id, 0, 0, 0, 0};
  plat::TCompareItemRec compare{OdtListBox, id, wnd, 0, 0, 0, 0, 0};
  plat::TDeleteItemRec del{OdtListBox, id, 0, wnd, 0};
  struct Row {
    const char* What;
    uint32_t Msg;
    void* Rec;
  } rows[] = {{"draw", plat::wm::DrawItem, &draw},
              {"measure: the child with the ID", plat::wm::MeasureItem, &measure},
              {"compare", plat::wm::CompareItem, &compare},
              {"delete", plat::wm::DeleteItem, &del}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    item->SeenId = 0;
    EXPECT_EQ(plat::SendWindowMsg(Form->Handle(), r.Msg, id, reinterpret_cast<intptr_t>(r.Rec)), 1);
    // While the platform handles the record its ID field holds the item's window, which is what
    // the control saw. Afterwards the sender finds its own ID there again, as the next line
    // checks.
    EXPECT_EQ(item->SeenId, asId);
    EXPECT_EQ(static_cast<uint32_t*>(r.Rec)[1], id); // the ID is back
  }
}

// A family check box that reports a click while its state is being shown in code, as a
// button window may.
class TReportingCheck : public TOWLFamily<TCheckBox> {
  TBX_CLASS_NAME(TReportingCheck)
public:
  TReportingCheck(TComponent* AOwner) : TOWLFamily<TCheckBox>(AOwner) {
    OnClick = [this](TObject*) { ++Clicks; };
  }
  void CloseWindow() override {}
  void Dispatch(TMessage& M) override {
    if (M.Msg == plat::bm::SetCheck && Report) {
      // Sampled at the very moment the click is reported, since the state lasts only as long as
      // SetChecked runs.
      DisabledMeanwhile = ClicksDisabled();
      // Sent and not posted, so the parent gets the click while the check is still being set. A
      // posted one would arrive after the state had ended.
      plat::SendWindowMsg(Parent()->Handle(), plat::wm::Command,
                          (uintptr_t{plat::bm::Clicked} << 16) | 40,
                          reinterpret_cast<intptr_t>(Handle()));
    }
    TOWLFamily<TCheckBox>::Dispatch(M);
  }
  bool Report = false, DisabledMeanwhile = false;
  int Clicks = 0;
};

TEST_F(WaysIn, AClickReportedWhileAButtonIsCheckedInCodeReachesOnlyThePlatform) {
  TCommandForm form(nullptr);
  form.HandleNeeded();
  auto* check = CreateByData<TReportingCheck>(&form, 40, u"Check", 0, 0, 80, 20);
  ASSERT_TRUE(check->OWLCreate());
  check->Report = true;
  // Sets off the whole chain: the change sends the check message, the control reports a click for
  // it, and the form must neither answer that click nor let it toggle the box again.
  check->SetChecked(true);
  EXPECT_TRUE(check->DisabledMeanwhile);
  EXPECT_FALSE(check->ClicksDisabled());
  EXPECT_EQ(form.ChildResponses, 0);
  EXPECT_TRUE(check->Checked()); // the platform took no click of the user either
  EXPECT_EQ(check->Clicks, 1);   // only the change in code
  // Outside that, the click takes the child route.
  check->Report = false;
  plat::SendWindowMsg(form.Handle(), plat::wm::Command, (uintptr_t{plat::bm::Clicked} << 16) | 40,
                      reinterpret_cast<intptr_t>(check->Handle()));
  EXPECT_EQ(form.ChildResponses, 1);
}

TEST_F(WaysIn, RingChildrenLieInRingOrderWhateverOrderTheirWindowsAreMadeIn) {
  Form->HandleNeeded();
  auto* a = CreateByData<TWayCtl>(Form.get(), 11, u"A", 0, 0, 10, 10);
  auto* b = CreateByData<TWayCtl>(Form.get(), 12, u"B", 0, 0, 10, 10);
  auto* c = CreateByData<TWayCtl>(Form.get(), 13, u"C", 0, 0, 10, 10);
  // A platform child outside the ring is never moved; the ring's windows go above it.
  auto* plain = new TButton(Form.get());
  plain->SetParent(Form.get());
  // The windows are made in the order c, a, b while the ring runs a, b, c, so the order of
  // creation cannot pass for the expected result.
  for (TWayCtl* x : {c, a, b}) ASSERT_TRUE(x->OWLCreate());
  // The list starts at the top window. The oldest ring member lies uppermost, and the plain button
  // stays at the bottom.
  EXPECT_EQ(plat::ChildWindowsInZOrder(Form->Handle()),
            (std::vector<plat::TWndHandle>{a->Handle(), b->Handle(), c->Handle(), plain->Handle()}));
}

TEST_F(WaysIn, AReplacementTakesTheOldWindowsPlaceInZOrderAndInTheControls) {
  Form->HandleNeeded();
  auto* a = CreateByData<TWayCtl>(Form.get(), 21, u"A", 0, 0, 10, 10);
  auto* old = CreateByData<TWayCtl>(Form.get(), 22, u"Old", 0, 0, 10, 10);
  auto* c = CreateByData<TWayCtl>(Form.get(), 23, u"C", 0, 0, 10, 10);
  for (TWayCtl* x : {a, old, c}) ASSERT_TRUE(x->OWLCreate());
  ASSERT_EQ(Form->ControlIndex(old), 1);
  // The replacement has three places to take: index 1 among the controls, the end of the ring, and
  // the old window's position between a and c.
  auto* fresh = CreateResource<TWayCtl>(Form.get(), 22);
  EXPECT_EQ(Form->ControlIndex(fresh), 1);
  EXPECT_EQ(Form->IndexOf(fresh), 3); // the end of the ring
  ASSERT_TRUE(fresh->OWLCreate());
  // By ring order alone the new window would come last, after c. It lies in the middle because it
  // keeps the place of the one it replaced.
  EXPECT_EQ(plat::ChildWindowsInZOrder(Form->Handle()),
            (std::vector<plat::TWndHandle>{a->Handle(), fresh->Handle(), c->Handle()}));
  // The first window's place is the top.
  auto* first = CreateResource<TWayCtl>(Form.get(), 21);
  ASSERT_TRUE(first->OWLCreate());
  EXPECT_EQ(Form->ControlIndex(first), 0);
  EXPECT_EQ(plat::ChildWindowsInZOrder(Form->Handle()).front(), first->Handle());
}

// A family child that notes, once its window is set up, which of the form's children show.
class TPeekCtl : public TWayCtl {
public:
  using TWayCtl::TWayCtl;
  // The base goes first, so that the control's own window is set up and counts itself in the list.
  void SetupWindow() override {
    TWayCtl::SetupWindow();
    for (int32_t i = 0; i < Parent()->ControlCount(); ++i) {
      // A child without a window of its own gives null here and is passed over.
      auto* w = dynamic_cast<TWinControl*>(Parent()->Controls(i));
      // HandleAllocated is asked first because Handle() would make the missing window and so
      // change the order under test.
      if (w && w->HandleAllocated()) Shown.push_back(plat::WindowIsVisible(w->Handle()));
    }
  }
  std::vector<bool> Shown;
};

TEST_F(WaysIn, ChildrenShowOnceAllOfThemAreMade) {
  auto* a = CreateByData<TPeekCtl>(Form.get(), 31, u"A", 0, 0, 10, 10);
  auto* b = CreateByData<TPeekCtl>(Form.get(), 32, u"B", 0, 0, 10, 10);
  auto* hidden = CreateByData<TPeekCtl>(Form.get(), 33, u"", 0, 0, 10, 10);
  hidden->SetVisible(false);
  Form->SetVisible(true);
  ASSERT_TRUE(Form->OWLCreate());
  ASSERT_TRUE(plat::WindowIsVisible(Form->Handle()));
  // The first child finds just its own window and the second finds two, all still hidden. The
  // length of the list thus shows that the windows were made one after the other before any was
  // shown.
  EXPECT_EQ(a->Shown, (std::vector<bool>{false}));
  EXPECT_EQ(b->Shown, (std::vector<bool>{false, false}));
  EXPECT_TRUE(plat::WindowIsVisible(a->Handle()));
  EXPECT_TRUE(plat::WindowIsVisible(b->Handle()));
  EXPECT_FALSE(plat::WindowIsVisible(hidden->Handle()));
}

// Window classes: the framework's own redraw on resizing and take no double clicks, its
// controls do; the background a class asks for is normalised before registration.
class TOwnCtl : public TOWLControl<TCustomControl> {
  TBX_CLASS_NAME(TOwnCtl)
public:
  using TOWLControl<TCustomControl>::TOWLControl;
};
template <int N>
class TBrushForm : public TWindowsObject {
public:
  TBrushForm(uintptr_t Brush) : TWindowsObject(nullptr), FBrush(Brush) {}
  // Each variant needs a name of its own. A window class is registered once per name, and a second
  // form sharing the name would get the first one's background.
  const char16_t* ClassName() const override { return N ? u"TBrushForm1" : u"TBrushForm0"; }
  void GetWindowClass(TWndClassRec& AWndClass) override {
    // Called first, as it fills in the whole record; the background set before it could be
    // overwritten.
    TWindowsObject::GetWindowClass(AWndClass);
    EXPECT_EQ(AWndClass.ClassName, u"unused");
    AWndClass.Background = FBrush;
  }

private:
  uintptr_t FBrush;
};

TEST_F(WaysIn, WindowClassStylesAndBackgrounds) {
  using namespace plat::cs;
  Form->HandleNeeded();
  // The mask covers all three bits, so the check also proves that the double-click style is
  // absent.
  EXPECT_EQ(plat::WindowClassStyle(Form->Handle()) & (HRedraw | VRedraw | DblClks), HRedraw | VRedraw);
  auto* ctl = CreateByData<TOwnCtl>(Form.get(), 41, u"", 0, 0, 10, 10);
  ASSERT_TRUE(ctl->OWLCreate());
  EXPECT_EQ(plat::WindowClassStyle(ctl->Handle()) & (HRedraw | VRedraw | DblClks),
            HRedraw | VRedraw | DblClks);
  uint32_t style = 0;
  uintptr_t background = 0;
  ASSERT_TRUE(plat::WindowClassInfo(u"TOwnCtl", style, background));
  EXPECT_EQ(style & DblClks, DblClks);

  constexpr int32_t BtnFace = 15;
  // The class asks for a system brush handle, and what gets registered must be an index plus one
  // of the same colour.
  TBrushForm<0> sys(reinterpret_cast<uintptr_t>(plat::SystemColorBrush(BtnFace)));
  sys.HandleNeeded();
  const uintptr_t b0 = plat::WindowClassBackground(sys.Handle());
  ASSERT_GE(b0, 1u);
  ASSERT_LE(b0, 50u); // a system colour index + 1 of the same colour
  EXPECT_EQ(plat::SystemColor(static_cast<int32_t>(b0 - 1)), plat::SystemColor(BtnFace));

  plat::IGdi& gdi = plat::Gdi();
  const uint32_t odd = 0x00123457;
  plat::TGdiObject solid = gdi.CreateSolidBrush(odd);
  TBrushForm<1> own(reinterpret_cast<uintptr_t>(solid));
  own.HandleNeeded();
  const uintptr_t b1 = plat::WindowClassBackground(own.Handle());
  EXPECT_NE(b1, reinterpret_cast<uintptr_t>(solid)); // the class's own brush
  plat::TLogBrush info;
  ASSERT_TRUE(gdi.GetBrushInfo(reinterpret_cast<plat::TGdiObject>(b1), info));
  EXPECT_EQ(info.lbColor, odd);
  // The brush's colour reaches the form as well, so the form's Color agrees with the class
  // background.
  EXPECT_EQ(own.Color(), static_cast<TColor>(odd));
  // The form still exists at this point, but its class holds a separate brush, so this one can go.
  gdi.DeleteObject(solid);
  DoneClassBackgrounds();
}

} // namespace

namespace {
using formtest::TFormBytes;

// A control of the family whose constructor fails.
class TRefusingCtl : public TOWLFamily<TButton> {
  TBX_CLASS_NAME(TRefusingCtl)
public:
  // The base is complete when this is thrown, so the language runs its destructor. That is the
  // moment at which the control has to leave the owner it was given.
  explicit TRefusingCtl(TComponent* AOwner) : TOWLFamily<TButton>(AOwner) {
    throw EOWLError(u"refused");
  }
  void CloseWindow() override {}
};

class FormStream : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    // Registers the family's own classes for the reader. The three below are the ones the stream
    // needs besides them.
    InitWinObj();
    RegisterComponentClass<TCustomPanel>(u"TPanel");
    RegisterComponentClass<TButton>(u"TButton");
    RegisterComponentClass<TRefusingCtl>(u"TRefusingCtl");
  }
  void TearDown() override {
    // Undone in the reverse order: the fixture's own classes go before the library is shut down.
    for (const char16_t* n : {u"TPanel", u"TButton", u"TRefusingCtl"}) UnRegisterComponentClass(n);
    DoneWinObj();
  }
  // Form1 > OkButton, Panel1 > (Edit1, Plain1, and what Extra adds).
  static TFormBytes Stream(const std::function<void(TFormBytes&)>& Extra = nullptr) {
    TFormBytes f;
    f.Signature().Begin("TWindowsObject", "Form1").String("Caption", "Read").EndList();
    f.Begin("TOWLButton", "OkButton").Int("Left", 8).Int("Top", 9).Int("Width", 75).Int("Height", 25);
    f.String("Caption", "OK").Bool("Enabled", false).EndList().EndList();
    // Each object has two lists to close, its properties and then its children. The edit closes
    // both at once, while the panel closes only its properties here and stays open for the objects
    // that follow.
    f.Begin("TPanel", "Panel1").Int("Width", 200).EndList();
    f.Begin("TOWLEdit", "Edit1").Int("Width", 100).EndList().EndList();
    f.Begin("TButton", "Plain1").Bool("Visible", false).EndList().EndList();
    // The panel is still open, so whatever Extra writes becomes its child, read after the edit and
    // the plain button.
    if (Extra) Extra(f);
    f.EndList().EndList();
    return f.EndList();
  }
  // Reads into a form that already exists: the root's entry in the stream sets its name and
  // properties and does not make another one.
  static void Read(const TFormBytes& F, TComponent* Root) {
    TBytesStream s(F.B);
    TReader(s).ReadRootComponent(Root);
  }
  template <class T>
  static T* Find(TComponent* Owner, const std::u16string& Name) {
    // Looks only at what Owner itself owns and not deeper, so finding a name also proves who the
    // owner is. A component of another class gives null, like a missing one.
    for (int32_t i = 0; i < Owner->ComponentCount(); ++i)
      if (Owner->Components(i)->Name() == Name) return dynamic_cast<T*>(Owner->Components(i));
    return nullptr;
  }
};

TEST_F(FormStream, AWindowObjectsComponentsBelongToTheReadersCurrentParent) {
  auto form = std::make_unique<TWindowsObject>(nullptr);
  Read(Stream(), form.get());
  EXPECT_EQ(form->Name(), u"Form1");
  EXPECT_EQ(form->Caption(), u"Read");
  auto* ok = Find<TOWLButton>(form.get(), u"OkButton");
  auto* panel = Find<TCustomPanel>(form.get(), u"Panel1");
  ASSERT_TRUE(ok && panel);
  EXPECT_EQ(ok->Parent(), form.get());
  // Left 8 and width 75 give right 83; top 9 and height 25 give bottom 34.
  EXPECT_EQ(ok->BoundsRect(), (TRect{8, 9, 83, 34}));
  EXPECT_EQ(ok->Caption(), u"OK");
  EXPECT_FALSE(ok->Enabled());
  // The edit is a window object read inside the panel: the panel owns it. The plain button
  // beside it belongs to the form, as every component of a plain form does.
  auto* edit = Find<TOWLEdit>(panel, u"Edit1");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->Parent(), panel);
  EXPECT_EQ(edit->Width(), 100);
  auto* plain = Find<TButton>(form.get(), u"Plain1");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Parent(), panel);
  EXPECT_FALSE(plain->Visible());
  // The counterpart of the search in the panel: the edit has one owner, and it is not the form.
  EXPECT_EQ(Find<TComponent>(form.get(), u"Edit1"), nullptr);
  EXPECT_FALSE(edit->HasState(csLoading));
}

TEST_F(FormStream, APlainFormOwnsEveryComponent) {
  auto form = std::make_unique<TForm>(nullptr);
  // The same bytes as in the test before, so any difference in ownership comes from the root's
  // class alone.
  Read(Stream(), form.get());
  auto* panel = Find<TCustomPanel>(form.get(), u"Panel1");
  auto* edit = Find<TOWLEdit>(form.get(), u"Edit1");
  ASSERT_TRUE(panel && edit);
  EXPECT_EQ(edit->Parent(), panel);
  // The panel is the parent of two controls and owns neither, as parent and owner are separate
  // relations.
  EXPECT_EQ(panel->ComponentCount(), 0);
}

// A child that fails, in its constructor or while reading, leaves no component behind and
// its error reaches the caller.
TEST_F(FormStream, AFailingChildLeavesNothingBehind) {
  struct TCase {
    const char* What;
    std::function<void(TFormBytes&)> Child;
    std::u16string Class, Message;
  };
  const TCase cases[] = {
      {"constructor raises", [](TFormBytes& f) { f.Begin("TRefusingCtl", "Bad").EndList().EndList(); },
       u"EOWLError", u"refused"},
      {"unknown property", [](TFormBytes& f) { f.Begin("TOWLButton", "Bad").Int("Colour", 3).EndList().EndList(); },
       u"EReadError", u"Property Colour does not exist"},
      {"unknown class", [](TFormBytes& f) { f.Begin("TOWLNothing", "Bad").EndList().EndList(); },
       u"EClassNotFound", u"Class TOWLNothing not found"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto form = std::make_unique<TWindowsObject>(nullptr);
    try {
      // The bad child comes last in the panel, when the button, the panel and its first two
      // children have already been read.
      Read(Stream(c.Child), form.get());
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(std::u16string(e.ClassName()), c.Class);
      EXPECT_EQ(e.Message(), c.Message);
    }
    // The zeros cover more than the bad child: the components read before it are gone too, from
    // the owner's list, the platform's controls and the ring.
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    EXPECT_EQ(form->ChildCount(), 0);
  }
}

TEST_F(FormStream, TheFamilysClassesAreKnownFromStartUpToShutDown) {
  for (const char16_t* n : {u"TWindowsObject", u"TOWLRadioButton", u"TOWLGroupBox", u"TOWLButton",
                            u"TOWLCheckBox", u"TOWLStatic", u"TOWLEdit", u"TOWLMemo", u"TOWLListBox",
                            u"TOWLComboBox", u"TOWLScrollBar"}) {
    // Narrowed character by character for the trace, which works because the class names are plain
    // ASCII.
    SCOPED_TRACE(std::string(n, n + std::char_traits<char16_t>::length(n)));
    const TComponentClass* c = FindComponentClass(n);
    ASSERT_NE(c, nullptr);
    // The mark tells the reader that objects of this class are window objects, for which a window
    // object parent or the current parent may become the owner.
    EXPECT_EQ(c->Marks & scmWindowObject, scmWindowObject);
    // Made without an owner, so the pointer here has to free it.
    std::unique_ptr<TComponent> o(c->Create(nullptr));
    // The registered name must be the one the object itself reports, as a stream identifies a
    // class by its name alone.
    EXPECT_EQ(std::u16string(o->ClassName()), n);
  }
  EXPECT_EQ(FindComponentClass(u"TPanel")->Marks, 0u);
  DoneWinObj();
  EXPECT_EQ(FindComponentClass(u"TOWLButton"), nullptr);
  // Started again because TearDown shuts the library down once more and needs a start to match.
  InitWinObj();
}

} // namespace
