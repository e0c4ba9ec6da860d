/*
 * Turns the S-groups and template atoms of a read molfile into residues, linkers, polymer brackets
 * and biosequences of the molecule. A V2000 file hands its groups straight to ProcessGroups; a
 * V3000 file first converts its template atoms and puts them in the same collector. ProcessGroups
 * then marks superatoms, sets brackets, contracts superatoms, orders the collected residues and
 * drains them into sequences, and its steps depend on that order. The steps share the atom marks,
 * the collector's list and the Refusal text, which tells why a file is not accepted.
 */
#include "chemfiles/sgconvert.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <vector>

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/templates3000.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/anhydride.h"
#include "molecule/bioseqmatch.h"
#include "molecule/biosubmol.h"
#include "molecule/bioseqinfo.h"
#include "molecule/bsqpacker.h"
#include "molecule/residueids.h"

namespace {

// Null means there is no V3000 table; the line lookups then read the V2000 lines, and the V3000
// steps return without doing anything.
TCTab3000* Table3000(const TMolFile& MF) { return MF.CTab ? MF.CTab->CTab3000.get() : nullptr; }

// The file position and symbol of atom line N; false when there is no such line.
bool AtomLineAt(const TMolFile& MF, int32_t N, float& X, float& Y, std::u16string* Symbol = nullptr) {
  // A V3000 table decides alone: when it lacks line N, the V2000 lines are not tried.
  if (TCTab3000* t = Table3000(MF)) {
    const TAtomLine3000* l = t->AtomLines ? t->AtomLines->Line(N) : nullptr;
    if (!l) return false;
    X = l->X, Y = l->Y;
    if (Symbol) *Symbol = l->Symbol;
    return true;
  }
  const TAtomLine* l = MF.CTab ? MF.CTab->AtomLine(N) : nullptr;
  if (!l) return false;
  X = l->X, Y = l->Y;
  if (Symbol) *Symbol = l->Symbol;
  return true;
}

// On false A1 and A2 are left unset, so a caller must test the result before reading them.
bool BondLineAt(const TMolFile& MF, int32_t N, int32_t& A1, int32_t& A2) {
  const TCTBondLine* l = nullptr;
  if (TCTab3000* t = Table3000(MF)) l = t->BondLines ? t->BondLines->Line(N) : nullptr;
  else if (MF.CTab) l = MF.CTab->BondLine(N);
  if (!l) return false;
  A1 = l->FirstAtom, A2 = l->SecondAtom;
  return true;
}

bool SameTextNoCase(std::u16string_view A, std::u16string_view B) {
  return AsciiUpperCase(A) == AsciiUpperCase(B);
}

IBioSubMol* BioOf(TAbstractMolProxy* M, TAbstractAtom A) { return M->ProxyClass().GetIBioSubMol(A); }

} // namespace

// ---- Geometry ----

bool IsLGRP(const TMolFile& MF, const TSDFSGroup& G) {
  // Only a leaving group of a single hydrogen passes. An LGRP group on an oxygen labelled OH
  // returns false and is handled like other groups.
  if (!G.IsAbbreviation() || !SameTextNoCase(G.SGClass, u"LGRP") || G.SGAtomList.size() != 1) return false;
  float x, y;
  std::u16string symbol;
  return AtomLineAt(MF, G.SGAtomList[0], x, y, &symbol) && TrimStr(symbol) == u"H" &&
         TrimStr(G.SGSubscript) == u"H";
}

