// What the tests of the framework's controls share: a framework form with the active-
// response list, the items of the compiled test template, and a form that records the
// commands it receives.
#pragma once
#ifdef _WIN32
#include <memory>
#include <vector>

#include "core/zyxwinutils.h"
#include "gui/vcl/testfixture.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/resreader.h"
#include "gui/winobj/winobj.h"

// A framework form that logs every WM_COMMAND it is sent.
class TRecordingForm : public TWindowsObject {
public:
  using TWindowsObject::TWindowsObject;
  struct TCommand {
    uintptr_t WParam;
    intptr_t LParam;
  };
  std::vector<TCommand> Commands;
  void Dispatch(TMessage& M) override {
    if (M.Msg == plat::wm::Command) Commands.push_back({M.WParam, M.LParam});
    TWindowsObject::Dispatch(M);
  }
};

class TOwlTest : public TWindowTest {
protected:
  void SetUp() override {
    TWindowTest::SetUp();
    InitActiveResponses();
    Form = std::make_unique<TRecordingForm>(nullptr);
    Form->SetBounds(50, 50, 400, 300);
  }
  void TearDown() override {
    Form.reset();
    DoneActiveResponses();
  }
  // The compiled test template "OWLCTL".
  static TDialogResourceReader& Template() {
    static TResourceReader res(GetThisModuleDir() + u"winobj_fixture.res");
    static std::unique_ptr<TDialogResourceReader> dlg = [] {
      TResourceInfo* info = res.SearchResource(TWinID::FromInt(rtDialog), TWinID::FromName(u"OWLCTL"));
      return std::make_unique<TDialogResourceReader>(*info, &res);
    }();
    return *dlg;
  }
  // Its item with the ID.
  static TDialogItem& Item(uint16_t Id) {
    TDialogResourceReader& dlg = Template();
    for (int32_t i = 0; i < dlg.Count(); ++i)
      if (dlg.Item(i)->Template.id == Id) return *dlg.Item(i);
    throw std::runtime_error("no such template item");
  }
  // What a build from the template item does with a control: ID, bounds (in template
  // units), then the class's style and text hooks. The control joins the form.
  template <class T>
  T* FromTemplate(T* C, uint16_t Id) {
    const TDialogItem& it = Item(Id);
    C->SetId(Id);
    C->SetFlags(woFrameworkObject, true);
    Form->AddChild(C);
    C->SetBounds(it.Template.x, it.Template.y, it.Template.cx, it.Template.cy);
    C->ApplyTemplateStyle(it.Template.style, it.WindowClassName());
    const char16_t* text = it.InitialText();
    C->ApplyTemplateText(it.Template.style, it.WindowClassName(), text ? text : u"");
    return C;
  }
  std::unique_ptr<TRecordingForm> Form;
};
#endif
