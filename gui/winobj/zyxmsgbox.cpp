/*
 * Shows message boxes and remembers the user's answers. The MsgBox functions narrow down to
 * MsgBoxList, which fills a parameter object and runs it; Execute splits off the details text,
 * picks an owner and calls either the installed show function or the system box. Calls in the
 * style of the system's MessageBox are translated to codes on the way in and back to dialog
 * identifiers on the way out. Remembered answers are stored as text under a caller's key and
 * judged against the showing mode, today's date and the session stamp. InitZYXMsgBox sets that
 * stamp and mode, so it has to run before choices are read or stored.
 */
#include "gui/winobj/zyxmsgbox.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <utility>

#include "core/strnum.h"
#include "core/zyxdates.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"
#include "core/zyxsys.h"
#include "gui/winobj/msgdialog.h"
#include "gui/winobj/winobj.h"

namespace {

// Code (index) -> dialog result identifier.
constexpr std::array<int32_t, 14> CodeToWinId{0, 1, 6, 7, 3, 4, 5, 107, 108, 109, 2, 9, 112, 113};

// 0 lets remembered choices answer, 1 shows the box anyway, 2 shows it if the choice was made
// today. ReadShowingMode() refreshes the value.
std::atomic<int32_t> GShowingMode{0};
std::u16string GSessionStamp;
// Init and Done calls may nest; the work is done on the first Init and the last Done.
int32_t GInitCount = 0;

constexpr std::u16string_view DatePicture = u"dd-Mmm-yyyy";

// Dates are compared as text, so storing and reading must both go through this one format.
std::u16string TodayText() {
  uint16_t y = 0, m = 0, d = 0, dow = 0;
  GetCurrentDate(y, m, d, dow);
  return MsgBoxDateText(d, m, y);
}

// A remembered choice: its identifier and date, and the session stamp when there is one.
struct TChoiceWords {
  // -1 marks "no choice"; the fields count only when Complete is set.
  int32_t Id = -1;
  std::u16string Date, Session;
  bool Complete = false;
};

// Reads "ID DATE" or "ID DATE STAMP", separated by blanks. A first word that is no number, or a
// missing date, leaves the result incomplete; a missing stamp is allowed and gives an empty
// Session.
TChoiceWords ParseChoice(std::u16string_view Value) {
  const TCharSet blank(u" ");
  TChoiceWords w;
  int32_t id = 0;
  if (!TryParseInt(ExtractWord(1, Value, blank), id)) return w;
  std::u16string date = ExtractWord(2, Value, blank);
  if (date.empty()) return w;
  w.Id = id;
  w.Date = std::move(date);
  w.Session = ExtractWord(3, Value, blank);
  w.Complete = true;
  return w;
}

// Resource string IDs travel in the pointer's low word.
std::u16string TextArg(const char16_t* P, bool IsCaption) {
  auto v = reinterpret_cast<uintptr_t>(P);
  // A value below 0x10000 cannot be a string address here and is taken as a resource ID. A null
  // pointer goes the same way, as ID 0.
  if (v >= 0x10000) return std::u16string(P);
  std::u16string s = LoadStrById(static_cast<uint32_t>(v));
  return IsCaption ? std::u16string(TrimView(s)) : s;
}

// The code elements of an array, without the arguments of 100 and 109.
std::vector<int32_t> CodeElements(const std::vector<int32_t>& Codes) {
  std::vector<int32_t> r;
  for (size_t i = 0; i < Codes.size(); ++i) {
    r.push_back(Codes[i]);
    int32_t code = mbc::CodeOf(Codes[i]);
    // The next element is a number, not a code: {Timeout, 13, Ok} gives {Timeout, Ok}. If the
    // argument is missing, the extra step just ends the loop.
    if (code == mbc::Timeout || code == mbc::DetailsAfter) ++i;
  }
  return r;
}

// Compares whole elements, flags included, so the list has to hold bare codes.
bool Has(const std::vector<int32_t>& Codes, int32_t Code) {
  return std::any_of(Codes.begin(), Codes.end(), [&](int32_t e) { return e == Code; });
}

} // namespace

