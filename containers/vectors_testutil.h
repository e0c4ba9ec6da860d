// Helpers shared by the vector tests.
#pragma once
#include <functional>
#include <string>

#include "containers/vectors.h"

// The message of the EVectorError that F raises.
inline std::u16string VectorErrorOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const EVectorError& e) {
    return e.Message();
  }
  return u"(no EVectorError)";
}
