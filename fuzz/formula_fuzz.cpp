// Formula texts for the gross formula's parser and the mass calculator's formula translator,
// and the same texts as drawing labels for the condensed-formula label reader (with the
// shipped EXPAND.TXT): any text parses or fails with a message, never more.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "chemcalc/dbbrutto.h"
#include "chemcalc/formtrans.h"
#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool ready = [] {
    InitElements();
    InitAtomParams();
    return true;
  }();
  (void)ready;
  FuzzedDataProvider in(Data, Size);
  const uint8_t flags = in.ConsumeIntegral<uint8_t>();
  // Bytes as Latin-1 characters: 0xB7 is the middle dot of mass items.
  std::u16string text;
  for (uint8_t b : in.ConsumeRemainingBytes<uint8_t>()) text += static_cast<char16_t>(b);

  TBruttoFormulaColl f;
  bool ok = f.FillFromStr(text, flags & 1, flags & 2);
  std::u16string written = f.GetAsStr(flags & 4, flags & 8, flags & 16, u",", flags & 32);
  f.CalcMass(static_cast<TMoleculeMassType>((flags >> 6) % 3));
  if (ok) {
    TBruttoFormulaColl again;
    again.FillFromStr(f.GetAsStr(), false, true);
    again.CompareWith(&f);
  }
  CompareFormulaTexts(text, written);

  TFormulaTranslator t(text);
  if (t.FIsOk) t.GetBrFormula(flags & 1);

  // A label on an atom, entered by a bond or standing alone.
  try {
    TFromTextMolecule::Create(text, (flags & 1) == 0, TLabelSide::Unknown, TCallBudget());
  } catch (const EFail&) {
  }
  return 0;
}
