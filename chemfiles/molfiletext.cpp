/*
 * Converts molecules to molfile text and back, with one structure check serving both directions.
 * Reading puts the text into a memory stream, parses it, passes the result through FixReadMolecule
 * and an optional layout, and ends in CheckStructureEx. Writing goes the other way on a copy:
 * check first, then RefreshSDF, then Write into a memory stream whose bytes are returned. Failure
 * shows as an empty result or false, and the messages go into one text per thread, which a later
 * failure overwrites unless the caller has taken it.
 */
#include "chemfiles/molfiletext.h"

#include <vector>

#include "chemfiles/ctabwrite.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/textfile.h"
#include "core/bufstreams.h"
#include "core/memstreams.h"
#include "core/zyxstr.h"
#include "molecule/atomlist.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/molhooks.h"
#include "molecule/moleculs.h"
#include "molecule/threadobjects.h"
#include "platform/codepage.h"
#include "platform/resources.h"
#include "resources/molfiletext_ids.h"

namespace {

// One per thread: conversions in several threads keep their own messages. Kept in the
// thread's store: a thread-local string would hold the library loaded until the thread ends.
class TMol2StrLastError : public TBaseObject {
  TBX_CLASS_NAME(TMol2StrLastError)
public:
  std::u16string Text;
};

std::u16string& LastErrorText() {
  return ThreadParamObject<TMol2StrLastError>(u"molfiletext.LastError").Text;
}

constexpr int32_t kFileBufferSize = 32768;
constexpr char kEndOfFileMark = 26;
// The structure check kekulizes with hydrogens, at most this many per aromatic system.
constexpr int32_t kCheckMaxNHToAdd = 3;
constexpr uint32_t kKekulizeBySystem = 0x01;

// The result is false whatever the message, so a check can store its reason and leave in one
// statement, return Fail(...).
bool Fail(uint32_t MessageId) {
  LastErrorText() = plat::LoadResString(MessageId);
  return false;
}

// Looks at the first character only and minds its case: "R", "R1" and "XE" match, an empty name
// does not.
bool NameStartsRX(const TAtom& A) {
  return !A.Name.empty() && (A.Name[0] == u'R' || A.Name[0] == u'X');
}

// The comparison is exact, so the caller trims first: a stored name "C " matches only as "C", and
// two-letter symbols have to be in upper case.
bool IsListedNonMetal(std::u16string_view Name) {
  static const char16_t* const kListed[] = {u"C",  u"N",  u"O",  u"H",  u"T",  u"D",  u"S",
                                            u"SI", u"P",  u"SE", u"TE", u"B",  u"F",  u"CL",
                                            u"BR", u"I",  u"SN", u"PB", u"GE", u"SB", u"HE",
                                            u"NE", u"AR", u"KR", u"XE", u"AS"};
  for (const char16_t* s : kListed)
    if (Name == s) return true;
  return false;
}

bool IsCoordinatingOrder(int32_t Code) {
  int32_t o = Code > 0 ? BondOrderCode(Code) : 0;
  return o == bcRingSpecial || o == bcSpecial;
}

// Whether an alias text is known for atom N of Mol.
bool IsKnownAlias(TSDFMolecule& Mol, int32_t N, const std::u16string& Text, bool QueryAsAliases,
                  bool TryExpandLabels) {
  const TAtom* a = Mol.AtomPtr(N - 1);
  // An abbreviation whose atoms the file gave (a superatom group) stands for them.
  if (AtomHasSubMol(a)) return true;
  const std::u16string name = AsciiUpperCase(TrimStr(a->Name));
  // Text comes from HasUnknownAliases already trimmed and in upper case, which is why the atom's
  // name is brought to the same form before comparing.
  if (Text == name || Text == u"X" || Text == u"R" || Text == u"*" || Text == u"$") return true;
  // Exactly one digit is allowed: "R1" passes here, while "R12" has three characters and goes on
  // to the tests below.
  if (Text.size() == 2 && Text[0] == u'R' && Text[1] >= u'0' && Text[1] <= u'9') return true;
  // Accepts the atom's symbol with its own hydrogen count on either side. Name "C" with nH 3 gives
  // h = "H3", so "CH3" and "H3C" are known and "CH2" is not; with nH 1 no digit is added, as in
  // "OH".
  if (a->nH > 0) {
    std::u16string h = u"H";
    if (a->nH > 1)
      for (char c : std::to_string(a->nH)) h += static_cast<char16_t>(c);
    if (Text == name + h || Text == h + name) return true;
  }
  // With QueryAsAliases set, query texts and atom lists get no pass here and have to satisfy one
  // of the remaining tests.
  if (!QueryAsAliases && (IsGenericQueryAtomText(Text) || IsAtomListText(Text))) return true;
  if (MarkushMassSubNameHook && MarkushMassSubNameHook(Text)) return true;
  // Expansion is the last resort and runs only on request; a label counts as known when it yields
  // a molecule.
  if (!TryExpandLabels) return false;
  TOffFileBudget labels;
  return Mol.GetAtomLabelMol(N, labels) != nullptr;
}

// The text written so far into a memory stream.
std::string StreamText(TMemStream& S) {
  std::string all(static_cast<size_t>(S.GetSize()), '\0');
  // Writing left the position at the end, so it goes back to the start before the whole content is
  // read.
  S.Seek(0);
  if (!all.empty()) S.Read(all.data(), static_cast<int32_t>(all.size()));
  return all;
}

} // namespace

