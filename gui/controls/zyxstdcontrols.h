// The published forms of the dialog controls, as forms name them; they add no behaviour.
#pragma once
#include "gui/controls/zyxcustomctrls.h"

class TZYXEdit : public TZYXCustomEdit {
  TBX_CLASS_NAME(TZYXEdit)
public:
  using TZYXCustomEdit::TZYXCustomEdit;
};

class TZYXPanel : public TZYXCustomPanel {
  TBX_CLASS_NAME(TZYXPanel)
public:
  using TZYXCustomPanel::TZYXCustomPanel;
};

class TZYXButton : public TZYXCustomButton {
  TBX_CLASS_NAME(TZYXButton)
public:
  using TZYXCustomButton::TZYXCustomButton;
};

class TZYXComboBox : public TZYXCustomComboBox {
  TBX_CLASS_NAME(TZYXComboBox)
public:
  using TZYXCustomComboBox::TZYXCustomComboBox;
};

class TZYXCheckGroup : public TZYXCustomCheckGroup {
  TBX_CLASS_NAME(TZYXCheckGroup)
public:
  using TZYXCustomCheckGroup::TZYXCustomCheckGroup;
};