// Finds the group's own ends of the bonds that cross its border. An atom with two crossing bonds
// is listed twice, and a bond with neither end in the group adds nothing.
TDynInt32Array SGroupCrossingAtoms(const TMolFile& MF, const TSDFSGroup& G) {
  TDynInt32Array res;
  // The bond list of a DAT group is not taken as crossing bonds, so such a group needs bond
  // vectors to give a result.
  if (G.SGBondVectors.empty() && (G.SGBondList.empty() || G.SGType == u"DAT")) return res;
  auto add = [&](int32_t Bond) {
    int32_t a1, a2;
    if (!BondLineAt(MF, Bond, a1, a2)) return;
    if (G.ContainsAtom(a1)) res.push_back(a1);
    else if (G.ContainsAtom(a2)) res.push_back(a2);
  };
  for (const TSDFSGroupBondVector& v : G.SGBondVectors) add(v.BondIndex);
  // The bond list is a fallback, read only when the vectors named no atom; reading both could list
  // an atom twice for the same bond.
  if (res.empty())
    for (int32_t b : G.SGBondList) add(b);
  return res;
}

// Tries three sources in turn: the stored display position, the mean of the attachment atoms, and
// the first atom's position. It is false, with P untouched, only when there is no display position
// and the first atom has no line.
bool GetCoordsForSGroupAtom(const TMolFile& MF, const TSDFSGroup& G, TRPoint& P) {
  if (G.SGDisplayInfo.size() == 2) {
    P = {G.SGDisplayInfo[0], G.SGDisplayInfo[1]};
    return true;
  }
  float x, y;
  if (G.SGAtomList.empty() || !AtomLineAt(MF, G.SGAtomList[0], x, y)) return false;
  P = {x, y};
  TDynInt32Array ends;
  // When attachment points are given they replace the crossing atoms altogether. If none of them
  // is number 1 or 2, the group stays at its first atom.
  if (G.AttachPoints) {
    for (const TSDF3000AttachOrder& o : *G.AttachPoints) {
      int32_t k = AttachPointNumber(o.Order);
      if (k == 1 || k == 2) ends.push_back(o.Atom1);
    }
  } else {
    ends = SGroupCrossingAtoms(MF, G);
  }
  float sx = 0, sy = 0;
  int32_t n = 0;
  for (int32_t a : ends)
    if (AtomLineAt(MF, a, x, y)) sx += x, sy += y, ++n;
  // Ends at (0, 0) and (2, 1) give (1, 0.5). With no end found the test avoids a division by zero
  // and keeps the first atom's position.
  if (n > 0) P = {sx / n, sy / n};
  return true;
}

// The map is a snapshot: atoms added, deleted or renumbered afterwards are not reflected, so build
// it anew after such changes. Number 0 means an atom without a file number and is not stored.
TFileNumberMap::TFileNumberMap(TAbstractMolProxy& Mol) {
  for (int32_t i = 0; i < Mol.AtomsCount(); ++i) {
    TAbstractAtom a = Mol.GetAtom(i);
    // The first atom of a number, as a search in atom order finds it.
    if (const int32_t n = FileNumberOf(Mol, a); n != 0) FAtoms.emplace(n, a);
  }
}

TAbstractAtom TFileNumberMap::At(int32_t N) const {
  if (N == 0) return nullptr;
  const auto it = FAtoms.find(N);
  return it == FAtoms.end() ? nullptr : it->second;
}

void KeepResidueClassAndLabel(TNonTemplateBioSubMolecule& R, std::u16string_view Class,
                              std::u16string_view Label) {
  const std::u16string cls = TrimStr(Class), label = TrimStr(Label);
  // Class AA counts as no class of its own, in any letter case, so it is not written to the
  // residue.
  const bool ownClass = !cls.empty() && !SameTextNoCase(cls, u"AA");
  if (ownClass) R.SetResidueClass(cls);
  // An abbreviation already set wins. Otherwise a residue with its own class keeps any label,
  // while one of class AA or of no class keeps it only if it is not a known acid name or any-acid
  // letter.
  if (R.Data().Abbreviation.empty() && !label.empty() &&
      (ownClass || (AcidIDOfName(label, 0) == 0 && !IsAnyAcidLetter(label))))
    R.SetAbbreviation(label);
}

// ---- The residue collector ----