// An empty result means that the code is not a button set; ShowAsSystemMessageBox then keeps the
// element as it is.
std::vector<int32_t> ButtonSetElements(int32_t Code) {
  using namespace mbc;
  switch (Code) {
  case SetOkCancel: return {Ok | FlagDefault, Cancel | FlagEscape};
  case SetAbortRetryIgnore: return {Abort | FlagEscape, Retry | FlagDefault, Ignore};
  case SetYesNoCancel: return {Yes | FlagDefault, No, Cancel | FlagEscape};
  case SetYesNo: return {Yes | FlagDefault, No | FlagEscape};
  case SetRetryCancel: return {Retry | FlagDefault, Cancel | FlagEscape};
  default: return {};
  }
}

TMsgBoxLook MsgBoxLookOf(const std::vector<int32_t>& Codes) {
  TMsgBoxLook l;
  for (int32_t e : CodeElements(Codes)) {
    // Tested before the switch, because the flag may stand alone or on an element that is no icon
    // and would be skipped below.
    if (e & mbc::FlagTopmost) l.TopMost = true;
    switch (mbc::CodeOf(e)) {
    case mbc::IconWarning: l.DefaultCaption = u"Warning"; break;
    case mbc::IconInformation: l.DefaultCaption = u"Information"; break;
    case mbc::IconError: l.DefaultCaption = u"Error"; break;
    case mbc::IconQuestion: l.DefaultCaption = u"Question"; break;
    // Leaves the switch and goes to the next element, so IconCode is set for icons alone. With
    // several icons the last one wins.
    default: continue;
    }
    l.IconCode = mbc::CodeOf(e);
  }
  return l;
}

// Code 2 gives identifier 6, and code 7 gives 107. Codes outside the table give 0.
int32_t MsgBoxIdToWinId(int32_t Code) {
  return Code >= 1 && Code < static_cast<int32_t>(CodeToWinId.size()) ? CodeToWinId[Code] : 0;
}

int32_t WinIdToMsgBoxId(int32_t Id) {
  // These identifiers carry the code itself: 107 is code 7. 100 gives 0, the same answer as an
  // unknown identifier.
  if (Id >= 100 && Id <= 113) return Id - 100;
  switch (Id) {
  case 1: return mbc::Ok;
  case 2: return mbc::Cancel;
  case 3: return mbc::Abort;
  case 4: return mbc::Retry;
  case 5: return mbc::Ignore;
  case 6: return mbc::Yes;
  case 7: return mbc::No;
  case 9: return mbc::Help;
  default: return 0;
  }
}

std::vector<int32_t> MessageBoxTypeToCodes(uint32_t Type) {
  std::vector<int32_t> codes;
  switch (Type & 0xF) {
  case plat::mb::Ok: codes = {mbc::Ok}; break;
  case plat::mb::OkCancel: codes = {mbc::Ok, mbc::Cancel}; break;
  case plat::mb::AbortRetryIgnore: codes = {mbc::Abort, mbc::Retry, mbc::Ignore}; break;
  case plat::mb::YesNoCancel: codes = {mbc::Yes, mbc::No, mbc::Cancel}; break;
  case plat::mb::YesNo: codes = {mbc::Yes, mbc::No}; break;
  case plat::mb::RetryCancel: codes = {mbc::Retry, mbc::Cancel}; break;
  default: break; // the dialog adds its own Cancel
  }
  // Position of the default button, counted from 0: 0x100 is the second button, 0x300 the fourth.
  size_t def = 0;
  switch (Type & 0xF00) {
  case 0x100: def = 1; break;
  case 0x200: def = 2; break;
  case 0x300: def = 3; break;
  default: break;
  }
  // Must come before icons are appended. With Yes and No and a default position of 2, no button is
  // marked; were an icon already third in the list, it would get the flag.
  if (def < codes.size()) codes[def] |= mbc::FlagDefault;
  switch (Type & 0xF0) {
  case plat::mb::IconHand: codes.push_back(mbc::IconError); break;
  case plat::mb::IconQuestion: codes.push_back(mbc::IconQuestion); break;
  case plat::mb::IconExclamation: codes.push_back(mbc::IconWarning); break;
  case plat::mb::IconAsterisk: codes.push_back(mbc::IconInformation); break;
  default: break;
  }
  constexpr uint32_t TopMost = 0x40000, SystemModal = 0x1000;
  // The modality field is compared as a whole, so 0x1000 counts but a value with both bits set
  // does not.
  if ((Type & TopMost) != 0 || (Type & 0x3000) == SystemModal) codes.push_back(mbc::FlagTopmost);
  return codes;
}