void TakeMol2StrError(std::u16string& S) {
  std::u16string& last = LastErrorText();
  S = std::move(last);
  // A moved-from string may hold anything, so it is cleared explicitly; a second take then gives
  // an empty text.
  last.clear();
}

void SetMol2StrError(std::u16string_view S) { LastErrorText() = S; }

uint8_t MolfileWriteOptions(uint32_t Flags) {
  uint8_t o = (Flags & m2sAlwaysV2000) ? 0 : sChooseFormatAutomatically;
  if (Flags & m2sNoValenceCheck) o |= sdfmwo_DoNotChangeH;
  if (Flags & m2sNoEnhStereo) o |= sDoNotWriteEnhStereo;
  return o;
}

// ---- Writing ----

std::optional<std::string> WriteMolfileText(TSDFMolecule* Mol, uint32_t Flags) {
  // Flags of 0 skip the check altogether, while any set bit, even one that only permits something,
  // turns it on. It runs before RefreshSDF because it can rewrite bonds, hydrogen counts and
  // charges, and the record has to be built from the result.
  if (!Mol || (Flags != 0 && !CheckStructureEx(Mol, Flags))) return std::nullopt;
  const uint8_t options = MolfileWriteOptions(Flags);
  if (!Mol->RefreshSDF(options)) {
    // The writer's own reason where it gave one (a bracket that cannot be drawn out, a value
    // beyond V2000, ...); else a V2000 table beyond its limits, or a V3000 table without its
    // writer.
    if (!Mol->WriteError.empty()) {
      LastErrorText() = Mol->WriteError;
      return std::nullopt;
    }
    const bool v3000 = (options & sChooseFormatAutomatically) && NeedsV3000(*Mol);
    Fail(v3000 ? IDS_M2S_INVALID_MOLFILE : IDS_M2S_TOO_MANY_ATOMS);
    return std::nullopt;
  }
  TMemStream s;
  TTextFile t;
  if (!AssignTextStream(t, &s)) return std::nullopt;
  t.Rewrite();
  Mol->Write(t, true, options);
  // The file is closed before StreamText takes the stream's size, so nothing is still being
  // written to it then.
  t.Close();
  return StreamText(s);
}

std::optional<std::string> MolToMolfileText(TMolecule* Mol, uint32_t Flags) {
  if (!Mol) return std::nullopt;
  std::unique_ptr<TSDFMolecule> copy;
  try {
    // The dynamic type decides how to copy: a TSDFMolecule is duplicated as such, and any other
    // molecule is first turned into one.
    if (auto* sdf = dynamic_cast<TSDFMolecule*>(Mol)) copy = TSDFMolecule::Duplicate(sdf);
    else copy = TSDFMolecule::MakeCopy(Mol);
  } catch (const EFail&) {
    return std::nullopt;
  }
  return WriteMolfileText(copy.get(), Flags);
}

