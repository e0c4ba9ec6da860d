// The run time's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with the types
// d, u, x, e, f, g, n, p and s; "*" takes a width, precision or index from the arguments.
// A bad directive or argument raises EConvertError.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

struct TVarRec {
  enum class Kind { Int32, Int64, Float, Str, Ptr };
  Kind VType;
  int64_t VInt = 0;
  double VFloat = 0;
  std::u16string_view VStr;
  const void* VPtr = nullptr;

  TVarRec(int v) : VType(Kind::Int32), VInt(v) {}
  TVarRec(unsigned v) : VType(Kind::Int64), VInt(v) {}
  TVarRec(long v) : VType(sizeof(long) == 4 ? Kind::Int32 : Kind::Int64), VInt(v) {}
  TVarRec(unsigned long v) : VType(Kind::Int64), VInt(static_cast<int64_t>(v)) {}
  TVarRec(long long v) : VType(Kind::Int64), VInt(v) {}
  TVarRec(unsigned long long v) : VType(Kind::Int64), VInt(static_cast<int64_t>(v)) {}
  TVarRec(double v) : VType(Kind::Float), VFloat(v) {}
  TVarRec(float v) : VType(Kind::Float), VFloat(v) {}
  TVarRec(const char16_t* v) : VType(Kind::Str), VStr(v ? v : u"") {}
  TVarRec(std::u16string_view v) : VType(Kind::Str), VStr(v) {}
  TVarRec(const std::u16string& v) : VType(Kind::Str), VStr(v) {}
  TVarRec(const void* v) : VType(Kind::Ptr), VPtr(v) {}
};

std::u16string Format(std::u16string_view Fmt, std::initializer_list<TVarRec> Args);
