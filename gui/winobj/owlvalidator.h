// The base of the input validators a window-object edit can carry: the protocol (a
// keystroke's would-be text, a whole text, the error report, the transfer part) and the
// stored form, which is the Options word alone. The base accepts everything; descendants
// give Options and Status their meaning. Both builds.
#pragma once
#include <cstdint>
#include <string>

#include "core/basestream.h"
#include "core/zyxsys.h"

enum class TVTransfer : uint8_t { vtDataSize, vtSetData, vtGetData };

class TValidator : public TBaseObject {
  TBX_CLASS_NAME(TValidator)
public:
  TValidator() = default;
  // Options from the next 16-bit word of S (0 after a stream error).
  explicit TValidator(TBaseStream& S);
  void Store(TBaseStream& S) const;

  uint16_t Status = 0;
  uint16_t Options = 0;
  // The control the validator reports to; not owned, nil unless someone needs GetOwnerWnd.
  TComponent* Owner = nullptr;

  // Called by Valid when IsValid fails.
  virtual void Error() {}
  // Whether S, the text a keystroke would produce, may stand; S may be changed.
  virtual bool IsValidInput(std::u16string& S, bool SuppressFill) { return true; }
  virtual bool IsValid(const std::u16string& S) { return true; }
  // A descendant's part in moving a value between S and Buffer; the base moves nothing.
  virtual uint32_t Transfer(std::u16string& S, void* Buffer, TVTransfer Flag) { return 0; }
  // IsValid, reporting a failure through Error.
  bool Valid(const std::u16string& S);
  // The owner's window when it exists, else none.
  void* GetOwnerWnd() const;
};
