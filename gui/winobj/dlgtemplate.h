// DIALOG templates (the classic DLGTEMPLATE form of resource type 5) read into objects
// that the window-object framework turns into windows, rebuilt in memory, and created as
// platform dialogs. Templates come from this module, from a compiled resource file or
// from memory; the parse never reads beyond the template it was given.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/coll.h"
#include "core/zyxsys.h"
#include "gui/winobj/dlgunits.h"
#include "gui/winobj/winid.h"
#include "platform/export.h"
#include "platform/rect.h"
#include "platform/winctl.h"

class TResourceInfo;
class TResourceReader;

constexpr uint32_t rtDialog = 5, rtBitmap = 2;

// DLGITEMTEMPLATE as it stands in a template: 18 bytes.
struct TDlgItemTemplate {
  uint32_t style = 0, dwExtendedStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t id = 0;
};
// DLGTEMPLATE: 18 bytes.
struct TDlgTemplate {
  uint32_t style = 0, dwExtendedStyle = 0;
  uint16_t cdit = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
};

// One control item of a template.
class TDialogItem : public TBaseObject {
  TBX_CLASS_NAME(TDialogItem)
public:
  TDialogItem() = default;
  // The class name, with the predefined ordinals 0x80..0x85 as "Button", "Edit", "Static",
  // "Listbox", "Scrollbar" and "Combobox", and any other ordinal as an empty text.
  std::u16string WindowClassName() const;
  const char16_t* WindowClassName1() const { return FWindowClass.Name(); }
  void SetWindowClassName1(std::u16string_view Name) { FWindowClass = TWinID::FromName(Name); }
  TWinIDBase WindowClassId() const { return FWindowClass.Int(); }
  void SetWindowClassId(TWinIDBase Id) { FWindowClass = TWinID::FromInt(Id); }
  const TWinID& WindowClass() const { return FWindowClass; }
  const char16_t* InitialText() const { return FInitialText.Name(); }
  void SetInitialText(std::u16string_view Text) { FInitialText = TWinID::FromName(Text); }
  TWinIDBase ResId() const { return FInitialText.Int(); }
  void SetResId(TWinIDBase Id) { FInitialText = TWinID::FromInt(Id); }
  const TWinID& InitialTextId() const { return FInitialText; }
  uint16_t PrivateDataSize() const { return FPrivDataSize; }
  const uint8_t* PrivateData() const { return FPrivData.empty() ? nullptr : FPrivData.data(); }
  // Replaces the creation data; a size of 0 leaves none.
  void ChangePrivateData(const void* Data, uint16_t Size);

  TDlgItemTemplate Template;

private:
  friend class TDialogResourceReader;
  TWinID FWindowClass;
  TWinID FInitialText;
  uint16_t FPrivDataSize = 0;
  std::vector<uint8_t> FPrivData;
};

class TDialogResourceReader : public TBaseObject {
  TBX_CLASS_NAME(TDialogResourceReader)
public:
  // The DIALOG resource Name of this module; invalid when it is missing.
  explicit TDialogResourceReader(const TWinID& Name);
  // An entry of a compiled resource file; invalid when its data cannot be read.
  TDialogResourceReader(const TResourceInfo& ResInfo, TResourceReader* ResReader);
  // A template in memory.
  explicit TDialogResourceReader(std::span<const uint8_t> Data);
  ~TDialogResourceReader() override;

  // Found and parsed. Extended templates (DLGTEMPLATEEX) are not read: invalid. A
  // template cut short keeps the items read before the cut.
  bool Valid() const { return FValid; }
  int32_t Count() const { return FItems.Count(); }
  TDialogItem* Item(int32_t Index) { return FItems.At(Index); }
  int32_t TemplateSize() const { return static_cast<int32_t>(FTemplate.size()); }
  TResourceReader* ResReader() const { return FResReader; }

  bool HasMenu() const { return !FMenu.IsEmpty(); }
  const char16_t* MenuName() const { return FMenu.Name(); }
  TWinIDBase MenuID() const { return FMenu.Int(); }
  void SetMenuName(std::u16string_view Name) { FMenu = TWinID::FromName(Name); }
  void SetMenuID(TWinIDBase Id) { FMenu = TWinID::FromInt(Id); }
  bool HasDialogClass() const { return !FDialogClass.IsEmpty(); }
  const char16_t* DialogClassName() const { return FDialogClass.Name(); }
  TWinIDBase DialogClassID() const { return FDialogClass.Int(); }
  void SetDialogClassName(std::u16string_view Name) { FDialogClass = TWinID::FromName(Name); }
  void SetDialogClassID(TWinIDBase Id) { FDialogClass = TWinID::FromInt(Id); }
  const std::u16string& Title() const { return FTitle; }
  void SetTitle(std::u16string Value) { FTitle = std::move(Value); }

  bool FontSpecified() const { return Template.style & plat::ds::SetFont; }
  const std::u16string& FontName() const { return FFontFace; }
  void SetFontName(std::u16string Value);
  int16_t FontSize() const { return FFontSize; }
  void SetFontSize(int16_t Value);
  void SetDefaultFont();

  // The cached units while the font settings are unchanged, else the default ones.
  TDialogBaseUnits GetDialogBaseUnits();
  // The template's rectangle in pixels, with the caption and the frame of a bordered one.
  TRect GetBoundsRect();
  TPoint DlgToPix(TPoint P) { return ::DlgToPix(P, GetDialogBaseUnits()); }
  TRect DlgToPix(const TRect& R) { return ::DlgToPix(R, GetDialogBaseUnits()); }
  TPoint PixToDlg(TPoint P) { return ::PixToDlg(P, GetDialogBaseUnits()); }
  TRect PixToDlg(const TRect& R) { return ::PixToDlg(R, GetDialogBaseUnits()); }
  int32_t DlgToPixX(int32_t X) { return ::DlgToPixX(X, GetDialogBaseUnits()); }
  int32_t DlgToPixY(int32_t Y) { return ::DlgToPixY(Y, GetDialogBaseUnits()); }
  int32_t PixToDlgX(int32_t X) { return ::PixToDlgX(X, GetDialogBaseUnits()); }
  int32_t PixToDlgY(int32_t Y) { return ::PixToDlgY(Y, GetDialogBaseUnits()); }

  // The template rebuilt from the header, identifiers, title, font and items as they
  // stand now.
  std::vector<uint8_t> BuildTemplate() const;

  // Windows builds: a bitmap or icon of the module, or with a resource file a bitmap
  // (type 2) from it; none when absent (an icon from a resource file is always none).
  // The caller owns the handle.
  void* LoadBitmap(const TWinID& Name) const;
  void* LoadIcon(const TWinID& Name) const;
  // A modeless platform dialog from the rebuilt template; none for an invalid reader.
  using TDialogProc = intptr_t(TBX_STDCALL*)(plat::TWndHandle, uint32_t, uintptr_t, intptr_t);
  plat::TWndHandle CreateDialog(plat::TWndHandle Parent, TDialogProc DialogFunc) const;

  TDlgTemplate Template;

private:
  void Parse(std::span<const uint8_t> Data);
  bool FValid = false;
  TCollOf<TDialogItem> FItems;
  std::vector<uint8_t> FTemplate;
  TWinID FMenu;
  TWinID FDialogClass;
  std::u16string FTitle;
  std::u16string FFontFace;
  int16_t FFontSize = 0;
  bool FFontChanged = true;
  TDialogBaseUnits FSaveDialogBaseUnits = 0;
  TResourceReader* FResReader = nullptr; // not owned
};
