// Query molecules: atoms that stand for element sets ("A", "Q", lists), bonds that stand for
// bond kinds (negative codes), atoms that demand hydrogens (mark 5) or must not be fused
// aromatic atoms. TQueryMolecule answers the atom and bond tests of the equality and
// substructure searches through the molecule's virtual slots.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/dynarrays.h"
#include "core/strcoll.h"
#include "molecule/moleculs.h"

class TOldEdMolecule;
class TSDFMolecule;

// Query atom kinds (stored in files).
enum : int32_t {
  qa_Any = 1,     // "A": any atom but hydrogen
  qa_Hetero = 2,  // "Q": none of C, H, D, T
  qa_List = 4,    // "L": one of the list
  qa_NotList = 5, // "NL": none of the list
  qa_AnyH = 6,    // "AH": anything
};

// The mark holding an atom's required hydrogen count (-1 none, 0 no hydrogen, n at least n)
// and the one holding its number in the molecule the query was made from.
inline constexpr int32_t ReqNhMark = 5;
inline constexpr int32_t SourceAtomMark = 6;

class TQueryAtom : public TBaseObject {
  TBX_CLASS_NAME(TQueryAtom)
public:
  // Kinds 4 and 5 get a list of the non-empty entries of aList (nil: none), each once.
  TQueryAtom(int32_t aNAtom, int32_t aType, TStringColl* aList);
  // The kind from the name of atom aNAtom of QMol; for lists the old editor molecule's list
  // of the atom numbered by mark 6. EFail for any other name.
  static std::unique_ptr<TQueryAtom> Create(int32_t aNAtom, const TOldEdMolecule* EdMol,
                                            const TMolecule* QMol);
  static std::unique_ptr<TQueryAtom> Copy(const TQueryAtom& Atom);
  // Same kind, both with or both without a list, every entry of this list in P's.
  bool IsEqual(const TQueryAtom* P) const;
  // Whether an atom named Name (two characters, upper case) matches; kind 1 never matches
  // "H " here.
  bool CheckName(std::u16string_view Name) const { return CheckNameExt(Name, false); }
  // The same with kind 1 matching "H " when HAllowed.
  bool CheckNameExt(std::u16string_view Name, bool HAllowed) const;
  // "[C,N]"; empty without a list. The nice form writes "Br", "Cl".
  std::u16string GetAsList() const { return GetAsListExt(false); }
  std::u16string GetAsNiceList() const { return GetAsListExt(true); }
  std::u16string GetAsListExt(bool Do2ndSmall) const;
  // "5,L,[C,N]", "2,Q"; empty for an unknown kind.
  std::u16string GetForCpss() const;
  // Reads the text form; EFail for a bad number, an unknown kind or a list kind without
  // symbols.
  static std::unique_ptr<TQueryAtom> InitFromCpss(std::u16string_view S);
  // Byte has-list, int16 NAtom, int16 kind, the sorted string collection when present.
  static std::unique_ptr<TQueryAtom> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;
  // The symbol of a kind ("A", "Q", "L", "NL", "AH"); empty for others.
  static std::u16string KindSymbol(int32_t Kind);

  int32_t NAtom = 0;
  int32_t qa_Type = 0;
  std::unique_ptr<TStringColl> List; // kinds 4 and 5 only

private:
  TQueryAtom() = default;
};

// At most one query per atom, sorted by atom number.
class TQueryAtoms : public TCollOf<TQueryAtom, TSortedColl> {
  TBX_COLL_CLASS(TQueryAtoms)
public:
  explicit TQueryAtoms(int32_t aLimit = 5, int32_t aDelta = 5) : TCollOf(aLimit, aDelta) {}
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  // A deep copy; an item whose copy fails is left out.
  static std::unique_ptr<TQueryAtoms> Copy(TQueryAtoms& Atoms);
  TQueryAtom* SearchAtom(int32_t N) const;
};

