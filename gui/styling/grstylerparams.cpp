/*
 * Holds the colours and gradients of the Office style and moves them between memory and style
 * sheets. Values are built up in layers: InitDefault fills both tables, then a sheet from a
 * resource, a file or an ini entry overwrites just the entries it names. The sheet sources meet in
 * Load, and Store writes the same nested layout. Entries are matched by name, not by position, so
 * a sheet may be partial or hold names this code does not know. A failed Load does not roll back
 * entries it has already replaced.
 */
#include "gui/styling/grstylerparams.h"

#include <algorithm>

#include "core/bufstreams.h"
#include "core/gmstream.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "platform/gdi.h"
#include "platform/inifile.h"

// The position is the enum value: LoadPart casts the index found here, and StorePart picks index 0
// or 1. Reordering would silently swap directions in existing sheets.
const std::array<std::string_view, 2> GradientDirectionNames = {"horz", "vert"};
const std::array<std::string_view, 2> GradientTypeNames = {"lin", "exp"};
// These strings are the sheet format and must stay in TColorKind order. "shdw" sits at index 2, so
// its value lands in Color[2], whose built-in value is 0xC0C0C0. A changed spelling makes Load
// skip that colour in sheets already written.
const std::array<std::string_view, ColorKindCount> ColorKindNames = {
    "bkgr", "lght", "shdw", "dksh", "text", "mmtx", "mmat", "smtx", "menuhlfr", "hlfr", "tabs",
    "atbk", "itbk", "ttxt", "inttxt", "hlbk", "hlinbk", "hltxt", "hlwfbfr", "hlwfbtwinfr",
    "captwfbfr", "hlwfb2fr", "hlwfb2twinfr", "captwfb2fr", "wbftxt1", "wbftxt2", "wbf1txt1",
    "wbf1txt2", "wfbicn1", "wfbicn2", "tabtxtclr", "tabmcact", "tabmcunact", "tabmcpoint",
    "tabmcunactingrp", "tabmcpointedactingrp", "spectooltipback", "wfbcommonframe",
    "tlpopedupframe", "wintabodd", "mmframebrd"};
// Same rule as for the colours, in the order of the gradient kinds. "bkgr" occurs in both tables
// without a clash, because each set of a sheet is looked up in its own table.
const std::array<std::string_view, GradientKindCount> GradientKindNames = {
    "tlbr", "popuptlbr", "tbbn", "tbbnhl", "tbbnhlpr", "tbbncp", "menu", "submenu",
    "amenuitem", "asmenuitem", "menucaption", "bkgr", "dlbg", "stln", "tabback", "tabact",
    "tabunact", "tabpoint", "tabunactgroup", "tabpointgroup", "wfbr", "wfbn", "wfbquadpr",
    "wfbnhl", "wfbnhlpr", "wfbncp", "wfbhlgroup", "wfbhlgrouppr", "wfbr2", "wfb2n", "wfb2nhl",
    "wfb2nhlpr", "wfb2ncp", "wfb2hlgroup", "wfb2hlgrouppr", "wfbrt", "wfbtn", "wfbtnhl",
    "wfbtnhlpr", "wfbtncp", "wfbthlgroup", "wfbthlgrouppr", "hints"};