bool TCTBioSeq::InsertAsBsqAtom(TAbstractAtom Atom, const TSDFSGroup& Group, const TMolFile& MF) {
  // A false return leaves the collector unchanged. Besides leaving hydrogens and linkers, it turns
  // away groups with neither a class nor a positive sequence number; a V2000 group has no such
  // number and so needs a class.
  if (IsLGRP(MF, Group) || Group.IsLinker()) return false;
  const int32_t seqID = Group.Group3000 ? Group.Group3000->SeqID : 0;
  if (TrimStr(Group.SGClass).empty() && seqID <= 0) return false;
  Insert(Atom);
  // A full name marks a residue defined by the user: it gets a new acid ID of its own, and the
  // atom's drawn name serves when no abbreviation is stored.
  if (Group.HasZYXProperty(kSGPropFullName)) {
    MakeUserSubMol(Atom, Group);
    if (INonTemplateBioSubMol* r = Mol->ProxyClass().GetINonTemplateBioSubMol(Atom)) {
      r->SetAcidID(NewUserAcidID());
      r->SetFullName(Group.GetZYXProperty(kSGPropFullName));
      std::u16string abbr = Group.GetZYXProperty(kSGPropAbbr);
      r->SetAbbreviation(abbr.empty() ? Mol->GetAtomSubName(Atom) : abbr);
    }
  } else {
    MakeNonTemplateSubMol(Atom, Group);
  }
  // Runs after both branches. An abbreviation set above is not overwritten, since the helper fills
  // only an empty one.
  if (IBioSubMol* b = BioOf(Mol, Atom))
    if (auto* r = dynamic_cast<TNonTemplateBioSubMolecule*>(b->GetMolObject()))
      KeepResidueClassAndLabel(*r, Group.SGClass, Group.SGSubscript);
  // The flag is never cleared here, so one such group sets the description view for every sequence
  // made later by this collector.
  if (Group.HasZYXProperty(kSGPropDescrView)) FDescriptionView = true;
  return true;
}

bool TCTBioSeq::MakeGroupResidue(TAbstractAtom Atom, const TSDFSGroup& Group) {
  if (!Mol->HasAtomSubMol(Atom)) return false;
  if (!Group.HasZYXProperty(kSGPropAbbr) && !Group.HasZYXProperty(kSGPropFullName)) return false;
  MakeGroupSubMol(Atom, Group);
  IBsqGroupSubMol* g = Mol->ProxyClass().GetIGroupBioSubMol(Atom);
  if (!g) return false;
  TTemplateBsqGroupInfo info;
  std::u16string abbr = Group.GetZYXProperty(kSGPropAbbr);
  info.SetShortName(abbr.empty() ? Mol->GetAtomSubName(Atom) : abbr);
  info.SetFullName(Group.GetZYXProperty(kSGPropFullName));
  // The number of links decides the type: a group with several joins parts and is a linker,
  // otherwise it is a protecting group at the end of a chain.
  info.GrType = HasSeveralLinks(Mol, Atom) ? TBsqStdGroupType::bsgtLinker
                                           : TBsqStdGroupType::bsgtProtecting;
  info.SetAttachesCount(1);
  g->SetGrInfo(&info);
  return true;
}

void TCTBioSeq::ConvertToBioSeqLinker(TAbstractAtom Atom, const TSDFSGroup& Group) {
  // ConvertToKnownGroup comes last because it changes the atom: it is tried only on a contracted
  // linker, and if it succeeds nothing is left to do.
  if (!Mol->HasAtomSubMol(Atom) || !Group.IsLinker() || ConvertToKnownGroup(Atom)) return;
  MakeGroupSubMol(Atom, Group);
  IBsqGroupSubMol* g = Mol->ProxyClass().GetIGroupBioSubMol(Atom);
  if (!g) return;
  std::u16string abbr = Group.GetZYXProperty(kSGPropAbbr);
  // The subscript stands in for a missing abbreviation, and the full name is built from that:
  // subscript PEG alone gives "PEG" and "PEG linker".
  if (abbr.empty()) abbr = Group.SGSubscript;
  std::u16string full = Group.GetZYXProperty(kSGPropFullName);
  if (full.empty()) full = abbr + u" linker";
  TTemplateBsqGroupInfo info;
  // Starting from the existing description keeps its other fields; only the names and the type are
  // replaced below.
  if (const TBsqGroupInfo* old = g->GetGrInfo()) static_cast<TBsqGroupInfo&>(info) = *old;
  info.SetShortName(abbr);
  info.SetFullName(full);
  info.GrType = TBsqStdGroupType::bsgtLinker;
  g->SetGrInfo(&info);
  g->SetAbbreviation(abbr);
  g->SetFullName(full);
}

