// The search settings of the dashboard search, kept in the registry of the current user,
// and the dialog in which the user changes them.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/msgbox.h"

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
// global, a search mode outside 0 to 2 reads as 0.
void ReadSearchSettings();
// Shows the options; on OK stores them and answers true.
bool ShowSearchOptions(plat::TWndHandle ParentWnd);

// The dialog template of the options form in the library's resources, and its caption.
inline constexpr char16_t SearchOptionsFormName[] = u"korvexoptformForm";
inline constexpr char16_t SearchOptionsCaption[] = u"Search CompTox Dashboard Options";

// The product's options dialog: the form from the library's resources, modal over the
// host's window. Without a window system it answers Cancel at once.
class TSearchOptionsDialog;
std::unique_ptr<TSearchOptionsDialog> NewSearchOptionsForm();