namespace {

constexpr int32_t StyleFileBufSize = 0x8000;
constexpr uint32_t FileOpenRead = 2, FileCreate = 1;
constexpr int32_t SysColorHighlight = 13;
// A sheet holds two parts per entry and two colours per part; more are skipped.
constexpr int32_t PartsPerEntry = 2, ColorsPerPart = 2;

// Indexed by TColorKind, so a new kind needs its row at the same position here and in
// ColorKindNames. The last row cannot be a constant because it depends on the running system.
const std::array<uint32_t, ColorKindCount> BuiltinColors = {
    0xD2D2D2, // ckBackground
    0xD2D2D2, // ckLight
    0xC0C0C0, // ckShadow
    0x8F8F8F, // ckDarkShadow
    0x000000, // ckText
    0x610000, // ckMainMenuText
    0x000000, // ckMainMenuActiveText
    0x000000, // ckSubMenuText
    0xC08141, // ckMenuHighlightedFrame
    0xC08141, // ckHighlightedFrame
    0xC0C0C0, // ckTabSeparator
    0xD1B9AF, // ckActiveTitleBk
    0xD2D2D2, // ckInactiveTitleBk
    0x000000, // ckActiveTitleText
    0x000000, // ckInactiveTitleText
    0xFFF1E0, // ckHighlightedBk
    0xEFEFEF, // ckHighlightedInactBk
    0x000000, // ckHighlightedItemText
    0xEFEFEF, // ckHighlightedWFBFrame
    0xEFEFEF, // ckHighlightedWFBTwinFrame
    0xEFEFEF, // ckCapturedWFBFrame
    0xEFEFEF, // ckHighlightedWFB2Frame
    0xEFEFEF, // ckHighlightedWFB2TwinFrame
    0xEFEFEF, // ckCapturedWFB2Frame
    0xEFEFEF, // ckWFBTextColor1
    0x800000, // ckWFBTextColor2
    0x727272, // ckWFB2TextColor1
    0xFFFFFF, // ckWFB2TextColor2
    0x800000, // ckWFBIconColor1
    0x800000, // ckWFBIconColor2
    0x000000, // ckTabInGroupColor
    0xFFE9D3, // ckSpMiniCopyActive
    0xFFE9D3, // ckSpMiniCopyUnactive
    0xFFE9D3, // ckSpMiniCopyPointed
    0xFFE9D3, // ckSpMiniCopyUnActiveInGroup
    0xFFE9D3, // ckSpMiniCopyPointedInGroup
    0xFFE9D3, // ckSpecToolTipBackGround
    0xFFE9D3, // ckWFBcommonFrame
    0xC0C0C0, // ckTLPopUpFrame
    0xF6F2EE, // ckWinTableOdd
    0 /* the system highlight, set below */, // ckMainMenuFrameBorder
};

using enum TGRGradientDirection;
using enum TGradientType;
// Each row is the step number, Count, then two parts of direction, method and two colours. The
// second part is filled in even where Count is 1: gkToolbar has Count 1 and still carries 0xB2B2B2
// to 0xE1E1E1. Store writes both parts, so those values survive a round trip.
const std::array<TGradientParamRec, GradientKindCount> BuiltinGradients = {{
    {128, 1, {{{gdHorizontal, gradLinear, {0xD2D2D2, 0xEFEFEF}}, {gdHorizontal, gradLinear, {0xB2B2B2, 0xE1E1E1}}}}}, // gkToolbar
    {128, 2, {{{gdHorizontal, gradLinear, {0xEFEFEF, 0xE1E1E1}}, {gdHorizontal, gradLinear, {0xE1E1E1, 0xC0C0C0}}}}}, // gkPopUpToolbar
    {20, 1, {{{gdVertical, gradLinear, {0xFFFFFF, 0xFFFFFF}}, {gdVertical, gradLinear, {0x8BEDFF, 0xFFFFFF}}}}}, // gkPressedTBBtn
    {20, 1, {{{gdVertical, gradLinear, {0xEFEFEF, 0xFFFFFF}}, {gdVertical, gradLinear, {0x349ED1, 0x70D9DE}}}}}, // gkHLTBBtn
    {20, 1, {{{gdVertical, gradLinear, {0xEFEFEF, 0xFFFFFF}}, {gdVertical, gradLinear, {0xFFFFFF, 0xFFFFFF}}}}}, // gkHLPressedTBBtn
    {20, 1, {{{gdVertical, gradLinear, {0xB2B2B2, 0xD2D2D2}}, {gdVertical, gradLinear, {0x00D0FF, 0xFFFFFF}}}}}, // gkCapturedTBBtn
    {255, 1, {{{gdVertical, gradLinear, {0xB2B2B2, 0xFFFFFF}}, {gdVertical, gradExp, {0xFFFFFF, 0x000000}}}}}, // gkMenu
    {255, 1, {{{gdHorizontal, gradLinear, {0xE1E1E1, 0xFFFFFF}}, {gdHorizontal, gradExp, {0xFFFFFF, 0x000000}}}}}, // gkSubMenu
    {255, 1, {{{gdVertical, gradLinear, {0xFFFFFF, 0xFFF1E0}}, {gdVertical, gradLinear, {0x8BEDFF, 0xFFFFFF}}}}}, // gkActiveMenuItem
    {255, 1, {{{gdVertical, gradLinear, {0xFFFFFF, 0xFFF1E0}}, {gdVertical, gradLinear, {0x8BEDFF, 0xFFFFFF}}}}}, // gkActiveSubMenuItem
    {255, 1, {{{gdHorizontal, gradLinear, {0xE1E1E1, 0xFFFFFF}}, {gdHorizontal, gradExp, {0xFFFFFF, 0x000000}}}}}, // gkMenuCaption
    {255, 1, {{{gdHorizontal, gradLinear, {0xD2D2D2, 0x836756}}, {gdHorizontal, gradLinear, {0xFFFFFF, 0x000000}}}}}, // gkBackground
    {255, 1, {{{gdVertical, gradLinear, {0xEBE4E0, 0xF7F7F7}}, {gdVertical, gradLinear, {0xFFFFFF, 0x000000}}}}}, // gkDialogBackground
    {128, 2, {{{gdHorizontal, gradLinear, {0xE1E1E1, 0xF7F7F7}}, {gdHorizontal, gradLinear, {0xF7F7F7, 0xF7F7F7}}}}}, // gkStatusLine
    {255, 2, {{{gdHorizontal, gradLinear, {0x836756, 0xB69E8F}}, {gdHorizontal, gradExp, {0xB69E8F, 0xC2FFFF}}}}}, // gkTabBackground
    {255, 2, {{{gdVertical, gradLinear, {0xC0F8E0, 0x8CF2C7}}, {gdVertical, gradLinear, {0x8CF2C7, 0xFFFFFF}}}}}, // gkTabActive
    {255, 1, {{{gdVertical, gradLinear, {0xE2E0D8, 0xE2E0D8}}, {gdVertical, gradLinear, {0xD2D2D2, 0xD2D2D2}}}}}, // gkTabUnactive
    {255, 2, {{{gdVertical, gradLinear, {0xF4F3F0, 0xFFFFFF}}, {gdVertical, gradLinear, {0xE2E0D8, 0xC0BCAB}}}}}, // gkTabPointed
    {255, 2, {{{gdVertical, gradLinear, {0xC2FFFF, 0xC2FFFF}}, {gdVertical, gradExp, {0xC2FFFF, 0x00D0FF}}}}}, // gkTabUnActiveInGroup
    {255, 2, {{{gdVertical, gradLinear, {0xD0FFFF, 0xFFFFFF}}, {gdVertical, gradExp, {0x8BEDFF, 0x00D0FF}}}}}, // gkTabPointedInGroup
    {128, 1, {{{gdVertical, gradLinear, {0x000000, 0x4F4F4F}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkWFBar
    {128, 1, {{{gdVertical, gradLinear, {0x000000, 0x000000}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkPressedWFBBtn
    {255, 2, {{{gdVertical, gradLinear, {0xD0FFFF, 0xFFFFFF}}, {gdVertical, gradExp, {0x8BEDFF, 0x00D0FF}}}}}, // gkPressedQuadWFBBtn
    {128, 1, {{{gdVertical, gradLinear, {0x000000, 0x000000}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLWFBBtn
    {128, 1, {{{gdVertical, gradLinear, {0x000000, 0x000000}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLPressedWFBBtn
    {128, 1, {{{gdVertical, gradLinear, {0x000000, 0x000000}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkCapturedWFBBtn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupWFBBtn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupPressedWFBBtn
    {128, 1, {{{gdVertical, gradLinear, {0x1E00C8, 0x4F4F4F}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkWFBar2
    {128, 1, {{{gdVertical, gradLinear, {0x001EC8, 0x003232}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkPressedWFB2Btn
    {128, 1, {{{gdVertical, gradLinear, {0x0064C8, 0x006464}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLWFB2Btn
    {128, 1, {{{gdVertical, gradLinear, {0x008296, 0x005A46}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLPressedWFB2Btn
    {128, 1, {{{gdVertical, gradLinear, {0xE6C8D1, 0x6400E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkCapturedWFB2Btn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupWFB2Btn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupPressedWFB2Btn
    {128, 1, {{{gdVertical, gradLinear, {0x1E00C8, 0x4F4F4F}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkWFBar_Tabs
    {128, 1, {{{gdVertical, gradLinear, {0x008296, 0x005A46}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkPressedWFBTabs_Btn
    {128, 1, {{{gdVertical, gradLinear, {0x0064C8, 0x006464}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLWFBTabs_Btn
    {0, 0, {{{gdHorizontal, gradLinear, {0x000000, 0x000000}}, {gdHorizontal, gradLinear, {0x000000, 0x000000}}}}}, // gkHLPressedWFBTabs_Btn
    {128, 1, {{{gdVertical, gradLinear, {0xE6C8D1, 0x6400E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkCapturedWFBTabs_Btn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupWFBTabs_Btn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHLInGroupPressedWFBTabs_Btn
    {255, 1, {{{gdVertical, gradLinear, {0xA1F4D1, 0xD0F9E8}}, {gdVertical, gradExp, {0x000000, 0x000000}}}}}, // gkHints
}};

// Exact, case-sensitive search. The result is the index, or -1 for an unknown name, which callers
// must test before using it as a subscript.
template <size_t N>
int32_t IndexOfName(const std::array<std::string_view, N>& Names, std::string_view Name) {
  auto it = std::find(Names.begin(), Names.end(), Name);
  return it == Names.end() ? -1 : static_cast<int32_t>(it - Names.begin());
}

// P arrives with its current values and is overwritten piece by piece, so a part with one colour
// replaces Color[0] and leaves Color[1]. It may be half changed after a read error; LoadEntry
// therefore passes in a working copy.
void LoadPart(TBaseStream& S, TSimpleGradRec& P) {
  S.StartLoadSet();
  // Unknown names keep what was there.
  int32_t d = IndexOfName(GradientDirectionNames, S.ReadStringA());
  if (d >= 0) P.Direction = static_cast<TGRGradientDirection>(d);
  int32_t m = IndexOfName(GradientTypeNames, S.ReadStringA());
  if (m >= 0) P.Method = static_cast<TGradientType>(m);
  // The count comes from the sheet: 5 is cut to 2, and a negative one makes the loop run zero
  // times.
  int32_t k = std::min(S.ReadInt32(), ColorsPerPart);
  for (int32_t i = 0; i < k && S.Valid(); ++i) P.Color[i] = S.ReadUInt32();
  S.EndLoad();
}

// Reads an entry chunk into E; E is changed only when the whole entry was read soundly.
bool LoadEntry(TBaseStream& S, TGradientParamRec& E) {
  // Starting from E rather than from an empty record lets a sheet with fewer parts or colours keep
  // the remaining old values.
  TGradientParamRec r = E;
  S.StartLoadSet();
  r.StepsNumber = S.ReadUInt16();
  // Count is forced to 1 or 2: a stored 7 becomes 2, while 0 or a negative number becomes 1.
  r.Count = S.ReadInt32() >= 2 ? 2 : 1;
  int32_t m = std::min(S.ReadInt32(), PartsPerEntry);
  for (int32_t i = 0; i < m && S.Valid(); ++i) LoadPart(S, r.Params[i]);
  S.EndLoad();
  // Checked after EndLoad, so an error while closing the chunk also discards the copy.
  if (!S.Valid()) return false;
  E = r;
  return true;
}

// Mirrors LoadPart field by field; the order of the writes is the format. The conditionals keep
// the name index at 0 or 1, with anything but gdVertical stored as "horz" and anything but gradExp
// as "lin".
void StorePart(TBaseStream& S, const TSimpleGradRec& P) {
  S.StartStoreSet();
  S.WriteStringA(GradientDirectionNames[P.Direction == gdVertical ? 1 : 0]);
  S.WriteStringA(GradientTypeNames[P.Method == gradExp ? 1 : 0]);
  S.WriteInt32(ColorsPerPart);
  for (uint32_t c : P.Color) S.WriteUInt32(c);
  S.EndStoreSet();
}

} // namespace

// Touches no resource or file. The other constructor and the two factories start from it.
TOffice2007StyleParams::TOffice2007StyleParams(TBuiltinOnly) { InitDefault(); }

// The resource sheet goes over the built-in values, and its result is ignored because the built-in
// values can stand alone. The user's style.bin comes next; the ini entry "Default" is tried just
// when that file does not load.
TOffice2007StyleParams::TOffice2007StyleParams() : TOffice2007StyleParams(TBuiltinOnly{}) {
  ReadStyleFromRC(DefGUIStyleName);
  if (!ReadStyleBin()) ReadStyleByStyleName(u"Default");
}

// Unlike the default constructor, this reports a file that cannot be loaded, through RaiseFail.
// The resource sheet is applied first, so entries the file leaves out come from there or from the
// built-in tables.
std::unique_ptr<TOffice2007StyleParams> TOffice2007StyleParams::Open(const std::u16string& AFileName) {
  auto p = std::make_unique<TOffice2007StyleParams>(TBuiltinOnly{});
  p->ReadStyleFromRC(DefGUIStyleName);
  if (!p->LoadFromFile(AFileName)) p->RaiseFail();
  return p;
}

// Assign replaces both tables completely, so none of the built-in values set during construction
// remain.
std::unique_ptr<TOffice2007StyleParams> TOffice2007StyleParams::Copy(const TOffice2007StyleParams& aParams) {
  auto p = std::make_unique<TOffice2007StyleParams>(TBuiltinOnly{});
  p->Assign(&aParams);
  return p;
}

// Null and self-assignment leave the object as it is.
void TOffice2007StyleParams::Assign(const TOffice2007StyleParams* aParams) {
  if (!aParams || aParams == this) return;
  Gradient = aParams->Gradient;
  Color = aParams->Color;
}

// Null is unequal to everything. The same object is equal without comparing the tables.
bool TOffice2007StyleParams::IsEqual(const TOffice2007StyleParams* aParams) const {
  if (!aParams) return false;
  return aParams == this || (Color == aParams->Color && Gradient == aParams->Gradient);
}

void TOffice2007StyleParams::InitDefault() {
  Color = BuiltinColors;
  // Must follow the table copy, which would otherwise put the placeholder 0 back. The colour is
  // fetched at each InitDefault, so an existing object does not follow a later change of the
  // system highlight.
  Color[ckMainMenuFrameBorder] = plat::SystemColor(SysColorHighlight);
  Gradient = BuiltinGradients;
}

// Layout: an outer set holding a colour set, then a gradient set. True needs at least one known
// colour, at least one known gradient entry read whole, and a stream still valid at the end. A
// sheet with colours alone thus returns false, though its colours have been taken over.
bool TOffice2007StyleParams::Load(TBaseStream& S) {
  try {
    S.StartLoadSet();
    if (!S.Valid()) return false;
    bool colorsRead = false, gradientsRead = false;

    S.StartLoadSet();
    int32_t n = S.ReadInt32();
    // The stated count is not relied on: the loop also ends when the data runs out, and a negative
    // count reads nothing.
    for (int32_t i = 0; i < n && S.AreDataAvailable(); ++i) {
      std::string name = S.ReadStringA();
      uint32_t c = S.ReadUInt32();
      // Tested before the colour is stored, so a value from a failed read does not reach the
      // table.
      if (!S.Valid()) break;
      int32_t k = IndexOfName(ColorKindNames, name);
      // Name and colour have both been consumed by now, so skipping leaves the stream at the next
      // pair.
      if (k < 0) continue;
      Color[k] = c;
      colorsRead = true;
    }
    S.EndLoad();

    // A sheet whose colour set names no known colour is not read further.
    if (colorsRead) {
      S.StartLoadSet();
      n = S.ReadInt32();
      for (int32_t i = 0; i < n && S.AreDataAvailable(); ++i) {
        std::string name = S.ReadStringA();
        if (!S.Valid()) break;
        int32_t k = IndexOfName(GradientKindNames, name);
        TGradientParamRec scratch;
        // An unknown gradient is still read, into scratch, because its chunk lies between this
        // name and the next. The second k test keeps such an entry from counting as a gradient
        // found.
        if (LoadEntry(S, k >= 0 ? Gradient[k] : scratch) && k >= 0) gradientsRead = true;
      }
      S.EndLoad();
    }
    S.EndLoad();
    return colorsRead && gradientsRead && S.Valid();
  } catch (EBaseStream&) {
    return false;
  }
}

// Writes every colour and gradient, changed or not, so a stored sheet does not depend on the
// built-in tables when loaded. The nesting and field order must match Load, LoadEntry and
// LoadPart.
void TOffice2007StyleParams::Store(TBaseStream& S) const {
  S.StartStoreSet();
  S.StartStoreSet();
  S.WriteInt32(ColorKindCount);
  for (int32_t k = 0; k < ColorKindCount; ++k) {
    S.WriteStringA(ColorKindNames[k]);
    S.WriteUInt32(Color[k]);
  }
  S.EndStoreSet();
  S.StartStoreSet();
  S.WriteInt32(GradientKindCount);
  for (int32_t k = 0; k < GradientKindCount; ++k) {
    const TGradientParamRec& g = Gradient[k];
    S.WriteStringA(GradientKindNames[k]);
    // Each gradient gets a chunk of its own after its name, the unit that LoadEntry opens and
    // closes.
    S.StartStoreSet();
    S.WriteUInt16(g.StepsNumber);
    S.WriteInt32(g.Count);
    S.WriteInt32(PartsPerEntry);
    for (const TSimpleGradRec& p : g.Params) StorePart(S, p);
    S.EndStoreSet();
  }
  S.EndStoreSet();
  S.EndStoreSet();
}

// A file that cannot be opened returns false before Load runs, so the current values stay
// untouched.
bool TOffice2007StyleParams::LoadFromFile(const std::u16string& FileName) {
  TBufStream s(FileName, FileOpenRead, StyleFileBufSize);
  if (!s.Valid()) return false;
  return Load(s) && s.Valid();
}

// The resource holds the same layout as a file, so it goes through the same Load.
bool TOffice2007StyleParams::ReadStyleFromRC(const std::u16string& aResID) {
  TResStream s(RT_STYLE_SHEET, plat::TResName(aResID));
  if (!s.Valid()) return false;
  return Load(s) && s.Valid();
}

bool TOffice2007StyleParams::ReadStyleBin() { return LoadFromFile(GetStyleBinFileName()); }

// The ini value is tried as written first, then below the root folder: "styles\blue.bin" is looked
// for relative to the current directory and then under GetRootDir(). An empty value ends the
// search without opening anything.
bool TOffice2007StyleParams::ReadStyleByStyleName(const std::u16string& AStyleName) {
  std::u16string v = GetStyleFileFromIni(AStyleName);
  if (v.empty()) return false;
  return LoadFromFile(v) || LoadFromFile(GetRootDir() + v);
}

// The ini entry has priority; the resource is read just when the name is missing or its file fails
// to load.
bool TOffice2007StyleParams::ReadStyleByStyleNameOrResID(const std::u16string& aStyleName,
                                                         const std::u16string& aResID) {
  return ReadStyleByStyleName(aStyleName) || ReadStyleFromRC(aResID);
}

void TOffice2007StyleParams::WriteDefault() const {
  // Passing true has the data folder created if needed, since a first write may come before it
  // exists. The file is the one ReadStyleBin loads.
  TBufStream s(GetStyleBinFileName(true), FileCreate, StyleFileBufSize);
  // Failure is silent: the caller gets no sign that nothing was stored.
  if (!s.Valid()) return;
  Store(s);
  s.Flush();
}

// Reading and writing both take the path from here, which keeps them on the same per-user file.
// CreateFolder is handed on to the folder lookup.
std::u16string GetStyleBinFileName(bool CreateFolder) {
  return AddBackslash(GetInstallDataDir(GetRootDir(), CreateFolder, fiUserAppData)) + u"style.bin";
}

// A missing entry yields the empty default, which ReadStyleByStyleName takes as no such style. The
// file name is appended directly, so GetRootDir() has to end with a backslash.
std::u16string GetStyleFileFromIni(const std::u16string& AStyleName) {
  return TIniFile(GetRootDir() + u"zyxstyles.ini").ReadString(u"Styles", AStyleName, u"");
}