bool TCTBioSeq::IsTrivialSubMol(TAbstractMolProxy& SubMol) {
  const int32_t n = SubMol.AtomsCount();
  // A single carbon is trivial, a single hydrogen is not.
  return n == 0 || (n == 1 && !SubMol.IsElement(SubMol.GetAtom(0), 1));
}

void TCTBioSeq::SetDefAttachAtomsFromSGroup(TAbstractMolProxy& SubMol, const TSDFSGroup& Group) {
  auto* r = static_cast<TNonTemplateBioSubMolecule*>(nullptr);
  if (auto* obj = static_cast<TMolecule*>(SubMol.MolObject()))
    r = dynamic_cast<TNonTemplateBioSubMolecule*>(obj);
  if (!r) return;
  const TDynInt32Array points = Group.GetAttachPoints();
  if (points.empty()) return;
  const TFileNumberMap atoms(SubMol);
  // The index in points is the attachment number, so entry 0 is skipped. If points[2] is 7, the
  // atom with file number 7 becomes attachment 2; a number with no atom passes null.
  for (int32_t k = 1; k < static_cast<int32_t>(points.size()); ++k)
    r->SetDefAttachAtom(k, static_cast<TAtom*>(atoms.At(points[k])));
}

// Walks outwards from each collected residue and tries to turn named atoms that are not yet
// residues or groups into known groups. SortSequence and MakeBioSequence come after it, since they
// pass over groups.
void TCTBioSeq::ConvertConnectedBsqGroups() {
  for (int32_t i = 0; i < Count(); ++i) {
    TAbstractAtom start = Atom(i);
    Mol->TraverseFrom(start, [&](TAbstractAtom A, bool& DeadEnd) {
      // The start is itself in the list, so it must be let through before the HasItem test, which
      // would make it a dead end.
      if (A == start) return true;
      if (HasItem(A)) {
        // Another collected residue ends this branch, as it is the start of a walk of its own.
        DeadEnd = true;
        return true;
      }
      if (!Mol->ProxyClass().HasBioSubMol(A) && !Mol->GetAtomSubName(A).empty())
        ConvertToKnownGroup(A);
      return true;
    });
  }
}

bool TCTBioSeq::IsPlainResidue(TAbstractAtom A) {
  return Mol->ProxyClass().HasBioSubMol(A) && !Mol->ProxyClass().IsBsqGroup(A);
}

bool TCTBioSeq::Linked(TAbstractAtom A, TAbstractAtom B, int32_t AttA, int32_t AttB) {
  // Both directions must agree: Linked(prev, a, 2, 1) holds only if prev uses its attachment 2 and
  // a its attachment 1, which is the order of a chain.
  return Mol->GetBioAtomAttachIndex(A, B) == AttA && Mol->GetBioAtomAttachIndex(B, A) == AttB;
}

TAbstractAtom TCTBioSeq::LinkedNeighbour(TAbstractAtom R, int32_t AttR, int32_t AttN,
                                         const std::vector<bool>& Placed, int32_t PlacedFrom) {
  IBioSubMol* r = BioOf(Mol, R);
  if (!r || !r->GetDefAttachAtom(AttR)) return nullptr;
  // Neighbours are numbered from 1 and tried from the last one down, so with several matches the
  // highest number wins.
  for (int32_t k = Mol->NeighsCount(R); k >= 1; --k) {
    TAbstractAtom n = Mol->GetNeigh(R, k);
    if (!n || !IsPlainResidue(n)) continue;
    const int32_t at = IndexOf(n);
    // The bound is tested first, so Placed is never read at a negative index or at one before
    // PlacedFrom.
    if (at < PlacedFrom || Placed[at]) continue;
    if (Linked(R, n, AttR, AttN)) return n;
  }
  return nullptr;
}