bool MolToMolfileAnsiString(TMolecule* Mol, uint32_t Flags, bool RaiseOnError, std::string& S) {
  std::optional<std::string> text = MolToMolfileText(Mol, Flags);
  S = text ? std::move(*text) : std::string();
  // An empty text counts as failure. S has already been overwritten at this point, so it is empty
  // when the exception is thrown.
  if (S.empty() && RaiseOnError) {
    std::u16string msg;
    // Taking the message also clears the thread's text, so afterwards only the exception carries
    // it.
    TakeMol2StrError(msg);
    throw EMol2StrException(msg);
  }
  return !S.empty();
}

bool MolToMolfileString(TMolecule* Mol, uint32_t Flags, bool RaiseOnError, std::u16string& S) {
  std::string text;
  // With RaiseOnError an exception leaves from here, before S is assigned, so the caller's S keeps
  // its earlier content; without it S becomes empty on failure.
  bool ok = MolToMolfileAnsiString(Mol, Flags, RaiseOnError, text);
  S = plat::AnsiToWide(text);
  return ok;
}

// ---- Reading ----

std::unique_ptr<TSDFMolecule> MolfileTextToMol(std::string_view Text, uint32_t Flags) {
  if (Text.empty()) {
    Fail(IDS_M2S_EMPTY_TEXT);
    return nullptr;
  }
  TMemStream s;
  // The length is passed as int32_t, so Text has to be shorter than 2 GiB.
  s.Write(Text.data(), static_cast<int32_t>(Text.size()));
  s.Write(&kEndOfFileMark, 1);
  s.Seek(0);
  std::unique_ptr<TSDFMolecule> mol;
  {
    // The stream is declared outside this block and so outlives the text file that reads from it.
    TTextFile t;
    if (AssignTextStream(t, &s)) {
      t.Reset();
      try {
        // When Read throws EFail, mol stays null and the file is still closed; the null then
        // travels down to CheckStructure, which turns it into the invalid-molfile message.
        mol = TSDFMolecule::Read(t, false);
      } catch (const EFail&) {
      }
      t.Close();
    }
  }
  // Expansion and the removal of empty atoms come before the check, so the atom limit and the
  // valence test see the atoms that the caller will get.
  FixReadMolecule(mol.get(), Flags);
  if (mol && (Flags & m2sLayoutWithoutCoords) && mol->HasNoCoord() && LayoutMoleculeWithoutCoordsHook)
    LayoutMoleculeWithoutCoordsHook(mol.get());
  if (!CheckStructureEx(mol.get(), Flags)) return nullptr;
  return mol;
}

std::unique_ptr<TSDFMolecule> MolfileStringToMol(std::u16string_view Text, uint32_t Flags) {
  return MolfileTextToMol(plat::WideToAnsi(Text), Flags);
}

std::unique_ptr<TSDFMolecule> MolfileToMol(std::u16string_view NameOrText, bool IsFile,
                                           uint32_t Flags) {
  if (!IsFile) return MolfileStringToMol(NameOrText, Flags);
  if (NameOrText.empty()) {
    Fail(IDS_M2S_EMPTY_FILE_NAME);
    return nullptr;
  }
  const std::u16string name(NameOrText);
  std::string text;
  {
    // This block ends the file stream's life before the parsing starts; only the bytes in text go
    // on.
    TBufStream f(name, static_cast<uint32_t>(TTextStreamMode::tsmRead), kFileBufferSize);
    // A name with a NUL inside is refused even if the stream opened, since system file calls end a
    // name at the first NUL.
    if (!f.Valid() || name.find(u'\0') != std::u16string::npos) {
      LastErrorText() = plat::LoadResString(IDS_M2S_CANNOT_OPEN) + name;
      return nullptr;
    }
    if (!IsTextStream(f)) {
      LastErrorText() =
          ReplaceFirstOccurrences(plat::LoadResString(IDS_M2S_NOT_TEXTUAL), {{u"%f", name}});
      return nullptr;
    }
    text.resize(static_cast<size_t>(f.GetSize()));
    // The text test may have moved the position, so reading starts from an explicit seek.
    f.Seek(0);
    if (!text.empty()) f.Read(text.data(), static_cast<int32_t>(text.size()));
    // Tests the stream a second time, because an error during Read shows only now.
    if (!f.Valid()) {
      LastErrorText() = plat::LoadResString(IDS_M2S_CANNOT_OPEN) + name;
      return nullptr;
    }
  }
  return MolfileTextToMol(text, Flags);
}

