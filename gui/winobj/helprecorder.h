// Test support: a help hook that records its calls instead of opening help.
#pragma once
#include <string>
#include <vector>

#include "platform/help.h"

struct THelpHookCall {
  plat::TWndHandle Owner;
  std::u16string Path;
  uint32_t Command;
  uintptr_t Data;
  std::u16string Keyword; // HELP_KEY's text
};

inline std::vector<THelpHookCall>& HelpHookCalls() {
  static std::vector<THelpHookCall> calls;
  return calls;
}

inline int32_t RecordHelpHook(plat::TWndHandle Owner, const char16_t* File, uint32_t Command,
                              uintptr_t Data) {
  THelpHookCall c{Owner, File, Command, Data, {}};
  if (Command == plat::helpcmd::Key) c.Keyword = reinterpret_cast<const char16_t*>(Data);
  HelpHookCalls().push_back(c);
  return 1;
}
