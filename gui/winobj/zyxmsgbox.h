// The library's message boxes: a box is described by a text, a caption and an array of
// codes naming buttons, an icon, button sets and options, and answers the code of the
// button that closed it. Boxes given a key remember the user's "don't show me again"
// choice in the registry and are later answered from it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/msgbox.h"

// Codes of a box (the low byte of an element); for buttons the bits above are flags.
namespace mbc {
constexpr int32_t Ok = 1, Yes = 2, No = 3, Abort = 4, Retry = 5, Ignore = 6, YesToAll = 7,
                  NoToAll = 8, IgnoreAll = 9, Cancel = 10, Help = 11, Custom = 12, Details = 13;
constexpr int32_t IconWarning = 21, IconInformation = 22, IconError = 23, IconQuestion = 24;
constexpr int32_t SetOkCancel = 31, SetAbortRetryIgnore = 32, SetYesNoCancel = 33, SetYesNo = 34,
                  SetRetryCancel = 35;
constexpr int32_t CenterText = 40;
constexpr int32_t Timeout = 100, Beep = 101, Sessional = 102, ListOneColumn = 103,
                  ListNoRestore = 104, ListDisabledChecked = 107, ListCheckBoxes = 108,
                  DetailsAfter = 109, NeverRememberedNo = 110;

constexpr int32_t FlagDefault = 0x100; // the default button; 100/101: cannot be interrupted
constexpr int32_t FlagEscape = 0x200;  // the Escape button
constexpr int32_t FlagTopmost = 0x400; // counts in any element
constexpr int32_t FlagBold = 0x800;

constexpr int32_t CodeOf(int32_t Element) { return Element & 0xFF; }
} // namespace mbc

// The button elements of a set code 31 .. 35, with their default and Escape flags (31: OK
// default, Cancel Escape); empty for any other code.
std::vector<int32_t> ButtonSetElements(int32_t Code);

// What the codes say of the box besides its buttons (the arguments of 100 and 109 are no
// codes): the last icon code, 0 for none, with its default caption ("Information" without
// one), and whether any element asks for a top-most box (bit 10, whatever its code).
struct TMsgBoxLook {
  int32_t IconCode = 0;
  std::u16string DefaultCaption = u"Information";
  bool TopMost = false;
};
TMsgBoxLook MsgBoxLookOf(const std::vector<int32_t>& Codes);

// Code <-> dialog result identifier (IDOK and its kin); 0 for anything else.
int32_t MsgBoxIdToWinId(int32_t Code);
int32_t WinIdToMsgBoxId(int32_t Id);

// The codes of a system message box's type flags: buttons, default button, icon, top-most.
std::vector<int32_t> MessageBoxTypeToCodes(uint32_t Type);

// Drop-in for the system's wide message box; text pointers below 0x10000 are string IDs
// of this module. A Windows result identifier, or -1 when the box failed.
int32_t MessageBoxReplacement(plat::TWndHandle Owner, const char16_t* Text,
                              const char16_t* Caption, uint32_t Type);

class TZYXMsgBoxParams {
public:
  TZYXMsgBoxParams(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
                   std::vector<int32_t> ButtonsAndFlags, int32_t HelpID = 0,
                   std::u16string_view DontShowMeAgainID = {});

  plat::TWndHandle Wnd = nullptr;
  std::u16string Text;
  std::u16string Caption;
  std::vector<int32_t> ButtonsAndFlags;
  int32_t HelpID = 0;
  std::u16string DontShowMeAgainID;
  std::vector<std::u16string> List;
  int32_t InListIndex = 0;
  void* IconUser = nullptr;
  std::u16string CustomBtnCaption;
  std::u16string Details;

  void SetList(const std::vector<std::u16string>& Items) { List = Items; }
  bool HasCode(int32_t Code) const;
  // With code 13: the text after the n-th CR LF (n from code 109, default 1) becomes the
  // details; without details every 13 is dropped.
  void ExtractDetailsIfNeeded();
  // Shows the box: the code of the button that closed it, or -1 when anything failed.
  int32_t Execute();
};

