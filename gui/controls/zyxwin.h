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
  explicit TAppWndDisabler(plat::TWndHandle ParentWindow);
  ~TAppWndDisabler() override;
  void DisableWindows();
  void EnableWindows();
  bool OtherWindowsDisabled() const { return FOtherWindowsDisabled; }

private:
  plat::TWndHandle FParentWindow;
  int32_t FDisableLevel = 0;
  plat::TWndHandle FParentAppWnd = nullptr;
  bool FOtherWindowsDisabled = false;
  uint32_t FDisableValue = 0;
  std::unique_ptr<std::vector<plat::TWndHandle>> FDisabledWindowsList;
};