class TQueryMolecule : public TMolecule {
  TBX_COLL_CLASS(TQueryMolecule)
public:
  TQueryMolecule();

  // A query from an old editor molecule: mark 6 the atom number, mark 5 0 for "H0" number
  // strings, query atoms from the atom names and the editor's lists.
  static std::unique_ptr<TQueryMolecule> Create(const TOldEdMolecule* EdMol, bool DoProcessH);
  // A copy of query M (nil: an empty query).
  static std::unique_ptr<TQueryMolecule> Copy(const TQueryMolecule* M);
  // A plain molecule as a query without queries (mark 5 -1 everywhere). EFail for nil.
  static std::unique_ptr<TQueryMolecule> MakeCopyExt(const TMolecule* M, bool DoH,
                                                     bool DoStereo);
  static std::unique_ptr<TQueryMolecule> MakeCopy(const TMolecule* M) {
    return MakeCopyExt(M, true, true);
  }
  // The sub-query of the atoms n of M with Use[n] = L, with their queries, requirements and
  // no-fused-aromatic marks. EFail for nil M or no atom taken.
  static std::unique_ptr<TQueryMolecule> ExtractEx(TQueryMolecule* M,
                                                   const TDynInt32Array& Use, int32_t L);
  // The same with the old fixed array; EFail also for a molecule with more atoms than it
  // has entries for.
  static std::unique_ptr<TQueryMolecule> Extract(TQueryMolecule* M, const IntVector& Use,
                                                 int32_t L);

  TQueryAtom* IsQueryAtom(int32_t Num) const { return QAtoms ? QAtoms->SearchAtom(Num) : nullptr; }
  int32_t QueryNh(int32_t Num) const { return GetAtomMark(Num, ReqNhMark); }
  // Replaces the atom's query (the old one is freed even when this fails); lists are the
  // ","-separated known element symbols of ListStr. True when a query was added.
  bool AddQueryAtom(int32_t NAtom, int32_t qa_Type, std::u16string_view ListStr);
  // From a label: "A", "AH", "Q", "[C,N]", "NOT[C,N]", with ";H0" for no hydrogen.
  bool SetQueryStr(int32_t NAtom, std::u16string_view QStr) override;
  void SearchStereo();
  void SearchH0();
  bool IsQuery() const;
  bool HasReqNh() const override;
  void SetReqNhMarks(TMolecule* M) const;
  void SetNoFusedAroma(int32_t N, bool Value);
  bool NoFusedAroma(int32_t N) const {
    return N >= 0 && size_t(N) < FNoFusedAroma.size() && FNoFusedAroma[N];
  }
  bool HasNoFusedAromaAtom() const { return !FNoFusedAroma.empty(); }
  // Whether atom N can take another bond (query atoms and atoms with an "H " neighbour
  // always can); unknown elements cannot.
  bool HasFreeValence(int32_t N, bool WithQueryH) const;
  // Explicit hydrogens become hydrogen requirements (mark 5) and implicit hydrogens, once
  // per molecule; hydrogens with a stereo bond or on a metal stay.
  void ProcessSingleH();

