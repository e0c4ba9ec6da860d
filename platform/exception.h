// The run-time library's exception root and the few platform exceptions the system uses.
#pragma once
#include <exception>
#include <string>

#include "platform/object.h"

class Exception : public TObject, public std::exception {
  TBX_CLASS_NAME(Exception)
public:
  explicit Exception(std::u16string Msg);
  const std::u16string& Message() const noexcept { return FMessage; }
  void SetMessage(std::u16string Msg);
  const char* what() const noexcept override { return FWhat.c_str(); }

private:
  std::u16string FMessage;
  std::string FWhat; // UTF-8 copy for std::exception users
};

class EMathError : public Exception {
  TBX_CLASS_NAME(EMathError)
public:
  using Exception::Exception;
};

class EInvalidOp : public EMathError {
  TBX_CLASS_NAME(EInvalidOp)
public:
  using EMathError::EMathError;
};

class EOverflow : public EMathError {
  TBX_CLASS_NAME(EOverflow)
public:
  using EMathError::EMathError;
};

class EConvertError : public Exception {
  TBX_CLASS_NAME(EConvertError)
public:
  using Exception::Exception;
};

// A failed checked class cast ("Invalid class typecast").
class EInvalidCast : public Exception {
  TBX_CLASS_NAME(EInvalidCast)
public:
  using Exception::Exception;
};

// The silent exception: shown by no display.
class EAbort : public Exception {
  TBX_CLASS_NAME(EAbort)
public:
  using Exception::Exception;
};

// Message of any exception object: ours carry UTF-16, others UTF-8 in what().
std::u16string ExceptionMessage(const std::exception& E);
// Class name of any exception object ("Exception" family names, else the C++ type's).
std::u16string ExceptionClassName(const std::exception& E);
