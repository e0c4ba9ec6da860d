/*
 * Fills one process-wide preferences object from named settings and hands its private folder to
 * the molecule model through a hook. Most key names come from the module's string table, and the
 * value readers narrow integers, cut texts and fall back to the defaults of a freshly made
 * TViewPref. InitViewPref loads before it sets the hook, and DoneViewPref undoes both.
 */
#include "gui/controls/viewpref.h"

#include "core/strnum.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/userbioseq.h"
#include "platform/resources.h"
#include "resources/viewpref_ids.h"

std::unique_ptr<TViewPref> ViewPref;
std::u16string ViewPrefIniFile = u"DIREDID32.INI";

namespace {

constexpr size_t MaxText = 1024;
constexpr float DefaultGridStep = 2.0f;

std::u16string Truncated(std::u16string S) {
  if (S.size() > MaxText) S.resize(MaxText);
  return S;
}

// Integers go into the byte and Boolean fields by their low byte.
uint8_t LowByte(int32_t V) { return static_cast<uint8_t>(V & 0xFF); }
// Any nonzero low byte is true: 2 gives true, but 256 has the low byte 0 and gives false.
bool ReadFlag(uint32_t Id, bool Default) {
  return LowByte(ReadViewPrefInt(LoadResText(Id), Default ? 1 : 0)) != 0;
}
uint8_t ReadByte(uint32_t Id, uint8_t Default) {
  return LowByte(ReadViewPrefInt(LoadResText(Id), Default));
}

// Answers an empty text while no preferences are loaded, so the hook can be called then.
std::u16string PrivateDirOfViewPref() { return ViewPref ? ViewPref->PrivateDir : u""; }

} // namespace

std::u16string LoadResText(uint32_t Id) { return Truncated(plat::LoadResString(Id)); }

int32_t ReadViewPrefInt(std::u16string_view Key, int32_t Default) {
  return ReadSettingInt(ViewPrefSection, Key, Default, true, ViewPrefIniFile);
}

std::u16string ReadViewPrefStr(std::u16string_view Key, std::u16string_view Default) {
  return Truncated(ReadSettingStr(ViewPrefSection, Key, Default, true, ViewPrefIniFile));
}

// The empty default text stands for a missing value: it does not parse, so it ends at Default like
// any other text that is no number.
uint32_t ReadViewPrefColor(std::u16string_view Key, uint32_t Default) {
  int32_t v = 0;
  if (TryParseIntHex(ReadSettingStr(ViewPrefSection, Key, u"", false, ViewPrefIniFile), v))
    return static_cast<uint32_t>(v);
  return Default;
}

// Each coordinate is set back by itself when its word fails, so "5,x" gives 5 and 2, and "7",
// which has no second word, gives 7 and 2.
TRPoint ParseGridSize(std::u16string_view Text) {
  const TCharSet comma(u",");
  TRPoint p{DefaultGridStep, DefaultGridStep};
  if (!ValSingle(ExtractWord(1, Text, comma), p.X)) p.X = DefaultGridStep;
  if (!ValSingle(ExtractWord(2, Text, comma), p.Y)) p.Y = DefaultGridStep;
  return p;
}

// Fills a local object and moves it into ViewPref last, so an exception on the way leaves ViewPref
// empty and a later call can try again.
void LoadViewPref() {
  if (ViewPref) return;
  auto vp = std::make_unique<TViewPref>();
  const TViewPref def;
  vp->Border = ReadByte(IDS_VP_BORDER, def.Border);
  vp->Ruller = ReadFlag(IDS_VP_RULLER, def.Ruller);
  // The key is spelled out here instead of being read from the string table.
  vp->RullerMarks = LowByte(ReadViewPrefInt(u"RULLERMARKS", def.RullerMarks)) != 0;
  vp->Palette = ReadFlag(IDS_VP_PALETTE, def.Palette);
  vp->RSSLine = ReadFlag(IDS_VP_RSS, def.RSSLine);
  vp->Units = ReadByte(IDS_VP_UNITS, def.Units);
  vp->ShowGrid = ReadFlag(IDS_VP_SHOWGRID, def.ShowGrid);
  vp->SnapGrid = ReadFlag(IDS_VP_SNAPGRID, def.SnapGrid);
  vp->GridMode = ReadByte(IDS_VP_GRIDMODE, def.GridMode);
  vp->GridSize = ParseGridSize(ReadViewPrefStr(LoadResText(IDS_VP_GRIDSIZE), u""));
  vp->KeepToolActive = ReadFlag(IDS_VP_KEEPTOOLACTIVE, def.KeepToolActive);
  vp->InfoCursor = ReadFlag(IDS_VP_INFOCURSOR, def.InfoCursor);
  vp->UseAntialiasing = ReadFlag(IDS_VP_ANTIALIASING, def.UseAntialiasing);
  vp->HilightColor = ReadViewPrefColor(LoadResText(IDS_VP_HLCOLOR), def.HilightColor);
  vp->UseDefDir = ReadFlag(IDS_VP_USEDEFDIR, def.UseDefDir);
  // This value has a section of its own, so it bypasses ReadViewPrefStr, which reads from
  // ViewPrefSection, and has to be cut to length here.
  vp->PrivateDir = Truncated(ReadSettingStr(LoadResText(IDS_VP_GLOBAL),
                                            LoadResText(IDS_VP_PRIVATEDIR), u"", false,
                                            ViewPrefIniFile));
  if (vp->PrivateDir.empty())
    vp->PrivateDir = GetMakerDataDir(ViewPrefSection, nullptr, fiUserAppData, true);
  vp->DefaultDir = ReadViewPrefStr(LoadResText(IDS_VP_DEFAULTDIR), u"");
  if (vp->DefaultDir.empty()) vp->DefaultDir = GetPersonalDir();
  ViewPref = std::move(vp);
}

void InitViewPref() {
  LoadViewPref();
  PrivateDirHook = PrivateDirOfViewPref;
}

// Clears the hook only while it is still the one set here, so a hook put in by other code stays.
// Calling it twice does no harm.
void DoneViewPref() {
  if (PrivateDirHook == PrivateDirOfViewPref) PrivateDirHook = nullptr;
  ViewPref.reset();
}
