/*
 * Reads and stores a validator's Options, and turns a failed IsValid into one call of Error.
 */
#include "gui/winobj/owlvalidator.h"

#ifdef _WIN32
#include "gui/winobj/winobj.h"
#endif

TValidator::TValidator(TBaseStream& S) : Options(S.ReadWord()) {}

void TValidator::Store(TBaseStream& S) const { S.WriteWord(Options); }

bool TValidator::Valid(const std::u16string& S) {
  if (IsValid(S)) return true;
  Error();
  return false;
}

void* TValidator::GetOwnerWnd() const {
#ifdef _WIN32
  // An Owner that is not a control counts as none.
  return WindowHandleOf(dynamic_cast<TControl*>(Owner));
#else
  return nullptr;
#endif
}
