/*
 * Checks behaviour the window-object controls share, using list box, memo, edit, scroll bar and
 * static text. The first tests take the style word and the properties in both directions: setting
 * the word changes the properties, and changing the properties shows in the word. The closing
 * tests send WM_CLOSE to a control's window and then run the message queue, because the release is
 * posted and takes effect only there.
 */
#ifdef _WIN32
#include "gui/winobj/owlcontrol.h"

#include <gtest/gtest.h>

#include "gui/winobj/owledit.h"
#include "gui/winobj/owllistbox.h"
#include "gui/winobj/owlscrollbar.h"
#include "gui/winobj/owlstatic.h"
#include "gui/winobj/owltestutil.h"

namespace {
namespace ws = plat::ws;
constexpr uint32_t Shown = ws::Child | ws::Visible;

class ControlMirror : public TOwlTest {
protected:
  // Makes the control a child of the form and hands it back in its own type, so creation and
  // parenting fit in one expression.
  template <class T>
  T* Add(T* C) {
    Form->AddChild(C);
    return C;
  }
};

TEST_F(ControlMirror, StyleWordsSetTheProperties) {
  auto* lb = Add(new TOWLListBox(Form.get()));
  lb->SetWindowStyle(Shown | plat::lbs::NoIntegralHeight | plat::lbs::Sort |
                     plat::lbs::UseTabStops);
  EXPECT_FALSE(lb->IntegralHeight);
  EXPECT_TRUE(lb->Sorted());
  EXPECT_EQ(lb->TabWidth, 10);
  EXPECT_EQ(lb->Parent(), Form.get());
  auto* memo = Add(new TOWLMemo(Form.get()));
  // Horizontal scrolling turns word wrap off, and no bit of this word asks for returns, so
  // WantReturns must end up false.
  memo->SetWindowStyle(Shown | ws::HScroll | ws::VScroll | plat::es::AutoHScroll |
                       plat::es::ReadOnly);
  EXPECT_EQ(memo->ScrollBars, TScrollStyle::ssBoth);
  EXPECT_FALSE(memo->WordWrap);
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_FALSE(memo->WantReturns);
  auto* edit = Add(new TOWLEdit(Form.get()));
  edit->SetWindowStyle(Shown | plat::es::Password | plat::es::UpperCase);
  EXPECT_EQ(edit->PasswordChar(), u'*');
  EXPECT_EQ(edit->CharCase, TCustomEdit::TEditCharCase::ecUpperCase);
  auto* bar = Add(new TOWLScrollBar(Form.get()));
  bar->SetWindowStyle(Shown | plat::sbs::Vert);
  EXPECT_EQ(bar->Kind(), TScrollBarKind::sbVertical);
  auto* text = Add(new TOWLStatic(Form.get()));
  text->SetWindowStyle(Shown | plat::ss::Right);
  EXPECT_EQ(text->Alignment, TAlignment::taRightJustify);
  // This static type sets a colour and says nothing of alignment, so the right alignment from the
  // word before must survive.
  text->SetWindowStyle(Shown | plat::ss::WhiteRect);
  EXPECT_EQ(text->Color(), clWhite);
  EXPECT_EQ(text->Alignment, TAlignment::taRightJustify);
}

TEST_F(ControlMirror, StyleWordsDerivedFromTheProperties) {
  // These controls are not added to the form: the word has to come from the properties alone.
  auto* lb = new TOWLListBox(Form.get());
  lb->IntegralHeight = false;
  EXPECT_TRUE(lb->WindowStyle() & plat::lbs::NoIntegralHeight);
  auto* edit = new TOWLEdit(Form.get());
  EXPECT_TRUE(edit->WindowStyle() & plat::es::AutoVScroll);
  EXPECT_FALSE(edit->WindowStyle() & plat::es::MultiLine);
  auto* bar = new TOWLScrollBar(Form.get());
  bar->SetKind(TScrollBarKind::sbVertical);
  EXPECT_TRUE(bar->WindowStyle() & plat::sbs::Vert);
  auto* text = new TOWLStatic(Form.get());
  text->ShowAccelChar = false;
  text->Alignment = TAlignment::taCenter;
  // The mask keeps the whole type field, so the comparison also fails if another type's bits are
  // mixed in.
  EXPECT_EQ(text->WindowStyle() & (plat::ss::LowTypeBits | plat::ss::NoPrefix),
            plat::ss::Center | plat::ss::NoPrefix);
}

class ControlClose : public TOwlTest {};

TEST_F(ControlClose, WmCloseReleasesTheControlThroughItsWindow) {
  auto* s = TOWLStatic::CreateByData(Form.get(), 7, u"Gone", 0, 0, 60, 20, 10);
  Form->HandleNeeded();
  s->HandleNeeded();
  ASSERT_EQ(Form->ChildWithID(7), s);
  plat::SendWindowMsg(s->Handle(), plat::wm::Close, 0, 0);
  // The release is posted: the control lives until its message arrives.
  EXPECT_EQ(Form->ChildWithID(7), s);
  // Running the queue delivers the posted CM_RELEASE. Afterwards s may no longer be used, so the
  // form is asked for the ID instead.
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(Form->ChildWithID(7), nullptr);
}

// A static text with a WM_CLOSE response of its own, which closes only when asked to.
class TKeptStatic : public TOWLStatic {
public:
  using TOWLStatic::TOWLStatic;
  // The table is chained to the parent class's, so the entry here is found before the general
  // WM_CLOSE response. The static flag's initializer runs once, which adds the entry a single time
  // however often the table is asked for.
  const TTable& Responses() const override {
    static TTable table(&TOWLStatic::Responses());
    static const bool filled = [] {
      table.On(MessageResponse(plat::wm::Close), [](TResponder<TMessage>& S, TMessage&) {
        auto& self = static_cast<TKeptStatic&>(static_cast<TOWLObject&>(S));
        ++self.Asked;
        if (self.Closes) self.CloseWindow();
      });
      return true;
    }();
    (void)filled;
    return table;
  }
  int Asked = 0;
  bool Closes = false;
};

TEST_F(ControlClose, AClassesOwnWmCloseResponseComesFirst) {
  auto* s = new TKeptStatic(Form.get());
  s->InitByData(Form.get(), 8, u"Kept", 0, 0, 60, 20);
  s->HandleNeeded();
  plat::SendWindowMsg(s->Handle(), plat::wm::Close, 0, 0);
  // Without this run a release posted by mistake would go unnoticed, as the control would still be
  // there.
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(s->Asked, 1);
  ASSERT_EQ(Form->ChildWithID(8), s); // not released
  s->Closes = true;
  plat::SendWindowMsg(s->Handle(), plat::wm::Close, 0, 0);
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
  EXPECT_EQ(Form->ChildWithID(8), nullptr);
}

} // namespace
#endif
