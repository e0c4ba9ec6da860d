// Test support, Windows builds: a browser application standing in for the system's, as a class
// object of the calling thread (COM must be initialised there). It notes what the product
// does with each window it opens through it (made, shown, sent to an address, let go), and
// nothing is shown.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/browser.h"

namespace plat::test {

// What the product did with the stand-in's windows, in order.
struct TBrowserStandInLog {
  int Created = 0;
  int Released = 0; // windows the product let go of
  std::vector<int16_t> Visible; // each Visible the product set
  std::vector<std::u16string> Navigated;
  std::vector<int32_t> Flags; // Navigate's flags (a 32-bit integer variant), -1 otherwise
};

class TBrowserStandIn {
public:
  // Registers the stand-in for the browser application's class; every Navigate also calls
  // OnNavigate, when given, with the address.
  explicit TBrowserStandIn(std::function<void(const std::u16string&)> OnNavigate = {});
  ~TBrowserStandIn();
  TBrowserStandIn(const TBrowserStandIn&) = delete;
  TBrowserStandIn& operator=(const TBrowserStandIn&) = delete;
  // The class object is registered.
  bool Registered() const { return FCookie != 0; }
  const TBrowserStandInLog& Log() const;

private:
  struct TFactory;
  TFactory* FFactory;
  uint32_t FCookie = 0;
};

} // namespace plat::test
