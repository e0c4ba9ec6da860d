// The description of an exception that the error report hands to the bug-report library,
// and the packed record of ANSI texts in which it travels there.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "platform/object.h"

// Packed, 48 bytes in the 32-bit product (all its fields are 4 bytes wide, so the natural
// layout has no gaps); every text is a NUL-terminated copy in the system code page with its
// length in bytes beside it.
struct TCRExceptionInfoRecA {
  uint32_t eiCB;
  uint32_t eiHWND;
  char* eiExClass;
  uint32_t eiExClassLen;
  char* eiExMsg;
  uint32_t eiExMsgLen;
  const void* eiExAddress;
  char* eiFormattedMsg;
  uint32_t eiFormattedMsgLen;
  char* eiStack;
  uint32_t eiStackLen;
  int32_t eiInConsole; // -1 true, 0 false
};
static_assert(sizeof(void*) != 4 || sizeof(TCRExceptionInfoRecA) == 48);

// The exception's class name when it is a plain identifier; empty for no object and for
// names of another form.
std::u16string SafeClassName(const std::exception* E);

class TCRExceptionInfo : public TObject {
  TBX_CLASS_NAME(TCRExceptionInfo)
public:
  // The longest formatted text kept.
  static constexpr size_t MaxFormattedMsg = 1024;

  TCRExceptionInfo(const std::exception* AE, const void* AExAddr);
  // A description read back from a record; empty for a record that IsEmptyRec.
  static std::unique_ptr<TCRExceptionInfo> ConvertFrom(const TCRExceptionInfoRecA& AInfo);

  // Zeroes the record and fills it with new copies of the texts.
  void CreateCRExceptionInfo(TCRExceptionInfoRecA& AInfo) const;
  // Frees the record's texts and zeroes it.
  static void DisposeCRExceptionInfo(TCRExceptionInfoRecA& AInfo);
  static bool IsEmptyRec(const TCRExceptionInfoRecA& AInfo);

  const std::u16string& ExeptionClass() const { return fExeptionClass; }
  const std::u16string& ExceptionMsg() const { return fExceptionMsg; }
  const void* ExceptionAddr() const { return fExceptionAddr; }
  const std::u16string& FormattedMsg() const { return fFormattedMsg; }
  const std::u16string& Stack() const { return fStack; }
  bool InConsole() const { return fInConsole; }

protected:
  TCRExceptionInfo() = default;
  std::u16string fExeptionClass;
  std::u16string fExceptionMsg;
  const void* fExceptionAddr = nullptr;
  std::u16string fFormattedMsg;
  std::u16string fStack;
  bool fInConsole = false;
};

// The record of a description (all zero for none), disposed with the holder.
class TCRExceptionInfoRecHolder {
public:
  explicit TCRExceptionInfoRecHolder(const TCRExceptionInfo* AInfo);
  ~TCRExceptionInfoRecHolder() { TCRExceptionInfo::DisposeCRExceptionInfo(FRec); }
  TCRExceptionInfoRecHolder(const TCRExceptionInfoRecHolder&) = delete;
  TCRExceptionInfoRecHolder& operator=(const TCRExceptionInfoRecHolder&) = delete;
  TCRExceptionInfoRecA* Rec() { return &FRec; }

private:
  TCRExceptionInfoRecA FRec{};
};
