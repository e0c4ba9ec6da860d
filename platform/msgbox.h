// The system's message box and the hook through which the library shows every box; the
// window layer puts its own message dialog into the hook at start-up.
#pragma once
#include <cstdint>

namespace plat {

using TWndHandle = void*;

// Box flags and button codes, with the values of the Windows message box.
namespace mb {
constexpr uint32_t Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                   RetryCancel = 0x5;
constexpr uint32_t IconHand = 0x10, IconQuestion = 0x20, IconExclamation = 0x30,
                   IconAsterisk = 0x40;
constexpr uint32_t IconStop = IconHand, IconError = IconHand, IconWarning = IconExclamation,
                   IconInformation = IconAsterisk;
constexpr uint32_t DefButton1 = 0x0, DefButton2 = 0x100, DefButton3 = 0x200;
constexpr uint32_t TaskModal = 0x2000;
} // namespace mb

namespace id {
constexpr int32_t Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7;
} // namespace id

// The system's own wide-character message box. The native stand-in has no screen: it
// writes the caption and text to standard error and answers the default button.
int32_t SystemMessageBox(TWndHandle Owner, const char16_t* Text, const char16_t* Caption,
                         uint32_t Flags);

// The button a box of these flags answers when nobody presses anything.
int32_t DefaultButtonOf(uint32_t Flags);

} // namespace plat

using TMessageBoxFunc = int32_t (*)(plat::TWndHandle Owner, const char16_t* Text,
                                    const char16_t* Caption, uint32_t Flags);

// Every box of the library's code goes through here; starts as the system's box.
extern TMessageBoxFunc MessageBoxHook;
