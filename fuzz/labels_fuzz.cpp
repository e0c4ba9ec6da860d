// Drawing labels for the condensed-formula label reader (with the shipped EXPAND.TXT), short
// and from the characters labels are written with, so that a run of a few seconds reads many:
// any label is read or refused, never more. A read group passes the last check against its
// text (the reader applies it), a label read twice gives the same answer, and where the
// grammar (the tests' second reader) reads the label too, one of its readings is that group.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <string_view>

#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labelgrammar_testutil.h"

namespace {

// Longer labels are drawn rarely; the lexer cuts ~18 tokens per character, and every label
// read costs its readings' bonding searches.
constexpr size_t MaxFuzzedLabel = 40;

// What labels are written with: element letters, digits, brackets, prefixes and signs.
constexpr char16_t Alphabet[] = u"CHONSPFClBrIMePhEtBuiPrtnsOAcTsBnSiSeNpDT()[]23456=+-~'\"";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool ready = [] {
    InitElements();
    InitAtomParams();
    return true;
  }();
  (void)ready;
  FuzzedDataProvider in(Data, Size);
  const uint8_t flags = in.ConsumeIntegral<uint8_t>();
  std::u16string label;
  // A label character stays itself (the seeds are labels); two high bits keep a raw byte
  // (non-ASCII symbols name no element); any other byte picks a label character.
  const std::u16string_view alphabet(Alphabet, std::size(Alphabet) - 1);
  for (uint8_t b : in.ConsumeBytes<uint8_t>(MaxFuzzedLabel))
    label += b < 0x80 && alphabet.find(char16_t(b)) != std::u16string_view::npos ? char16_t(b)
             : (b & 0xC0) == 0xC0 ? char16_t(b)
                                  : alphabet[b % alphabet.size()];
  const TLabelSide side = (flags & 2) ? TLabelSide::Right : TLabelSide::Unknown;
  std::unique_ptr<TFromTextMolecule> first, again;
  try {
    first = TFromTextMolecule::Create(label, (flags & 1) == 0, side);
  } catch (const EFail&) {
  }
  try {
    again = TFromTextMolecule::Create(label, (flags & 1) == 0, side);
  } catch (const EFail&) {
  }
  // Counted work decides, and a label past its own steps is remembered as such: the second
  // reading never differs.
  if ((first == nullptr) != (again == nullptr)) __builtin_trap();
  // The grammar, written apart from the search, reads no other group where it reads one.
  if (first && (flags & 1) == 0 && !GrammarReadsTheAnswer(label, side, *first)) __builtin_trap();
  return 0;
}