void FixReadMolecule(TMolecule* Mol, uint32_t Flags) {
  if (!Mol) return;
  bool changed = false;
  if (!(Flags & m2sNoExpand) && ExpandAbbreviationsHook) changed = ExpandAbbreviationsHook(Mol);
  // RemoveEmptyAtoms stands left of the ||, so it runs even when the expansion has already set
  // changed.
  if (!(Flags & m2sKeepEmptyAtoms) && Mol->HasEmptyAtoms())
    changed = Mol->RemoveEmptyAtoms(false) || changed;
  if (changed)
    if (auto* sdf = dynamic_cast<TSDFMolecule*>(Mol)) sdf->RefreshSDF(MolfileWriteOptions(Flags));
}

// ---- The structure check ----

bool CheckStructure(TMolecule* Mol, uint32_t Flags) {
  // The tests run in a fixed order and the first failure returns, so a structure with several
  // defects reports only the earliest one.
  if (!Mol) return Fail(IDS_M2S_INVALID_MOLFILE);
  const int32_t n = Mol->AtomsCount();
  if (n == 0 && !(Flags & m2sAllowNoAtoms)) return Fail(IDS_M2S_NO_ATOMS);
  if (Mol->HasQueryOptions() && !(Flags & m2sAllowQuery)) return Fail(IDS_M2S_QUERY_OPTIONS);
  if (!(Flags & m2sNoAtomLimitNoAroma)) {
    if (n > MaxStructureAtoms()) return Fail(IDS_M2S_TOO_MANY_ATOMS);
    int32_t addedH = 0, withoutDouble = 0;
    // One atom left without a double bond is tolerated, two or more are not.
    if (KekulizeHook && (!KekulizeHook(Mol, true, addedH, withoutDouble, kCheckMaxNHToAdd,
                                       kKekulizeBySystem) ||
                         withoutDouble > 1))
      return Fail(IDS_M2S_AROMATIC_BONDS);
  }
  if (Flags & m2sOneComponent) {
    // Info.Cohs is read below, so the components are detected first if that has not been done yet.
    if (!Mol->Researched()) Mol->DetectCoherences(true);
    if (Mol->Info.Cohs > 1) return Fail(IDS_M2S_SEVERAL_COMPONENTS);
  }
  // A multiple group folded onto its unit hides bonds of the atoms it hangs on: valences
  // and hydrogens are those of the molecule with its copies drawn out, whose first atoms are
  // this molecule's.
  TMultipleGroupsDrawn drawn(*Mol);
  TMolecule& valences = drawn.Molecule();
  for (int32_t i = 1; i <= n; ++i) {
    TAtom* a = Mol->AtomPtr(i - 1);
    // Skips every per-atom test in this loop, but the element symbol loop further down still looks
    // at these atoms.
    if ((Flags & m2sSkipRXAtoms) && NameStartsRX(*a)) continue;
    if ((Flags & m2sNoLongNames) && !(Flags & m2sNoLabelChecks) && !a->LongName.empty() &&
        !IsWildcardAtom(a))
      return Fail(IDS_M2S_UNKNOWN_SYMBOLS);
    // Atoms with a radical type are not recalculated and keep their hydrogens and charge.
    if (!(Flags & m2sNoValenceCheck) && a->RadicalType == 0) {
      TAtom* v = valences.AtomPtr(i - 1);
      if (!CalcAtomParamsFixedCharge(v, &valences)) return Fail(IDS_M2S_VALENCE_STATE);
      // Copies the result back to the folded atom. A carbon bonded to one carbon and to a chlorine
      // counted three times would get 2 hydrogens from the folded bonds, but gets 0 from the four
      // bonds drawn out.
      a->nH = v->nH;
      a->Charge = v->Charge;
    }
    if ((Flags & m2sListedMetalsOnly) && !IsListedNonMetal(TrimStr(a->Name)))
      return Fail(IDS_M2S_METALS);
    // A bond is listed at both of its atoms; e.N > i tests it from the lower-numbered one only.
    if (Flags & m2sNoCoordinating)
      for (const TNeighbour& e : a->NB)
        if (e.N > i && IsCoordinatingOrder(e.Conn)) return Fail(IDS_M2S_COORDINATING_BONDS);
  }
  if (Flags & m2sNoUnknownElements)
    for (int32_t i = 1; i <= n; ++i)
      if (!IsKnownElementSymbol(Mol->AtomPtr(i - 1)->Name, false)) return Fail(IDS_M2S_UNKNOWN_ATOMS);

  struct TFeature {
    uint32_t Bit;
    bool (*Test)(TMolecule&);
    uint32_t Message;
  };
  // Row order decides which message wins when several forbidden features are present. A new bit of
  // this kind needs just a row with its test and message.
  static const TFeature kFeatures[] = {
      {m2sNoPolymers, [](TMolecule& M) { return M.HasMonomers(); }, IDS_M2S_POLYMERS},
      {m2sNoUserValences, [](TMolecule& M) { return M.HasUserValence(); }, IDS_M2S_USER_VALENCES},
      {m2sNoUserIsotopes, [](TMolecule& M) { return M.HasUserIsotopes(); }, IDS_M2S_USER_ISOTOPES},
      {m2sNoMarkush, [](TMolecule& M) { return M.HasMarkushBonds(); }, IDS_M2S_MARKUSH_BONDS},
      {m2sNoRadicals, [](TMolecule& M) { return M.HasRadCharge(); }, IDS_M2S_RADICALS},
      {m2sNoDelocCharges, [](TMolecule& M) { return M.HasDistribCharge(); }, IDS_M2S_DELOC_CHARGES},
      {m2sNoDelocalisation, [](TMolecule& M) { return M.HasDelocalization(); },
       IDS_M2S_DELOCALISATION},
      {m2sNoQuadruple, [](TMolecule& M) { return M.HasQuadroBond(); }, IDS_M2S_QUADRUPLE_BONDS},
      {m2sNoSpecialCoord, [](TMolecule& M) { return M.HasSpecialCoordBond8(); },
       IDS_M2S_SPECIAL_COORD_BONDS},
      {m2sNoSpecialStereo, [](TMolecule& M) { return M.HasSpecialStereoBond8(); },
       IDS_M2S_SPECIAL_STEREO_BONDS},
      {m2sNoAromatic, [](TMolecule& M) { return M.HasSpecialAromaBond8(); },
       IDS_M2S_SPECIAL_AROMATIC_BONDS},
  };
  for (const TFeature& f : kFeatures)
    if ((Flags & f.Bit) && f.Test(*Mol)) return Fail(f.Message);
  return true;
}