// Orders the list so that linked residues stand next to each other. For a chain A-B-C listed as C,
// A, B, the first pass picks A, which has nothing before it, giving A, C, B; the second follows
// A's attachment 2 to B, giving A, B, C.
void TCTBioSeq::SortSequence() {
  const int32_t n = Count();
  if (n < 2) return;
  // Positions before `next` are placed; an exchange keeps that invariant, so every atom
  // is placed once at most and the loop ends.
  std::vector<bool> placed(n, false);
  TAbstractAtom prev = nullptr;
  for (int32_t next = 0; next < n - 1; ++next) {
    TAbstractAtom found = prev ? LinkedNeighbour(prev, 2, 1, placed, next) : nullptr;
    // No successor means a chain has ended or none has begun, so look for a new head: a residue
    // with no unplaced residue on its attachment 1.
    if (!found)
      for (int32_t i = next; i < n && !found; ++i)
        if (!LinkedNeighbour(Atom(i), 1, 2, placed, next)) found = Atom(i);
    // Each residue left has an unplaced one before it, as in a ring. There is no head to choose,
    // and the rest keeps its present order.
    if (!found) return;
    Exchange(next, IndexOf(found));
    placed[next] = true;
    prev = found;
  }
}

// Takes one run of linked residues off the front of the list and makes it a sequence. At least the
// first residue is removed on each call, which is what ends the loop in ProcessGroups; a residue
// linked to nothing becomes a sequence of one.
void TCTBioSeq::MakeBioSequence() {
  if (Count() == 0) return;
  TOwnedBiosequence bsq = Mol->CreateBioSeq();
  TAbstractAtom prev = Atom(0);
  Mol->InsertAtomToBioSeq(bsq.get(), prev);
  AtDelete(0);
  // One name of three characters anywhere in the run switches the whole sequence to the
  // three-letter view.
  bool abbrView = Mol->GetAtomSubName(prev).size() == 3;
  while (Count() > 0) {
    TAbstractAtom a = Atom(0);
    // The residue that breaks the run stays in the list and begins the next sequence.
    if (!IsPlainResidue(prev) || !IsPlainResidue(a) || !Linked(prev, a, 2, 1)) break;
    Mol->InsertAtomToBioSeq(bsq.get(), a);
    AtDelete(0);
    abbrView = abbrView || Mol->GetAtomSubName(a).size() == 3;
    prev = a;
  }
  // After release the smart pointer no longer frees the sequence, so it must reach InsertBioSeq
  // below.
  TAbstractBiosequence s = bsq.release();
  if (abbrView) Mol->SetBsqAbbreviationView(s, TBsqAbbreviationView::bav3Letter);
  Mol->InsertBioSeq(s);
  if (FDescriptionView) Mol->SetBioSeqDescriptionViewFlag(s, true);
}

// ---- The converter ----

TCTSGroupsConverter::TCTSGroupsConverter(std::unique_ptr<TAbstractMolProxy> AMol)
    : MolP(std::move(AMol)) {}

TCTSGroupsConverter::~TCTSGroupsConverter() = default;

void TCTSGroupsConverter::DoMarkSGroup(const TSDFSGroup& SGroup, int32_t GrNum) {
  std::vector<TAbstractAtom> atoms;
  for (int32_t n : SGroup.SGAtomList)
    if (TAbstractAtom a = GetAtomByNumber(n)) atoms.push_back(a);
  if (atoms.empty()) return;
  const int32_t first = MolP->GetAtomMark(atoms[0], kSGMarkSuperatom);
  // A group lying wholly inside one already marked keeps the outer mark. With group 1 on atoms 1-5
  // and group 2 on 2-3 all stay 1; listed the other way round, the larger group comes second and
  // overwrites them with 2.
  if (first != 0 && std::all_of(atoms.begin(), atoms.end(), [&](TAbstractAtom a) {
        return MolP->GetAtomMark(a, kSGMarkSuperatom) == first;
      }))
    return;
  for (TAbstractAtom a : atoms) MolP->SetAtomMark(a, kSGMarkSuperatom, GrNum);
}