  // ---- Virtual slots ----
  bool CheckName(int32_t N, std::u16string_view Name) const override;
  std::unique_ptr<TMolecule> MakeSelfCopy() const override;
  bool HasQueryOptions() override;
  bool IsTermAtom(int32_t N) const override;
  // The inherited operation; added atoms whose mark 5 is 0 (a plain molecule's default)
  // get no requirement.
  bool AddFragment(TMolecule* Mol, TDynInt32Array* Old2New) override;
  bool IsQueryMolecule() const override { return true; }
  // The inherited renumbering, then the queries, marks and cached requirements move with
  // their atoms (NewNumbs[old] = new, 0 gone).
  void RecalcAdditionalAtomNumbers(const TDynInt32Array& NewNumbs) override;
  // With a query M: equal hydrogen requirements, no-fused-aromatic marks and queries first.
  bool AtomsMEqual(TAtom* At1, TAtom* At2, TMolecule* M) override;
  // With a query M also the same queries (lists entry by entry) and requirements.
  bool ExactEqual(TMolecule* M, TMoleculeExactEqualFlags Flags) override;
  void PrepareForCompare(bool Force, bool AsQuery) override;
  // A1 the target atom of Mol, A2 this query's atom.
  bool ValidAtomsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2) override;
  bool ValidBondsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2, int32_t N1, int32_t N2) override;
  virtual bool CanQueryProcessHAtom(int32_t NAtom) { return true; }
  virtual void RecalcDeletedProtonAdditionalAtomNumbers(const TDynInt32Array& Old2New) {}

  // ---- Conversions (querysdf.cpp) ----
  // A query of the SD molecule M: MakeCopyExt(M, false, true), then SetInfoFromSDFMol.
  // EFail for nil M.
  static std::unique_ptr<TQueryMolecule> CopyFromSDFMol(const TSDFMolecule* M, bool DoProcessH);
  // CopyFromSDFMol, then aromatic bonds kekulized (hydrogens may be added), N-oxides
  // charge-separated, ring bonds marked and the molecule perceived.
  static std::unique_ptr<TQueryMolecule> CopyFromSDFMolExt(const TSDFMolecule* M,
                                                           bool DoProcessH);
  // The query information of M's record: the items "QAMARKS", "QBONDS", "QATOMS" when one
  // holds an integer, else the molfile's own form (query symbols, "M  ALS" lists, "A  "
  // aliases, H0 and hydrogen-count fields). Malformed items are skipped. Nothing for nil.
  void SetInfoFromSDFMol(const TSDFMolecule* M, bool DoProcessH);
  // Rebuilds M's record (an SD molecule of the same atoms) and writes the queries into it,
  // in the molfile form (ISISStyle) or as items.
  void SetInfoToSDFMol(TSDFMolecule* M, bool ISISStyle, uint8_t MolWriteOptions) const;
  // A molfile read with the query options; nil when it cannot be read.
  static std::unique_ptr<TQueryMolecule> LoadFromMolFile(std::u16string_view MolFileName);
  // MakeCopy(M), then queries from the atom names: "A ", "AH", "Q ", and for "L " / "NL"
  // the list in the LongName ("[C,N]", "not[C,N]"); AtomLabel "H0" requires no hydrogen.
  static std::unique_ptr<TQueryMolecule> CopyFromMolecule(const TMolecule* M);
  // Writes the queries into an old editor molecule of the same atoms; unless ForView also
  // the hydrogen requirements as number strings ("H0", "nH>" n - 1).
  void SetInfoToEdMolecule(TOldEdMolecule* Mol, bool ForView) const;

  // Flag byte, the stored molecule, QAtoms, one int16 mark 5 per atom, and with
  // InNewFormat a chunk holding the no-fused-aromatic atoms and the add data.
  void StoreQuery(TBaseStream& S, bool InNewFormat);
  // EFail for a damaged store; query atoms outside the molecule are dropped.
  static std::unique_ptr<TQueryMolecule> LoadQuery(TBaseStream& S);

  std::unique_ptr<TQueryAtoms> QAtoms;
  bool HasStereo = false, InvertedStereo = false, HasH0 = false;

private:
  int32_t RequiredH(int32_t N) const {
    return N >= 0 && size_t(N) < FRequiredH.size() ? FRequiredH[N] : -1;
  }
  void FillReqNhMarks(int32_t Value);
  void RenumQueryData(const TDynInt32Array& NewNumbs);

  TDynBooleanArray FNoFusedAroma;
  TDynInt32Array FRequiredH;
  bool FQueryPrepared = false, FHasNoFusedAromaAtom = false, FSingleHIsProcessed = false;
};