bool CheckStructureEx(TMolecule* Mol, uint32_t Flags) {
  if (!CheckStructure(Mol, Flags)) return false;
  if (Flags & m2sNoLabelChecks) return true;
  // Query texts are treated as aliases here and labels are not expanded, so a label known only
  // through expansion is rejected. A plain TMolecule passes without this test.
  if (auto* sdf = dynamic_cast<TSDFMolecule*>(Mol); sdf && sdf->HasUnknownAliases(true, false))
    return Fail(IDS_M2S_UNKNOWN_SYMBOLS);
  return true;
}

// ---- Unknown aliases ----

bool TSDFMolecule::HasUnknownAliases(bool QueryAsAliases, bool TryExpandLabels) {
  TCTab* t = CTab();
  if (!t) return false;
  // The extended format is checked through each atom's LongName, the other one through the alias
  // entries of the properties block.
  if (t->ExtendedMolfile()) {
    for (int32_t i = 1; i <= AtomsCount(); ++i) {
      const TAtom* a = AtomOf(i);
      if (a->LongName.empty()) continue;
      if (!IsKnownAlias(*this, i, AsciiUpperCase(TrimStr(a->LongName)), QueryAsAliases,
                        TryExpandLabels))
        return true;
    }
    return false;
  }
  TPropertiesBlock* props = t->PropertiesBlock();
  if (!props) return false;
  for (TMolProperty* p : *props) {
    if (p->Name != AliasKey) continue;
    int32_t atom = 0;
    std::u16string alias;
    p->GetAlias(atom, alias);
    // The atom number comes from the file's text and may be out of range; such entries are passed
    // over, since IsKnownAlias uses it as an index.
    if (atom < 1 || atom > AtomsCount()) continue;
    if (!IsKnownAlias(*this, atom, AsciiUpperCase(TrimStr(alias)), QueryAsAliases, TryExpandLabels))
      return true;
  }
  return false;
}