// Tells for each superatom whether another kind of group stops its contraction; entries of other
// groups stay false. The result has the order of Groups, so it can be indexed alongside it.
std::vector<bool> SuperatomsCutThrough(const std::vector<const TSDFSGroup*>& Groups) {
  const size_t n = Groups.size();
  std::vector<bool> cut(n, false);
  // The other groups on each atom: a superatom then costs its atoms and their groups.
  std::unordered_map<int32_t, std::vector<size_t>> onAtom;
  for (size_t i = 0; i < n; ++i)
    if (!Groups[i]->IsAbbreviation())
      for (int32_t a : std::set<int32_t>(Groups[i]->SGAtomList.begin(), Groups[i]->SGAtomList.end()))
        onAtom[a].push_back(i);
  std::vector<size_t> hits(n, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!Groups[i]->IsAbbreviation() || onAtom.empty()) continue;
    const std::set<int32_t> atoms(Groups[i]->SGAtomList.begin(), Groups[i]->SGAtomList.end());
    std::vector<size_t> touched;
    for (int32_t a : atoms)
      if (auto it = onAtom.find(a); it != onAtom.end())
        for (size_t g : it->second)
          if (hits[g]++ == 0) touched.push_back(g);
    for (size_t g : touched) {
      const bool data = Groups[g]->IsData() && Groups[g]->FieldName() != kModificationField;
      // For a superatom on atoms 1-3, a bracket on 3-4 hits one of three and cuts it, while a
      // bracket on 1-5 hits all three and does not. A data group cuts it even when it covers it
      // whole, unless its field is the modification field.
      cut[i] = cut[i] || data || hits[g] < atoms.size();
      // Counts are reset only for the groups touched, so the next superatom starts from zero
      // without a pass over the whole array.
      hits[g] = 0;
    }
  }
  return cut;
}

void TCTSGroupsConverter::NameResiduesByTheirTemplates(const std::vector<const TSDFSGroup*>& Groups) {
  MolP->ForEachBioAtom([&](TAbstractAtom A) {
    // The first refusal is kept; residues visited after it are skipped.
    if (!Refusal.empty()) return;
    const TNamedTemplate named = NamedTemplateOf(MolP->ProxyClass(), A);
    if (named.ID == 0) return;
    if (named.Stated != TStatedStereo::Differ) {
      // Named as the file names it, with no description of a modification to write for it.
      INonTemplateBioSubMol* r = MolP->ProxyClass().GetINonTemplateBioSubMol(A);
      // An acid ID set earlier, such as that of a user residue, is left alone.
      if (r && r->GetAcidID() == 0) r->SetAcidID(named.ID);
      return;
    }
    // Marks are positions in Groups counted from 1, so mark 3 is Groups[2]. A residue without a
    // usable mark is reported by its atom number instead.
    const int32_t g = MolP->GetAtomMark(A, kSGMarkSuperatom);
    const std::u16string where = g >= 1 && size_t(g) <= Groups.size()
                                     ? u"S-group " + IntStr(Groups[size_t(g) - 1]->Num)
                                     : u"atom " + IntStr(FileNumberOf(*MolP, A));
    Refusal = where + u" (residue \"" + MolP->GetAtomSubName(A) + u"\"): its atoms are drawn in "
              u"another configuration than " + AcidNameByView(named.ID, 3, false) + u", which its name names";
  });
}

