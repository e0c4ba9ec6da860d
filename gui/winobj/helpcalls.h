// The library's help file and the calls through which windows open help: by topic number,
// the contents page for topic 0 and a keyword search for topic -1. Every call goes through
// WinHelpHook, behind which the help router picks the engine by the file.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wndsys.h"

class TControl;
class TCustomForm;

// Topic numbers with a meaning of their own.
constexpr int32_t HelpTopicContents = 0, HelpTopicKeyword = -1;

// The library's help file, mirrored into the application's; empty at start-up.
const std::u16string& AppHelpFile();
// Stores FileName and mirrors it when it differs from the current name (exact
// comparison); the same name leaves the application alone.
void SetAppHelpFile(const std::u16string& FileName);
// The application's side of the mirror (nothing in the native build).
void MirrorAppHelpFile(const std::u16string& FileName);

// The full help path: FileName made absolute against this module's folder, then
// ">HelpWindow" when a help window is named. Empty for an empty FileName.
std::u16string HelpPath(const std::u16string& FileName, const char16_t* HelpWindow);
// Topic 0: HELP_FINDER with data 0; topic -1: HELP_KEY with an empty keyword; any other:
// HELP_CONTEXT with the topic. False, calling nothing, without a file; otherwise whether
// WinHelpHook answered non-zero.
bool ShowHelpTopicForWindow(plat::TWndHandle Owner, const std::u16string& FileName,
                            int32_t Topic, const char16_t* HelpWindow);
// A help command with the path rule above; an empty FileName calls only for HELP_QUIT.
bool HelpCall(plat::TWndHandle Owner, const std::u16string& FileName, uint32_t Command,
              uintptr_t Data, const char16_t* HelpWindow);

// Windows builds: the calls of forms and controls. The owner window is the control's
// (created when needed; a control without one takes its parent's), else the
// application's.
bool ShowHelpTopicOf(TControl* Window, int32_t Topic, const char16_t* HelpWindow);
bool ShowHelpTopicInFileOf(TCustomForm* Window, const std::u16string& FileName, int32_t Topic,
                           const char16_t* HelpWindow);
// Puts the two calls into the dialog base's help slots; Done gives the defaults back and
// clears the help file.
void InitHelpCalls();
void DoneHelpCalls();
