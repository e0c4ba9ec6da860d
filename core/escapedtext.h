// The escaped 8-bit text form: Unicode text as bytes of the system code page, with &HHHH;
// for every UTF-16 unit the code page cannot hold, and &HH; in decoded text for every byte
// the code page cannot decode, so that both directions lose nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class TBaseStream;

// Collects 8-bit output.
class IStringBuilder {
public:
  virtual ~IStringBuilder() = default;
  virtual void Append(const char* P, size_t Len) = 0;
  virtual void Current(std::string& S) = 0;
};
using IStringBuilderRef = std::shared_ptr<IStringBuilder>;

class TLongStringBuilderA : public IStringBuilder {
public:
  explicit TLongStringBuilderA(size_t AMaxLen = 256);
  void Append(const char* P, size_t Len) override;
  void Current(std::string& S) override { S.assign(CurStr, 0, CurLen); }
  size_t MaxLen;
  std::string CurStr;
  size_t CurLen = 0;
};

// Discards what it is given.
class TZerroStringBuilderA : public IStringBuilder {
public:
  void Append(const char*, size_t) override {}
  void Current(std::string& S) override { S.clear(); }
};

inline constexpr uint32_t UnlimitedLeft = 0xFFFFFFFF;

// Encoder output split in two: a left part of at most a given length and the rest.
class TCodeStringData {
public:
  TCodeStringData(uint32_t AMaxLeftLen, bool APRight, bool APLeft);
  // A piece of code-page bytes; a divisible one may be cut between its characters.
  void AppendPiece(std::string_view Piece, bool Divisible);
  std::string Left() const;
  std::string Right() const;
  bool LeftComplete() const { return !fToRight; }

private:
  IStringBuilderRef fLeft;
  IStringBuilderRef fRight;
  uint32_t fMaxLeft;
  bool fToRight = false;
};

// Encodes into Data (left part limited by Data's length).
void EncodeEscapedAnsiTo(std::u16string_view Text, TCodeStringData& Data);
std::string EncodeEscapedAnsi(std::u16string_view Text);
std::u16string DecodeEscapedAnsi(std::string_view Data);

// The first at most 65535 encoded bytes, in the WriteStringA form; true when all fitted.
bool WriteEscapedString(TBaseStream& Stream, std::u16string_view Text);
// The encoded bytes beyond those, in the WriteLongStringA form.
void WriteEscapedLongString(TBaseStream& Stream, std::u16string_view Text);
std::u16string ReadEscapedString(TBaseStream& Stream);
std::u16string ReadEscapedLongString(TBaseStream& Stream, std::u16string_view First);