// Both formats end here. Groups must list the groups in one fixed order, because the marks, the
// cut flags and the refusal text all refer to positions in it.
template <class Groups>
void TCTSGroupsConverter::ProcessGroups(const TMolFile& MF, const Groups& SGroups, TCTBioSeq& Seq) {
  const int32_t n = static_cast<int32_t>(SGroups.size());
  for (int32_t i = 0; i < n; ++i)
    if (SGroups[i]->IsAbbreviation()) DoMarkSGroup(*SGroups[i], i + 1);
  // Brackets first, on the atoms their file numbers name, whatever the order the groups are
  // listed in: a superatom contracted later leaves a bracket around it its atom, and no
  // bracket is set over numbers a contraction has moved.
  for (int32_t i = 0; i < n; ++i)
    if (SGroups[i]->RealPolymer()) DoSetPolymer(*SGroups[i]);
  const std::vector<bool> cut = SuperatomsCutThrough({SGroups.begin(), SGroups.end()});
  for (int32_t i = 0; i < n; ++i)
    if (SGroups[i]->IsAbbreviation() && !cut[size_t(i)]) Seq.DoSetSGroup(*SGroups[i], MF, i + 1);
  Seq.ConvertConnectedBsqGroups();
  // MakeBioSequence joins only residues that follow each other in the list, so sorting has to come
  // first.
  Seq.SortSequence();
  while (Seq.Count() > 0) Seq.MakeBioSequence();
  // Before the captions: they name a residue by the template it took.
  NameResiduesByTheirTemplates({SGroups.begin(), SGroups.end()});

  std::unique_ptr<TAnhydrideDetector> detector = CreateAnhydrideDetector();
  if (detector)
    MolP->ForEachBioAtom([&](TAbstractAtom A) {
      if (!MolP->ProxyClass().HasNonTemplateBioSubMol(A)) return;
      detector->DetectAnhydrideTypeModification(A, 3, false);
      detector->DetectAnhydrideTypeModification(A, 4, false);
      detector->CanonizeAnhydrideTypeModifiedAtoms(A);
    });
  detector.reset();
  MolP->ForEachBioSequence([&](TAbstractBiosequence B) { SetBioSequenceCaptions(B); });
  if (Seq.FDescriptionView)
    if (std::unique_ptr<TAbstrBsqPacker> packer = CreatePacker()) packer->CollapseMol();
}

void TCTSGroupsConverter::ProcessSGroups2000(const TMolFile& MF, const TSDFSGroups& SGroups) {
  std::unique_ptr<TCTBioSeq> seq = CreateBioSeqCollector();
  std::vector<const TSDFSGroup*> groups;
  for (const TSDFSGroup* g : SGroups) groups.push_back(g);
  ProcessGroups(MF, groups, *seq);
}

// Converts template atoms before any S-group. A template that cannot be chosen or converted ends
// the work before ProcessGroups, so the caller has to look at Refusal.
void TCTSGroupsConverter::ProcessSGroups3000(const TMolFile& MF) {
  TCTab3000* t = Table3000(MF);
  if (!t) return;
  std::unique_ptr<TCTBioSeq> seq = CreateBioSeqCollector();
  // The atoms are noted first: a template conversion adds atoms to the molecule.
  std::vector<TAbstractAtom> atoms;
  for (int32_t i = 0; i < MolP->AtomsCount(); ++i) atoms.push_back(MolP->GetAtom(i));
  // An empty list serves a table without templates. It is declared before the chooser so that it
  // outlives it.
  const TSDF3000Templates none;
  TTemplateChooser chooser(t->Templates ? *t->Templates : none);
  for (TAbstractAtom a : atoms) {
    const int32_t n = FileNumberOf(*MolP, a);
    const TAtomLine3000* line = t->AtomLines ? t->AtomLines->Line(n) : nullptr;
    if (!line || !IsTemplateAtomLine(*line, t->Templates.get())) continue;
    const TSDF3000Template* chosen = chooser.Choose(*line, n, Refusal);
    if (!chosen) return;
    const std::u16string label = MolP->GetAtomSubName(a);
    // Named by its template's one-letter label; by the label it is drawn with where the
    // template gives none (a residue of no name is none of the templates).
    MolP->SetAtomSubName(a, chosen->Label1L.empty() ? label : chosen->Label1L);
    // An empty string means success; otherwise it holds the reason, which is put after the atom's
    // description.
    if (std::u16string why = ConvertMFTemplateToSubMol(a, n, *chosen); !why.empty()) {
      Refusal = TemplateAtomHead(*line, n) + why;
      return;
    }
    // Template residues join the collector ahead of the superatoms, so both kinds can be linked
    // into one sequence.
    seq->Insert(a);
  }
  // Groups without Poly are left out, so marks count positions in this shorter list, not in the
  // table.
  std::vector<const TSDFSGroup*> groups;
  if (t->SGroups)
    for (TSGroup3000* g : *t->SGroups)
      if (g->Poly) groups.push_back(g->Poly.get());
  ProcessGroups(MF, groups, *seq);
}

