/*
 * Converts identifiers to and from platform resource names and orders them; equality is the
 * comparison giving 0, so the two cannot disagree.
 */
#include "gui/winobj/winid.h"

TWinID TWinID::FromName(std::u16string_view Name) {
  TWinID r;
  if (!Name.empty()) r.FName.emplace(Name);
  return r;
}

TWinID TWinID::FromResName(const plat::TResName& R) {
  return R.IsInt() ? FromInt(R.Id) : FromName(R.Name);
}

plat::TResName TWinID::ToResName() const {
  return FName ? plat::TResName(*FName) : plat::TResName(static_cast<uint32_t>(FInt));
}

bool operator==(const TWinID& A, const TWinID& B) { return CompareWinID(A, B) == 0; }

int32_t CompareWinID(const TWinID& A, const TWinID& B) {
  // Both values fit in 16 bits, so the signed difference cannot overflow: 0 against 65535 gives
  // -65535.
  if (A.IsInt() && B.IsInt()) return static_cast<int32_t>(A.Int()) - static_cast<int32_t>(B.Int());
  if (A.IsInt()) return -1;
  if (B.IsInt()) return 1;
  const std::u16string_view a = A.Name(), b = B.Name();
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
