/*
 * Keeps a UTF-16 message and its UTF-8 copy in step.
 */
#include "platform/exception.h"

#include <typeinfo>

#include "platform/unicode.h"

// FWhat is converted from FMessage because Msg has been moved from by then; this relies on
// FMessage being declared before FWhat.
Exception::Exception(std::u16string Msg)
    : FMessage(std::move(Msg)), FWhat(plat::Utf16ToUtf8(FMessage)) {}

void Exception::SetMessage(std::u16string Msg) {
  FWhat = plat::Utf16ToUtf8(Msg);
  FMessage = std::move(Msg);
}

std::u16string ExceptionMessage(const std::exception& E) {
  if (auto* e = dynamic_cast<const Exception*>(&E)) return e->Message();
  return plat::Utf8ToUtf16(E.what());
}

std::u16string ExceptionClassName(const std::exception& E) {
  if (auto* e = dynamic_cast<const Exception*>(&E)) return e->ClassName();
  return plat::Utf8ToUtf16(typeid(E).name());
}
