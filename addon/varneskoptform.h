// The search settings of the dashboard search, kept in the registry of the current user,
// and the dialog in which the user changes them.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/msgbox.h"
#ifdef _WIN32
#include "gui/controls/zyxstdcontrols.h"
#endif

// "Software\Zyxcorp (ZYX)\Varnesk" of the current user, values "Type" and "Ask".
inline constexpr char16_t VarneskSubKey[] = u"Varnesk";
inline constexpr char16_t VarneskRegKey[] = u"Software\\Zyxcorp (ZYX)\\Varnesk";
inline constexpr char16_t SearchModeValueName[] = u"Type";
inline constexpr char16_t AskValueName[] = u"Ask";

// 0 exact structure (by InChIKey), 1 formula, 2 formula with isotopes.
inline constexpr int32_t smExactStructure = 0, smFormula = 1, smFormulaWithIsotopes = 2;

extern int32_t SearchMode;
extern bool AskEveryTime;

// Defaults, then the stored values.
void InitVarneskOptForm();
// The stored values over the globals; a value that is missing or unreadable keeps the
// global, a search mode above 2 reads as 2 and one below 0 as 0.
void ReadSearchSettings();
// Shows the options; on OK stores them and answers true.
bool ShowSearchOptions(plat::TWndHandle ParentWnd);

// The name of the options form and its caption.
inline constexpr char16_t SearchOptionsFormName[] = u"korvexoptformForm";
inline constexpr char16_t SearchOptionsCaption[] = u"Search CompTox Dashboard Options";

// The product's options dialog: the form on the system's dialog base, modal over the host's
// window. Without a window system it answers Cancel at once.
class TSearchOptionsDialog;
std::unique_ptr<TSearchOptionsDialog> NewSearchOptionsForm();

#ifdef _WIN32
// The options form, built in code on the dialog base: "Search for" with the three modes as
// radio buttons, the prompt switch, OK and Cancel, in a lowered group-box panel.
class TkorvexoptformForm : public TZYXDialog {
  TBX_CLASS_NAME(TkorvexoptformForm)
public:
  // Sizes in pixels at 96 pixels per inch for 8-point Tahoma; the form grows with the pixels
  // per inch of its window (as the system grows the caption's font), and further where the
  // dialogs' font is taller than 8-point Tahoma there, so that nothing is cut.
  static constexpr int32_t ClientWidth = 245, ClientHeight = 164, DesignPixelsPerInch = 96;
  explicit TkorvexoptformForm(TWndHandle ParentWnd);

  TZYXButton* ZYXButton1;
  TZYXButton* ZYXButton2;
  TZYXPanel* ZYXPanel1;
  TZYXCheckGroup* OptionsCheckGroup;
  TCheckBox* AskEveryTimeCheckBox;

private:
  template <class T>
  T* Place(T* Control, TWinControl* Parent, const TRect& R, uintptr_t Id);
  // A design length in this form.
  int32_t Scaled(int32_t Length) const;
  int32_t FPixelsPerInch;
  int32_t FZeroHeight; // of "0" in the form's font
};
#endif