int32_t MessageBoxReplacement(plat::TWndHandle Owner, const char16_t* Text,
                              const char16_t* Caption, uint32_t Type) {
  try {
    int32_t r = MsgBox(Owner, TextArg(Text, false), TextArg(Caption, true),
                       MessageBoxTypeToCodes(Type));
    // A negative result is a failure and passes unchanged; the conversion would turn it into 0.
    return r >= 0 ? MsgBoxIdToWinId(r) : r;
  } catch (...) {
    return -1;
  }
}

// ---- The parameters of one box ----

TZYXMsgBoxParams::TZYXMsgBoxParams(plat::TWndHandle AWnd, std::u16string_view AText,
                                   std::u16string_view ACaption,
                                   std::vector<int32_t> AButtonsAndFlags, int32_t AHelpID,
                                   std::u16string_view ADontShowMeAgainID)
    : Wnd(AWnd), Text(AText), Caption(ACaption), ButtonsAndFlags(std::move(AButtonsAndFlags)),
      HelpID(AHelpID), DontShowMeAgainID(ADontShowMeAgainID) {}

bool TZYXMsgBoxParams::HasCode(int32_t Code) const {
  for (int32_t e : CodeElements(ButtonsAndFlags))
    if (mbc::CodeOf(e) == Code) return true;
  return false;
}

// Moves the text after the n-th line break into Details, with n = 1 unless DetailsAfter names
// another number. It changes Text and ButtonsAndFlags in place and therefore runs before the box
// is shown.
void TZYXMsgBoxParams::ExtractDetailsIfNeeded() {
  auto& c = ButtonsAndFlags;
  if (!HasCode(mbc::Details)) return;
  // Only code elements count: a time-out of 13 or 109 seconds is not a code.
  int32_t n = 1;
  for (size_t i = 0; i < c.size(); ++i) {
    int32_t code = mbc::CodeOf(c[i]);
    if (code == mbc::DetailsAfter) {
      // A missing argument, or one below 1, leaves n at 1.
      if (i + 1 < c.size() && c[i + 1] >= 1) n = c[i + 1];
      break;
    }
    if (code == mbc::Timeout) ++i;
  }
  size_t pos = 0;
  bool found = true;
  // With "A\r\nB\r\nC" and n = 2, pos becomes 3 and then 6, so Details is "C". Cutting Text at 6 -
  // 2 = 4 leaves "A\r\nB" without the trailing break.
  for (int32_t i = 0; i < n; ++i) {
    size_t p = Text.find(u"\r\n", pos);
    if (p == std::u16string::npos) {
      found = false;
      break;
    }
    pos = p + 2;
  }
  if (found) {
    // Copied before Text is shortened, since the tail is gone afterwards.
    Details = Text.substr(pos);
    Text.resize(pos - 2);
  } else {
    Details.clear();
  }
  // Reached with empty Details when there are too few breaks or nothing follows the last one. The
  // Details button would have nothing to show and is taken out below.
  if (!Details.empty()) return;
  std::vector<int32_t> kept;
  for (size_t i = 0; i < c.size(); ++i) {
    int32_t code = mbc::CodeOf(c[i]);
    if (code != mbc::Details) kept.push_back(c[i]);
    // The argument is copied along with its code, so a number that happens to equal the Details
    // code is not dropped.
    if ((code == mbc::Timeout || code == mbc::DetailsAfter) && i + 1 < c.size()) kept.push_back(c[++i]);
  }
  c = std::move(kept);
}

// While this is null, Execute uses the system box.
TMsgBoxShowFunc MsgBoxShowHook = nullptr;

