/*
 * Turns a help topic into a command and passes it, with the full help path, to the replaceable
 * WinHelpHook. Topics go through HelpCall, which refuses a missing file and has HelpPath build the
 * path. The stored application help file is separate state: callers pass their file name
 * explicitly.
 */
#include "gui/winobj/helpcalls.h"

#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "gui/controls/zyxhelp.h"
#include "platform/help.h"

namespace {
// A function's static: there before any module's start-up code runs.
std::u16string& AppHelpFileVar() {
  // Made by the start-up at the latest (the add-on sets its help file): the shut-down finds it.
  static std::u16string f;
  return f;
}
} // namespace

const std::u16string& AppHelpFile() { return AppHelpFileVar(); }

void SetAppHelpFile(const std::u16string& FileName) {
  if (FileName == AppHelpFileVar()) return;
  AppHelpFileVar() = FileName;
  MirrorAppHelpFile(FileName);
}

std::u16string HelpPath(const std::u16string& FileName, const char16_t* HelpWindow) {
  if (FileName.empty()) return {};
  std::u16string path = ExpandRelativePath(GetThisModuleDir(), FileName);
  // A null and an empty window name both leave the path without ">".
  if (HelpWindow && *HelpWindow) path += u'>' + std::u16string(HelpWindow);
  return path;
}

bool HelpCall(plat::TWndHandle Owner, const std::u16string& FileName, uint32_t Command,
              uintptr_t Data, const char16_t* HelpWindow) {
  if (FileName.empty() && Command != plat::helpcmd::Quit) return false;
  const std::u16string path = HelpPath(FileName, HelpWindow);
  // The hook gets a pointer into the local path, valid only until this call returns.
  return WinHelpHook(Owner, path.c_str(), Command, Data) != 0;
}

bool ShowHelpTopicForWindow(plat::TWndHandle Owner, const std::u16string& FileName,
                            int32_t Topic, const char16_t* HelpWindow) {
  // Static, so the address passed as data stays valid after the call.
  static const char16_t emptyKeyword[] = u"";
  if (Topic == HelpTopicContents)
    return HelpCall(Owner, FileName, plat::helpcmd::Finder, 0, HelpWindow);
  if (Topic == HelpTopicKeyword)
    return HelpCall(Owner, FileName, plat::helpcmd::Key, reinterpret_cast<uintptr_t>(emptyKeyword),
                    HelpWindow);
  // The unsigned cast stops sign extension into a 64-bit data value: -2 arrives as 0xFFFFFFFE.
  return HelpCall(Owner, FileName, plat::helpcmd::Context, static_cast<uint32_t>(Topic),
                  HelpWindow);
}
