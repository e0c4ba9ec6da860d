// Drawing labels for the condensed-formula label reader (with the shipped EXPAND.TXT), short
// and from the characters labels are written with, so that a run of a few seconds reads many:
// any label is read or refused, never more. A read group passes the last check against its
// text (the reader applies it), and a label read twice gives the same answer.
//
// Labels composed from units of known structure (one to three linkers and an end group, as
// chemists write them from their atom or towards it) are also read by the grammar, the tests'
// second reader: where it reads such a label, one of its readings is the reader's group. On
// texts no chemist writes the two readers' conventions part ways, so drawn characters are not
// held to it.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/workbudget_testutil.h"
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

// The units labels are composed from: kind ("end" or "link"), text from the atom, text
// towards it.
constexpr char UnitsTable[] =
#include "molecule/testdata/composed_units.inc"
    ;

struct TUnit {
  std::u16string From, Towards;
};

struct TUnits {
  std::vector<TUnit> Ends, Links;
};

const TUnits& Units() {
  static const TUnits units = [] {
    TUnits u;
    const std::string_view table(UnitsTable);
    for (size_t p = 0; p < table.size();) {
      size_t end = table.find('\n', p);
      if (end == std::string_view::npos) end = table.size();
      const std::string_view row = table.substr(p, end - p);
      p = end + 1;
      const size_t a = row.find('\t'), b = row.find('\t', a + 1);
      if (a == std::string_view::npos || b == std::string_view::npos) continue;
      auto wide = [](std::string_view S) { return std::u16string(S.begin(), S.end()); };
      (row.substr(0, a) == "end" ? u.Ends : u.Links)
          .push_back({wide(row.substr(a + 1, b - a - 1)), wide(row.substr(b + 1))});
    }
    if (u.Ends.empty() || u.Links.empty()) __builtin_trap();
    return u;
  }();
  return units;
}

// One to three linkers and an end group, written from the atom (linkers first) or towards it
// (the end group first, the linkers' own texts in reverse order).
std::u16string ComposedLabel(FuzzedDataProvider& In, bool Towards) {
  const TUnits& u = Units();
  std::vector<const TUnit*> links(In.ConsumeIntegralInRange<size_t>(1, 3));
  for (const TUnit*& l : links) l = &u.Links[In.ConsumeIntegralInRange<size_t>(0, u.Links.size() - 1)];
  const TUnit& end = u.Ends[In.ConsumeIntegralInRange<size_t>(0, u.Ends.size() - 1)];
  std::u16string label;
  if (Towards) {
    label = end.Towards;
    for (auto l = links.rbegin(); l != links.rend(); ++l) label += (*l)->Towards;
  } else {
    for (const TUnit* l : links) label += l->From;
    label += end.From;
  }
  return label;
}

std::u16string DrawnLabel(FuzzedDataProvider& In) {
  std::u16string label;
  // A label character stays itself (the seeds are labels); two high bits keep a raw byte
  // (non-ASCII symbols name no element); any other byte picks a label character.
  const std::u16string_view alphabet(Alphabet, std::size(Alphabet) - 1);
  for (uint8_t b : In.ConsumeBytes<uint8_t>(MaxFuzzedLabel))
    label += b < 0x80 && alphabet.find(char16_t(b)) != std::u16string_view::npos ? char16_t(b)
             : (b & 0xC0) == 0xC0 ? char16_t(b)
                                  : alphabet[b % alphabet.size()];
  return label;
}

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
  const bool composed = (flags & 4) != 0;
  const std::u16string label = composed ? ComposedLabel(in, (flags & 8) != 0) : DrawnLabel(in);
  const bool group = composed || (flags & 1) == 0;
  const TLabelSide side = (flags & 2) ? TLabelSide::Right : TLabelSide::Unknown;
  std::unique_ptr<TFromTextMolecule> first, again;
  try {
    first = TFromTextMolecule::Create(label, group, side, TCallBudget());
  } catch (const EFail&) {
  }
  try {
    again = TFromTextMolecule::Create(label, group, side, TCallBudget());
  } catch (const EFail&) {
  }
  // Counted work decides, and a label past its own steps is remembered as such: the second
  // reading never differs.
  if ((first == nullptr) != (again == nullptr)) __builtin_trap();
  // The grammar, written apart from the search, reads no other group where it reads one.
  if (first && composed && !GrammarReadsTheAnswer(label, side, *first)) __builtin_trap();
  return 0;
}