int32_t TZYXMsgBoxParams::Execute() {
  try {
    ExtractDetailsIfNeeded();
    // A caller's window wins; otherwise the hook is asked for one.
    plat::TWndHandle owner = Wnd ? Wnd : OwnerWindowHook(nullptr);
    return (MsgBoxShowHook ? MsgBoxShowHook : ShowAsSystemMessageBox)(*this, owner);
  } catch (...) {
    // Callers see a failure as -1, never as an exception.
    return -1;
  }
}

// Works in three steps: it finds the offered buttons, lets a remembered choice answer if it may,
// and otherwise maps the buttons to the nearest system layout and translates the answer back.
int32_t ShowAsSystemMessageBox(TZYXMsgBoxParams& Params, plat::TWndHandle Owner) {
  // The code elements with the button sets spelt out, and the buttons they offer.
  std::vector<int32_t> offered;
  std::vector<int32_t> c;
  for (int32_t e : CodeElements(Params.ButtonsAndFlags)) {
    std::vector<int32_t> set = ButtonSetElements(mbc::CodeOf(e));
    if (set.empty())
      c.push_back(e);
    else
      c.insert(c.end(), set.begin(), set.end());
  }
  for (int32_t e : c) {
    int32_t code = mbc::CodeOf(e);
    // Codes are stored without flags because Has() compares exactly. Help is left out since it is
    // not an answer.
    if (code >= mbc::Ok && code <= mbc::Details && code != mbc::Help) offered.push_back(code);
  }
  if (offered.empty()) offered.push_back(mbc::Cancel);

  // A remembered choice answers as it would in the dialog (the system box cannot store one).
  if (!Params.DontShowMeAgainID.empty()) {
    TDsmaParams dsma;
    // A stored choice with Show set still needs the box, so it is not used as an answer.
    if (ReadDefaultChoice(Params.DontShowMeAgainID, dsma, Params.HasCode(mbc::Sessional)) &&
        !dsma.Show) {
      TRememberedBox box;
      box.NeverRememberedNo = Params.HasCode(mbc::NeverRememberedNo);
      // The store holds a dialog identifier while the offered list holds codes, hence the
      // conversion.
      box.OffersPressed = Has(offered, WinIdToMsgBoxId(dsma.PressedID));
      box.HasList = !Params.List.empty();
      int32_t answer = RememberedAnswer(dsma, box);
      // -1 means that the remembered choice may not answer, and the box is shown after all.
      if (answer >= 0) return answer;
    }
  }

  auto offers = [&](int32_t Code) { return Has(offered, Code); };
  // The system has fixed button groups, so the more telling buttons are tested first: Retry with
  // Abort gives the three-button group, and Retry without Abort or Ignore gives Retry and Cancel.
  uint32_t type = plat::mb::Ok;
  if (offers(mbc::Yes) && offers(mbc::No))
    type = offers(mbc::Cancel) ? plat::mb::YesNoCancel : plat::mb::YesNo;
  else if (offers(mbc::Abort) || offers(mbc::Ignore))
    type = plat::mb::AbortRetryIgnore;
  else if (offers(mbc::Retry))
    type = plat::mb::RetryCancel;
  else if (offers(mbc::Ok) && offers(mbc::Cancel))
    type = plat::mb::OkCancel;
  // The default button by its place among the system box's buttons.
  static const int32_t SystemButtons[6][3] = {
      {mbc::Ok, 0, 0},          {mbc::Ok, mbc::Cancel, 0},      {mbc::Abort, mbc::Retry, mbc::Ignore},
      {mbc::Yes, mbc::No, mbc::Cancel}, {mbc::Yes, mbc::No, 0}, {mbc::Retry, mbc::Cancel, 0}};
  for (int32_t e : c) {
    if ((e & mbc::FlagDefault) == 0 || mbc::CodeOf(e) < mbc::Ok || mbc::CodeOf(e) > mbc::Details)
      continue;
    // The group number is saved first because the default bits are added to type inside the loop,
    // and it would no longer fit as a table index.
    const uint32_t kind = type;
    // The first button is the default without any bits. Cancel in the Yes, No, Cancel group is at
    // k = 2 and adds 0x200.
    for (uint32_t k = 1; k < 3; ++k)
      if (SystemButtons[kind][k] == mbc::CodeOf(e)) type |= k << 8;
    break;
  }
  const TMsgBoxLook look = MsgBoxLookOf(Params.ButtonsAndFlags);
  switch (look.IconCode) {
  case mbc::IconWarning: type |= plat::mb::IconWarning; break;
  case mbc::IconInformation: type |= plat::mb::IconInformation; break;
  case mbc::IconError: type |= plat::mb::IconError; break;
  case mbc::IconQuestion: type |= plat::mb::IconQuestion; break;
  default: break;
  }
  // The icon supplies a caption when the caller gave none.
  const std::u16string caption = Params.Caption.empty() ? look.DefaultCaption : Params.Caption;
  std::u16string text = Params.Text;
  // The system box has no separate details area, so the text is joined again with the break that
  // was cut out.
  if (!Params.Details.empty()) text += u"\r\n" + Params.Details;
  int32_t r = plat::SystemMessageBox(Owner, text.c_str(), caption.c_str(), type);
  int32_t code = WinIdToMsgBoxId(r);
  if (offers(code)) return code;
  // A button the box did not ask for (OK standing in for a lone Cancel): its first button.
  return offered.front();
}

