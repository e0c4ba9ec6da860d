// What the tests of the theme manager and its themed procedures share: a control that
// remembers the messages reaching its own handling, and a fixture with the manager's unit
// started, the themed procedures installed and the recording theme services in use.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/styling/themedprocs.h"
#include "gui/styling/thememgr.h"
#include "gui/vcl/testfixture.h"
#include "platform/testsupport/themerecorder.h"

// Remembers the messages it sees in its own handling (after the themed procedure).
template <class Base>
class TSeen : public Base {
public:
  TSeen(TComponent* Owner, TWinControl* Parent) : Base(Owner) {
    if (Parent) this->SetParent(Parent);
  }
  std::vector<TMessage> Messages;
  void Dispatch(TMessage& M) override {
    Messages.push_back(M);
    Base::Dispatch(M);
  }
  const TMessage* Find(uint32_t Msg) const {
    for (const TMessage& m : Messages)
      if (m.Msg == Msg) return &m;
    return nullptr;
  }
  bool Saw(uint32_t Msg) const { return Find(Msg) != nullptr; }
};

// A manager with the themed procedures in its slots over recorded theme services (styles
// on: Themes.Enabled), and a form of 300 by 200 with a window.
class ThemedWndProcs : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitThemeMgr();
    ASSERT_TRUE(ThemesPossible()) << "the system must report Windows XP or later";
    InstallThemedWndProcs();
    Mgr = std::make_unique<TThemeManager>(nullptr);
    FormPtr = std::make_unique<TSeen<TForm>>(nullptr, nullptr);
    Form = FormPtr.get();
    Form->SetBounds(0, 0, 300, 200);
    Form->HandleNeeded();
  }
  void TearDown() override {
    FormPtr.reset();
    Mgr.reset();
    RemoveThemedWndProcs();
    DoneThemeMgr();
  }
  // Puts a control on the form (with its window) and into the manager's list.
  template <class T>
  T* Add(T* Control, TWinControl* Parent = nullptr) {
    Control->SetParent(Parent ? Parent : static_cast<TWinControl*>(Form));
    if (auto* w = dynamic_cast<TWinControl*>(static_cast<TControl*>(Control))) w->HandleNeeded();
    EXPECT_TRUE(Mgr->SubclassControl(Control, true));
    return Control;
  }
  TThemeRecorder Themes;
  plat::TThemesOverride UseThemes{Themes};
  std::unique_ptr<TThemeManager> Mgr;
  std::unique_ptr<TSeen<TForm>> FormPtr;
  TSeen<TForm>* Form = nullptr;
};