// Slot k holds the atom of attachment k. Slot 0 is never filled, and slots with no matching point
// stay null; only the first group with attachment points is read.
TCTSGroupsConverter::TDefAttaches TCTSGroupsConverter::GetDefAttaches(TAbstractMolProxy& SubMol,
                                                                      const TMolFile& SubMolMF) {
  TDefAttaches slots{};
  TCTab3000* t = Table3000(SubMolMF);
  if (!t || !t->SGroups) return slots;
  for (TSGroup3000* g : *t->SGroups) {
    if (!g->Poly || !g->Poly->AttachPoints || g->Poly->AttachPoints->empty()) continue;
    // A template's own molecule is read without its groups: its atoms are all there is.
    const TFileNumberMap atoms(SubMol);
    for (const TSDF3000AttachOrder& o : *g->Poly->AttachPoints) {
      const int32_t k = AttachPointNumber(o.Order);
      // Numbers outside 1 to 4 are dropped, and if a number occurs twice the later point wins.
      if (k >= 1 && k <= 4) slots[k] = atoms.At(o.Atom1);
    }
    break;
  }
  return slots;
}

// Moves the terminal atoms outside the template's main group, its leaving groups, into the owner
// molecule and bonds them to the residue's atom. Without a group that has attachment points
// nothing is moved.
void TCTSGroupsConverter::ExtractNonSGAtoms(TAbstractMolProxy& SubMol, const TMolFile& SubMolMF,
                                            TAbstractAtom OwnerAtom, TAbstractMolProxy& OwnerMol) {
  TCTab3000* t = Table3000(SubMolMF);
  if (!t || !t->SGroups) return;
  const TSDFSGroup* group = nullptr;
  for (TSGroup3000* g : *t->SGroups)
    if (g->Poly && g->Poly->AttachPoints && !g->Poly->AttachPoints->empty()) {
      group = g->Poly.get();
      break;
    }
  if (!group) return;
  // Runs from the last atom down, because deleting an atom shifts those after it.
  for (int32_t i = SubMol.AtomsCount() - 1; i >= 0; --i) {
    TAbstractAtom a = SubMol.GetAtom(i);
    if (group->ContainsAtom(FileNumberOf(SubMol, a))) continue;
    if (!SubMol.IsTerminalAtom(a)) continue;
    // A leaving hydrogen whose point bonds nothing is the hydrogen its atom keeps: drawn, it
    // would make the residue another than its template.
    if (SubMol.IsElement(a, 1)) {
      SubMol.DeleteAtomWithBonds(a);
      continue;
    }
    // A terminal atom has a single neighbour, so number 1 is the atom it hangs on. Neighbour and
    // bond must be read before the deletion below.
    TAbstractAtom inner = SubMol.GetNeigh(a, 1);
    TAbstractAtom copy = OwnerMol.InsertAtomCopy(a);
    OwnerMol.InsertBondCopy(&SubMol, a, inner, copy, OwnerAtom, nullptr, inner);
    SubMol.DeleteAtomWithBonds(a);
    // The copied number belongs to the template, not to the owner's file; 0 keeps a lookup by
    // number from finding this atom.
    SetFileNumber(OwnerMol, copy, 0);
  }
  SubMol.CorrectAllNh();
}
