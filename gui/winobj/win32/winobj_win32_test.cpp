#include "gui/winobj/winobj.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "gui/controls/zyxdialog.h"
#include "gui/vcl/stdctrls.h"

namespace {

void* GModalDialog = nullptr;
void RecordModal(void* Dialog) { GModalDialog = Dialog; }

TEST(WinObjStartupWin32, BeforeModalHookGetsItsDefault) {
  BeforeModalHook = RecordModal;
  InitWinObj();
  EXPECT_NE(BeforeModalHook, RecordModal);
  int dialog = 0;
  BeforeModalHook(&dialog); // the default does nothing
  EXPECT_EQ(GModalDialog, nullptr);
  DoneWinObj();
}

} // namespace

namespace {
namespace ws = plat::ws;

// A control of the family for the tests: a transfer item of a chosen size.
class TTestCtl : public TOWLFamily<TButton> {
  TBX_CLASS_NAME(TTestCtl)
public:
  TTestCtl(TComponent* AOwner, int32_t Id, uint16_t Size = 0) : TOWLFamily<TButton>(AOwner), FSize(Size) {
    SetId(Id);
    SetFlags(woAutoCreate | woFrameworkObject, true);
  }
  uint16_t Transfer(void* DataPtr, uint16_t Flag) override {
    if (!DataPtr) return 0;
    if (Flag == tdGetData) std::memset(DataPtr, FAttr.Id, FSize);
    return FSize;
  }
  void CloseWindow() override {}
  // Code 1 of this class: logged, and passed on when PassOn is set.
  const TTable& Responses() const override {
    static TTable table(&TOWLFamily<TButton>::Responses());
    static const bool filled = [] {
      table.On(NotificationResponse(1), [](TResponder<TMessage>& S, TMessage& M) {
        auto& self = static_cast<TTestCtl&>(static_cast<TOWLObject&>(S));
        ++self.Notified;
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
    Form.reset();
    DoneActiveResponses();
  }
  std::unique_ptr<TWindowsObject> Form = std::make_unique<TWindowsObject>(nullptr);
  TTestCtl* Add(int32_t Id, uint16_t Size = 0) {
    auto* c = new TTestCtl(nullptr, Id, Size);
    Form->AddChild(c);
    return c;
  }
};

TEST_F(WindowsObject, RingThroughTheQuery) {
  EXPECT_TRUE(IsFrameworkObject(Form.get()));
  EXPECT_EQ(Form->At(0), nullptr);
  EXPECT_EQ(Form->IndexOf(Form.get()), 0);
  auto* a = Add(10);
  auto* b = Add(11);
  EXPECT_EQ(a->Owner(), Form.get()); // moved into the parent's components
  EXPECT_EQ(Form->At(0), b);
  EXPECT_EQ(Form->At(1), a);
  TWQIndexOf q{a, 0};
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

TEST_F(WindowsObject, TransferOverChildren) {
  Add(1, 2);
  Add(2, 0);
  Add(3, 4);
  uint8_t buf[8];
  std::memset(buf, 0xCC, sizeof buf);
  Form->TransferData(tdGetData); // no buffer: nothing
  Form->SetTransferBuffer(buf);
  Form->TransferData(tdGetData);
  const uint8_t expected[8] = {1, 1, 3, 3, 3, 3, 0xCC, 0xCC};
  EXPECT_EQ(std::memcmp(buf, expected, sizeof buf), 0);
}

TEST_F(WindowsObject, WindowStyleAndTheMirror) {
  Form->SetWindowStyle(ws::Popup | ws::Child | ws::Visible);
  EXPECT_EQ(Form->WindowStyle(), ws::Popup | ws::Visible);
  Form->SetWindowStyle(ws::Minimize | ws::Maximize);
  EXPECT_EQ(Form->WindowState(), TWindowState::wsMinimized);
  EXPECT_FALSE(Form->Visible());
  auto* c = Add(5);
  c->SetWindowStyle(ws::Child | ws::Visible);
  EXPECT_EQ(c->Parent(), Form.get());
  c->SetWindowStyle(ws::Visible); // without WS_CHILD: detached
  EXPECT_EQ(c->Parent(), nullptr);
  c->SetEnabled(false);
  EXPECT_EQ(c->WindowStyle(), ws::Visible | ws::Disabled);
  c->Perform(plat::wm::Enable, 1, 0);
  EXPECT_TRUE(c->Enabled());
  EXPECT_EQ(c->WindowStyle(), ws::Visible);
  c->Hide();
  EXPECT_FALSE(c->WindowStyle() & ws::Visible);
  TTestCtl orphan(nullptr, 7);
  try {
    orphan.SetWindowStyle(ws::Child);
    ADD_FAILURE() << "no error";
  } catch (const EOWLError& e) {
    EXPECT_STREQ(e.what(), "Invalid owner at TTestCtl [ID: 7]");
  }
}

TEST_F(WindowsObject, MenuCommandOfAPushButton) {
  auto* b = Add(5);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  Form->EnableKBHandler();
  Form->Perform(plat::wm::Command, 5, 0);
  EXPECT_EQ(clicks, 1);
  Form->SetFlags(woKeyboardHandler, false);
  Form->Perform(plat::wm::Command, 5, 0); // the command route: no response, default
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowsObject, NotificationOfAFrameworkChild) {
  auto* c = Add(5);
  c->SetWindowStyle(ws::Child | ws::Visible);
  ASSERT_EQ(c->Parent(), Form.get());
  c->HandleNeeded();
  const intptr_t r = Form->Perform(plat::wm::Command, (1u << 16) | 5u,
                                   reinterpret_cast<intptr_t>(c->Handle()));
  EXPECT_EQ(c->Notified, 1);
  EXPECT_EQ(r, 77); // the response's result comes back from its copy
  EXPECT_EQ(ActiveResponses()->Count(), 0u);
}

TEST_F(WindowsObject, QueryOfANonMemberLeavesZeros) {
  TButton plain(nullptr);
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
