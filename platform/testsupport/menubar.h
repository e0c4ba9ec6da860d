// Test support, Windows builds: a shown top-level window with a menu bar of given items,
// for code that paints menu-bar items.
#pragma once
#include <string>
#include <vector>

#include "platform/rect.h"
#include "platform/wndsys.h"

namespace plat::test {

class TMenuBarWindow {
public:
  // None (Handle() empty) when the window cannot be made.
  explicit TMenuBarWindow(const std::vector<std::u16string>& Items);
  ~TMenuBarWindow();
  TMenuBarWindow(const TMenuBarWindow&) = delete;
  TMenuBarWindow& operator=(const TMenuBarWindow&) = delete;
  TWndHandle Handle() const { return FWnd; }
  // The item's rectangle relative to the window's top-left corner (frame included).
  TRect ItemRectInWindow(int Index) const;

private:
  TWndHandle FWnd = nullptr;
};

} // namespace plat::test
