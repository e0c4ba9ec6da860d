// Test support, Windows builds: a browser application standing in for the system's, as a class
// object of the calling thread (COM must be initialised there). Each window the product opens
// through it notes the address it is sent to, and nothing is shown.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/browser.h"

namespace plat::test {

class TBrowserStandIn {
public:
  // Registers the stand-in for the browser application's class; every Navigate calls
  // OnNavigate with the address.
  explicit TBrowserStandIn(std::function<void(const std::u16string&)> OnNavigate);
  ~TBrowserStandIn();
  TBrowserStandIn(const TBrowserStandIn&) = delete;
  TBrowserStandIn& operator=(const TBrowserStandIn&) = delete;
  // The class object is registered.
  bool Registered() const { return FCookie != 0; }

private:
  struct TFactory;
  TFactory* FFactory;
  uint32_t FCookie = 0;
};

} // namespace plat::test
