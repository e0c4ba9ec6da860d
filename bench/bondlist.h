// The benchmarks' bond lists, in the test builders' notation ("1=2 2-3"), grown bond by bond.
#pragma once
#include <cstdint>
#include <string>

// Appends " <From><Order><To>". Piece by piece: g++ 12 at -O3 reports the copy in
// " " + std::to_string(...) as overlapping (-Wrestrict), which fails the optimised build.
inline void AddBond(std::string& Bonds, int64_t From, char Order, int64_t To) {
  Bonds += ' ';
  Bonds += std::to_string(From);
  Bonds += Order;
  Bonds += std::to_string(To);
}
