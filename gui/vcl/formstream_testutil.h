// Test support: binary form streams written field by field, independently of the reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/vcl/formstream.h"

namespace formtest {

// Builds a stream: Signature(), then per component Begin(class, name), its properties,
// EndList() after them, its children, EndList() after them.
struct TFormBytes {
  std::vector<uint8_t> B;
  TFormBytes& Signature() {
    for (char c : {'T', 'P', 'F', '0'}) B.push_back(static_cast<uint8_t>(c));
    return *this;
  }
  TFormBytes& Str(const std::string& S) {
    B.push_back(static_cast<uint8_t>(S.size()));
    B.insert(B.end(), S.begin(), S.end());
    return *this;
  }
  TFormBytes& Begin(const std::string& ClassName, const std::string& Name) {
    return Str(ClassName).Str(Name);
  }
  TFormBytes& EndList() {
    B.push_back(0);
    return *this;
  }
  TFormBytes& Le(uint32_t V, int Bytes) {
    for (int i = 0; i < Bytes; ++i) B.push_back(static_cast<uint8_t>(V >> 8 * i));
    return *this;
  }
  // Integers take the smallest of the three widths, as writers store them.
  TFormBytes& Int(const std::string& Prop, int32_t V) {
    Str(Prop);
    if (V >= -128 && V <= 127) {
      B.push_back(2);
      return Le(static_cast<uint32_t>(V), 1);
    }
    if (V >= -32768 && V <= 32767) {
      B.push_back(3);
      return Le(static_cast<uint32_t>(V), 2);
    }
    B.push_back(4);
    return Le(static_cast<uint32_t>(V), 4);
  }
  TFormBytes& String(const std::string& Prop, const std::string& V) {
    Str(Prop);
    B.push_back(6);
    return Str(V);
  }
  TFormBytes& WString(const std::string& Prop, const std::u16string& V) {
    Str(Prop);
    B.push_back(18);
    Le(static_cast<uint32_t>(V.size()), 4);
    for (char16_t c : V) Le(c, 2);
    return *this;
  }
  // A text as a 32-bit count of units, then the bytes (vaLString: ANSI, vaUTF8String).
  TFormBytes& Counted(const std::string& Prop, TValueType Type, const std::string& Bytes) {
    Str(Prop);
    B.push_back(static_cast<uint8_t>(Type));
    Le(static_cast<uint32_t>(Bytes.size()), 4);
    B.insert(B.end(), Bytes.begin(), Bytes.end());
    return *this;
  }
  TFormBytes& Bool(const std::string& Prop, bool V) {
    Str(Prop);
    B.push_back(V ? 9 : 8);
    return *this;
  }
  TFormBytes& Ident(const std::string& Prop, const std::string& V) {
    Str(Prop);
    B.push_back(7);
    return Str(V);
  }
};

} // namespace formtest