// Shows a prepared box (details already split off) for the owner and answers its code.
// The message dialog takes this over in the Windows builds; until then the system's box
// shows the nearest set of buttons.
using TMsgBoxShowFunc = int32_t (*)(TZYXMsgBoxParams& Params, plat::TWndHandle Owner);
extern TMsgBoxShowFunc MsgBoxShowHook;
int32_t ShowAsSystemMessageBox(TZYXMsgBoxParams& Params, plat::TWndHandle Owner);

int32_t MsgBox(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
               std::vector<int32_t> ButtonsAndFlags);
int32_t MsgBoxEx(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
                 std::vector<int32_t> ButtonsAndFlags, int32_t HelpID,
                 std::u16string_view DontShowMeAgainID);
int32_t MsgBoxList(plat::TWndHandle Wnd, std::u16string_view Text, std::u16string_view Caption,
                   std::vector<int32_t> ButtonsAndFlags, int32_t HelpID,
                   std::u16string_view DontShowMeAgainID,
                   const std::vector<std::u16string>& List, int32_t& InListIndex,
                   void* IconUser = nullptr);

// ---- Remembered choices ----

inline constexpr std::u16string_view AutoMsgBoxesKey = u"Common Settings\\Auto MessageBoxes";
inline constexpr std::u16string_view DefaultChoicesKey =
    u"Common Settings\\Auto MessageBoxes\\Default Choices";
inline constexpr std::u16string_view InListIndexKey =
    u"Common Settings\\Auto MessageBoxes\\Default Choices\\InListIndex";
inline constexpr std::u16string_view ShowDetailsForKey =
    u"Common Settings\\Auto MessageBoxes\\Default Choices\\ShowDetailsFor";

// The remembered state of one box.
struct TDsmaParams {
  bool Show = true;
  bool Checked = false;
  int32_t PressedID = -1;
  std::u16string PressedDate;
  std::u16string SessionID;
};

// 0: remembered choices answer; 1: every box is shown; 2: today's choices do not answer.
int32_t ReadShowingMode();
int32_t ShowingMode();
// The stamp of this load of the module (8 upper-case hex digits of the local Unix time).
const std::u16string& MsgBoxSessionStamp();
// A date as remembered choices write it: "dd-Mmm-yyyy".
std::u16string MsgBoxDateText(int32_t Day, int32_t Month, int32_t Year);

bool ReadDefaultChoice(std::u16string_view Key, TDsmaParams& Params, bool Sessional);
void StoreDefaultChoice(std::u16string_view Key, int32_t ID, bool Sessional);
void DeleteDefaultChoice(std::u16string_view Key);
void StoreListIndex(std::u16string_view Key, int32_t Value);
bool ReadListIndex(std::u16string_view Key, int32_t& Value);

// The same with today's date and the session stamp given (the public ones pass the clock's
// date and this load's stamp).
bool ReadDefaultChoiceOn(std::u16string_view Key, TDsmaParams& Params, bool Sessional,
                         std::u16string_view Today, std::u16string_view Session);
void StoreDefaultChoiceOn(std::u16string_view Key, int32_t ID, bool Sessional,
                          std::u16string_view Today, std::u16string_view Session);

// What a box that its remembered choice hides does: the answer code, or -1 when it must be
// shown after all. OffersPressed: the box has the remembered button; ListRestored: the box
// has a list and its remembered list choice was applied and held.
struct TRememberedBox {
  bool NeverRememberedNo = false; // code 110
  bool OffersPressed = true;
  bool HasList = false;
  bool ListRestored = false;
};
int32_t RememberedAnswer(const TDsmaParams& P, const TRememberedBox& Box);

// Start-up: the session stamp, the showing mode, MessageBoxReplacement into MessageBoxHook
// (Windows builds only: the native build keeps the platform box).
void InitZYXMsgBox();
void DoneZYXMsgBox();
