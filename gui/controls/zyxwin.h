// Nestable disabling of the other top-level windows of the process that owns a window.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/zyxsys.h"
#include "platform/wndsys.h"

class TAppWndDisabler : public TBaseObject {
  TBX_CLASS_NAME(TAppWndDisabler)
public:
  // SkipAlwaysEnabled: windows disabled one by one are first asked "ZYX_ALWAYSENABLED";
  // those that answer other than 0 stay enabled (the framework dialog asks, the dialog
  // base does not).
  explicit TAppWndDisabler(plat::TWndHandle ParentWindow, bool SkipAlwaysEnabled = false);
  ~TAppWndDisabler() override;
  void DisableWindows();
  void EnableWindows();
  bool OtherWindowsDisabled() const { return FOtherWindowsDisabled; }

private:
  plat::TWndHandle FParentWindow;
  bool FSkipAlwaysEnabled;
  int32_t FDisableLevel = 0;
  plat::TWndHandle FParentAppWnd = nullptr;
  bool FOtherWindowsDisabled = false;
  uint32_t FDisableValue = 0;
  std::unique_ptr<std::vector<plat::TWndHandle>> FDisabledWindowsList;
};
