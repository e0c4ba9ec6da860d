// The window style mirror: every window object keeps a Win32 style word beside the
// properties of its platform control. FillProperty sets the properties from a word; Derive
// builds the word from the properties when the word is still 0. The properties are held in
// one plain record, so both directions are pure and the same in every build; the Windows
// classes copy the record to and from their controls.
#pragma once
#include <cstdint>
#include <string>

#include "platform/winctl.h"

// The classes the mirror knows; the first that matches a control applies.
enum class TMirrorClass { Form, ListBox, ComboBox, Edit, Memo, ScrollBar, Static, Other };

// The platform's values, in the platform's order.
enum class TMirrorWindowState : uint8_t { Normal, Minimized, Maximized };
enum class TMirrorBorderStyle : uint8_t { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum class TMirrorListStyle : uint8_t { Standard, OwnerDrawFixed, OwnerDrawVariable };
enum class TMirrorComboStyle : uint8_t { DropDown, Simple, DropDownList, OwnerDrawFixed,
                                         OwnerDrawVariable };
enum class TMirrorCharCase : uint8_t { Normal, UpperCase, LowerCase };
enum class TMirrorScrollBars : uint8_t { None, Horizontal, Vertical, Both };
enum class TMirrorAlignment : uint8_t { Left, Right, Center };
enum class TMirrorStaticColor : uint8_t { Unchanged, Black, Grey, White };

// The platform properties that a style word describes.
struct TMirrorProps {
  bool Visible = true, Enabled = true, TabStop = false;
  // Form.
  TMirrorWindowState WindowState = TMirrorWindowState::Normal;
  TMirrorBorderStyle BorderStyle = TMirrorBorderStyle::Sizeable;
  bool IconSystemMenu = true, IconMinimize = true, IconMaximize = true;
  // List box.
  bool Sorted = false, MultiSelect = false, ExtendedSelect = true, IntegralHeight = true;
  int32_t TabWidth = 0, Columns = 0;
  TMirrorListStyle ListStyle = TMirrorListStyle::Standard;
  // Combo box (Sorted as above).
  TMirrorComboStyle ComboStyle = TMirrorComboStyle::DropDown;
  // Edit and memo (CharCase also of the combo box).
  bool ReadOnly = false, OEMConvert = false, HideSelection = true;
  char16_t PasswordChar = 0;
  TMirrorCharCase CharCase = TMirrorCharCase::Normal;
  bool WantReturns = true, WordWrap = true;
  TMirrorScrollBars ScrollBars = TMirrorScrollBars::None;
  // Scroll bar.
  bool Vertical = false;
  // Static text.
  TMirrorAlignment Alignment = TMirrorAlignment::Left;
  TMirrorStaticColor StaticColor = TMirrorStaticColor::Unchanged;
  bool ShowAccelChar = true;
};

// Sets the properties from Style: visibility, enabled state and tab stop, then the class's
// row. The parent step (WS_CHILD) belongs to the caller.
void FillMirrorProps(TMirrorClass Class, uint32_t Style, TMirrorProps& P);
// The style word of the properties; HasParent gives WS_CHILD.
uint32_t DeriveMirrorStyle(TMirrorClass Class, const TMirrorProps& P, bool HasParent);
// The word a WindowStyle write stores: WS_POPUP wins over WS_CHILD.
inline uint32_t NormalizedWindowStyle(uint32_t Style) {
  return (Style & plat::ws::Popup) ? Style & ~plat::ws::Child : Style;
}
// The word kept in step with the platform's visibility and enabled state; 0 (not derived
// yet) stays 0.
uint32_t StyleWithVisible(uint32_t Style, bool Visible);
uint32_t StyleWithEnabled(uint32_t Style, bool Enabled);
