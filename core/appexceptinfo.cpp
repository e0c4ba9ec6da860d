/*
 * Captures an exception as wide-character text and converts that description to and from a flat
 * record of ANSI texts. The constructor gathers class name, message and a bounded formatted text;
 * CreateCRExceptionInfo copies them into a record that then owns its heap buffers, and ConvertFrom
 * builds a new description from such a record without taking the buffers over. A filled record has
 * to go through DisposeCRExceptionInfo, which the holder's destructor does for its own.
 */
#include "core/appexceptinfo.h"

#include <cstring>
#include <utility>

#include "platform/codepage.h"
#include "platform/excdisplay.h"
#include "platform/exception.h"
#include "platform/stacktrace.h"

namespace {

bool IsIdentifier(std::u16string_view S) {
  if (S.empty()) return false;
  for (size_t i = 0; i < S.size(); ++i) {
    char16_t c = S[i];
    bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    // A digit passes only after the first position, so "E2" is accepted while "2E" and "ns::E" are
    // refused.
    if (!letter && (i == 0 || c < u'0' || c > u'9')) return false;
  }
  return true;
}

// A new NUL-terminated ANSI copy and its length in bytes.
std::pair<char*, uint32_t> NewAnsiCopy(const std::u16string& S) {
  std::string a = plat::WideToAnsi(S);
  // The returned length leaves out the terminator, so an empty text still gets a one-byte buffer.
  char* p = new char[a.size() + 1];
  std::memcpy(p, a.c_str(), a.size() + 1);
  return {p, static_cast<uint32_t>(a.size())};
}

std::u16string GetText(const char* Text, uint32_t Len) {
  return Text ? plat::AnsiToWide(std::string_view(Text, Len)) : std::u16string();
}

} // namespace

std::u16string SafeClassName(const std::exception* E) {
  if (!E) return {};
  std::u16string name = ExceptionClassName(*E);
  return IsIdentifier(name) ? name : std::u16string();
}

TCRExceptionInfo::TCRExceptionInfo(const std::exception* AE, const void* AExAddr)
    : fExeptionClass(SafeClassName(AE)),
      fExceptionMsg(AE ? ExceptionMessage(*AE) : std::u16string()), fExceptionAddr(AExAddr),
      fFormattedMsg(DefaultErrorBoxText(AE, AExAddr).substr(0, MaxFormattedMsg)),
      fInConsole(plat::ProcessIsConsole()) {}

std::unique_ptr<TCRExceptionInfo> TCRExceptionInfo::ConvertFrom(const TCRExceptionInfoRecA& AInfo) {
  std::unique_ptr<TCRExceptionInfo> info(new TCRExceptionInfo());
  if (IsEmptyRec(AInfo)) return info;
  info->fExeptionClass = GetText(AInfo.eiExClass, AInfo.eiExClassLen);
  info->fExceptionMsg = GetText(AInfo.eiExMsg, AInfo.eiExMsgLen);
  info->fExceptionAddr = AInfo.eiExAddress;
  info->fFormattedMsg = GetText(AInfo.eiFormattedMsg, AInfo.eiFormattedMsgLen);
  info->fStack = GetText(AInfo.eiStack, AInfo.eiStackLen);
  info->fInConsole = AInfo.eiInConsole != 0;
  return info;
}

void TCRExceptionInfo::CreateCRExceptionInfo(TCRExceptionInfoRecA& AInfo) const {
  // Zeroing comes first because the failure path deletes whatever pointers the record holds, and
  // delete[] on null does nothing. A record that still owns texts must therefore be disposed
  // before it is filled again.
  std::memset(&AInfo, 0, sizeof AInfo);
  AInfo.eiCB = sizeof AInfo;
  try {
    auto cls = NewAnsiCopy(fExeptionClass);
    AInfo.eiExClass = cls.first;
    AInfo.eiExClassLen = cls.second;
    auto msg = NewAnsiCopy(fExceptionMsg);
    AInfo.eiExMsg = msg.first;
    AInfo.eiExMsgLen = msg.second;
    AInfo.eiExAddress = fExceptionAddr;
    auto fmt = NewAnsiCopy(fFormattedMsg);
    AInfo.eiFormattedMsg = fmt.first;
    AInfo.eiFormattedMsgLen = fmt.second;
    auto stack = NewAnsiCopy(fStack);
    AInfo.eiStack = stack.first;
    AInfo.eiStackLen = stack.second;
    AInfo.eiInConsole = fInConsole ? -1 : 0;
  } catch (...) {
    DisposeCRExceptionInfo(AInfo);
    throw;
  }
}

void TCRExceptionInfo::DisposeCRExceptionInfo(TCRExceptionInfoRecA& AInfo) {
  delete[] AInfo.eiExClass;
  delete[] AInfo.eiExMsg;
  delete[] AInfo.eiFormattedMsg;
  delete[] AInfo.eiStack;
  // Null pointers make a second disposal harmless, and a zero eiCB makes the record count as
  // empty.
  std::memset(&AInfo, 0, sizeof AInfo);
}

bool TCRExceptionInfo::IsEmptyRec(const TCRExceptionInfoRecA& AInfo) {
  return AInfo.eiCB < sizeof AInfo;
}

TCRExceptionInfoRecHolder::TCRExceptionInfoRecHolder(const TCRExceptionInfo* AInfo) {
  std::memset(&FRec, 0, sizeof FRec);
  // If this throws, the holder's destructor does not run; the fill has by then freed its own
  // partial texts.
  if (AInfo) AInfo->CreateCRExceptionInfo(FRec);
}