int32_t MsgBox(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
               std::vector<int32_t> ButtonsAndFlags) {
  return MsgBoxEx(Wnd, Text, Caption, std::move(ButtonsAndFlags), 0, {});
}

int32_t MsgBoxEx(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
                 std::vector<int32_t> ButtonsAndFlags, int32_t HelpID,
                 std::u16string_view DontShowMeAgainID) {
  // Receives the list index, which has no meaning without a list.
  int32_t index = 0;
  return MsgBoxList(Wnd, Text, Caption, std::move(ButtonsAndFlags), HelpID, DontShowMeAgainID,
                    {}, index);
}

int32_t MsgBoxList(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
                   std::vector<int32_t> ButtonsAndFlags, int32_t HelpID,
                   std::u16string_view DontShowMeAgainID,
                   const std::vector<std::u16string>& List, int32_t& InListIndex,
                   void* IconUser) {
  TZYXMsgBoxParams p(Wnd, Text, Caption, std::move(ButtonsAndFlags), HelpID, DontShowMeAgainID);
  p.SetList(List);
  // The index goes in as the starting value and comes back after the box, also when Execute
  // returns -1.
  p.InListIndex = InListIndex;
  p.IconUser = IconUser;
  int32_t r = p.Execute();
  InListIndex = p.InListIndex;
  return r;
}

// ---- Remembered choices ----

int32_t ReadShowingMode() {
  int32_t mode = MakerRegReadIntDef(AutoMsgBoxesKey, u"Showing mode", 0);
  // Unknown stored values fall back to 0, so the rest of the code meets 0, 1 or 2.
  if (mode < 0 || mode > 2) mode = 0;
  GShowingMode = mode;
  return mode;
}

int32_t ShowingMode() { return GShowingMode; }

const std::u16string& MsgBoxSessionStamp() { return GSessionStamp; }

std::u16string MsgBoxDateText(int32_t Day, int32_t Month, int32_t Year) {
  return FormatDMY(DatePicture, Day, Month, Year);
}

// Returns true when a complete choice was found, even if the box must still appear; that is told
// by P.Show. Date and session are parameters, so the rules depend on no clock.
bool ReadDefaultChoiceOn(std::u16string_view Key, TDsmaParams& P, bool Sessional,
                         std::u16string_view Today, std::u16string_view Session) {
  P = TDsmaParams{};
  std::u16string value;
  if (Key.empty() || !MakerRegReadString(DefaultChoicesKey, Key, value)) return false;
  TChoiceWords w = ParseChoice(value);
  if (!w.Complete) return false;
  P.PressedID = w.Id;
  P.PressedDate = w.Date;
  P.SessionID = w.Session;
  P.Checked = true;
  // Read again on each successful lookup, so a changed setting takes effect at once.
  int32_t mode = ReadShowingMode();
  // A stored Cancel never answers on its own. Otherwise a choice made today shows the box in mode
  // 2 and is silent in mode 0. A sessional choice also needs the current stamp to stay silent.
  if (P.PressedID == plat::id::Cancel || mode == 1 || (mode == 2 && P.PressedDate == Today))
    P.Show = true;
  else
    P.Show = Sessional && P.SessionID != Session;
  return true;
}

