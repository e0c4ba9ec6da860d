// Test support, Windows builds: plays the user of a pop-up menu. While a test's thread runs
// a pop-up menu's loop, a timer of that thread finds the menu on screen, shows the test its
// items and picks one with the keyboard (Down to it, then Enter) or closes it (Escape), as a
// user would. A menu that never shows, or is still open some seconds after the test acted,
// is ended: a test that waits for the wrong menu fails instead of hanging.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rect.h"
#include "platform/wndsys.h"

namespace plat::test {

// An item of the shown menu as the user sees it.
struct TShownMenuItem {
  std::u16string Caption;
  bool Enabled = false;
};

class TPopupMenuDriver {
public:
  // Act runs once, with the items of the first pop-up menu of this thread that shows, and
  // answers the position of the item to pick, or -1 to close the menu without a choice.
  explicit TPopupMenuDriver(std::function<int32_t(const std::vector<TShownMenuItem>&)> Act);
  ~TPopupMenuDriver();
  TPopupMenuDriver(const TPopupMenuDriver&) = delete;
  TPopupMenuDriver& operator=(const TPopupMenuDriver&) = delete;
  // Whether a menu showed and Act ran.
  bool Acted() const;

  struct TState;

private:
  std::unique_ptr<TState> FState;
};

// A click of the right mouse button at a point of the window's client area: the button
// goes down and up, and the window handles both before this returns (with the menu loop of
// any context menu the click brings up).
void RightClick(TWndHandle Wnd, TPoint At);

} // namespace plat::test