bool ReadDefaultChoice(std::u16string_view Key, TDsmaParams& Params, bool Sessional) {
  return ReadDefaultChoiceOn(Key, Params, Sessional, TodayText(), GSessionStamp);
}

void StoreDefaultChoiceOn(std::u16string_view Key, int32_t ID, bool Sessional,
                          std::u16string_view Today, std::u16string_view Session) {
  if (Key.empty()) return;
  std::u16string date(Today);
  std::u16string old;
  if (MakerRegReadString(DefaultChoicesKey, Key, old)) {
    TChoiceWords w = ParseChoice(old);
    if (w.Complete && w.Id == ID) {
      // The same button needs no new entry, unless the choice is tied to a session and the stamp
      // differs.
      if (!Sessional || w.Session == Session) return;
      date = w.Date; // the same button in a new session keeps its first date
    }
  }
  // The word order must match ParseChoice: identifier, date, then the stamp for sessional choices.
  std::u16string value = IntStr(ID) + u" " + date;
  if (Sessional) value += u" " + std::u16string(Session);
  MakerRegWriteString(DefaultChoicesKey, Key, value);
}

void StoreDefaultChoice(std::u16string_view Key, int32_t ID, bool Sessional) {
  StoreDefaultChoiceOn(Key, ID, Sessional, TodayText(), GSessionStamp);
}

void DeleteDefaultChoice(std::u16string_view Key) {
  if (!Key.empty()) MakerRegDeleteValue(DefaultChoicesKey, Key);
}

void StoreListIndex(std::u16string_view Key, int32_t Value) {
  if (Key.empty()) return;
  // An index of 0 or less means nothing to remember, so the entry is removed and ReadListIndex
  // later gives 0 and false.
  if (Value <= 0)
    MakerRegDeleteValue(InListIndexKey, Key);
  else
    MakerRegWriteString(InListIndexKey, Key, IntStr(Value));
}

bool ReadListIndex(std::u16string_view Key, int32_t& Value) {
  std::u16string text;
  if (!Key.empty() && MakerRegReadString(InListIndexKey, Key, text) && TryParseInt(text, Value))
    return true;
  // Set after a failed read or parse too, so the caller never keeps an old or half-read number.
  Value = 0;
  return false;
}

// Gives the button code to answer with, or -1 when the user has to be asked.
int32_t RememberedAnswer(const TDsmaParams& P, const TRememberedBox& Box) {
  if (P.Show || P.PressedID < 0) return -1;
  if (P.PressedID == plat::id::No && Box.NeverRememberedNo) return -1;
  // The answer belongs together with a list entry; without a restored entry it would be
  // incomplete.
  if (Box.HasList && !Box.ListRestored) return -1;
  // A button the box no longer has would answer with a code the caller never offered.
  if (!Box.OffersPressed) return -1;
  return WinIdToMsgBoxId(P.PressedID);
}

void InitZYXMsgBox() {
  if (GInitCount++ > 0) return;
  // The stamp is the start time as hex text without blanks, so it stays one word in a stored
  // choice.
  GSessionStamp = IntToHex8(static_cast<uint32_t>(NowUnixSeconds()));
  ReadShowingMode();
#ifdef _WIN32
  MessageBoxHook = MessageBoxReplacement;
  // From here on Execute shows the dialog; on other platforms the system box stays in use.
  MsgBoxShowHook = ShowMessageDialog;
#endif
}

void DoneZYXMsgBox() {
  // A call without a matching Init does nothing and keeps the count from going below 0.
  if (GInitCount == 0 || --GInitCount > 0) return;
  GSessionStamp.clear();
  MsgBoxShowHook = nullptr;
}
