// Kekulization: the aromatic bonds of a molecule become alternating single and double
// bonds. Where no such assignment exists because a ring atom must carry a hydrogen (a
// pyrrole-type nitrogen written without its H), up to a given number of hydrogens may be
// placed first. The work is done on a copy; the molecule changes only on success.
//
// The working sets live in each call, so kekulizations may run in several threads at once.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/workbudget.h"
#include "molecule/moleculs.h"

// KekulizeMolecule's flags.
inline constexpr uint32_t kekBySystem = 0x01;        // one aromatic system at a time, else
                                                    // one connected component
inline constexpr uint32_t kekAllAtomsGetDouble = 0x02; // a group whose atoms stay without a
                                                      // double bond is not done
inline constexpr uint32_t kekHydrogensTaken = 0x04; // the hydrogens the atoms carry count
                                                   // as taken bonds: a ring N-H gets no
                                                   // double bond

// Codes of a decided or pending bond in a bond set.
inline constexpr int32_t kbPending = 4;
inline constexpr int32_t kbSingle = 5;
inline constexpr int32_t kbDouble = 6;

// Bonds by their atom numbers (the smaller first), ordered by N1 descending, then N2
// descending, with a code each.
class TBondsSet {
public:
  using TKey = std::pair<int32_t, int32_t>;
  using TItem = std::pair<TKey, int32_t>;
  // Adds the bond unless present.
  void AddBond(int32_t NN1, int32_t NN2, int32_t c);
  // The stored code; 0 when absent. The order of the numbers does not matter.
  int32_t Contains(int32_t NN1, int32_t NN2) const;
  // Changes the code of a present bond; 0 removes it.
  void SetBond(int32_t NN1, int32_t NN2, int32_t c);
  // Adds P's missing bonds with their codes / removes P's bonds.
  void Unite(const TBondsSet& P);
  void Subtract(const TBondsSet& P);
  bool Empty() const { return FBonds.empty(); }
  int32_t Count() const { return static_cast<int32_t>(FBonds.size()); }
  void Clear() { FBonds.clear(); }
  // The bond with the largest numbers; the set must not be empty.
  TKey First() const { return FBonds.back().first; }
  // From the smallest numbers to the largest (the reverse of the set's order).
  const std::vector<TItem>& Items() const { return FBonds; }

private:
  static TKey KeyOf(int32_t NN1, int32_t NN2);
  // The first stored item not below Key.
  std::vector<TItem>::iterator Find(const TKey& Key);
  std::vector<TItem>::const_iterator Find(const TKey& Key) const;
  // Sorted ascending, so that the first bond of the set, the one most often taken, is the
  // last element.
  std::vector<TItem> FBonds;
};

// The working copy: atom mark 4 holds an atom's raised (hard) valence, 0 when none; a
// non-zero mark 5 counts its implicit hydrogens as occupied bonds.
class TAromaConvMolecule : public TMolecule {
  TBX_COLL_CLASS(TAromaConvMolecule)
public:
  // A copy of M whose atoms have their valences raised to what they carry, with mark 5 set
  // on every atom when HydrogensTaken. EFail for nil.
  static std::unique_ptr<TAromaConvMolecule> MakeCopy(const TMolecule* M,
                                                      bool HydrogensTaken = false);

  // Mark 4 when set, else the default valence of the element's row of the valence model (0
  // for an unknown name).
  int32_t GetValence(int32_t N) const;
  // Bonds the atom may carry: 0 for an unknown element or N out of range; valence - charge
  // for a metal, valence + charge otherwise; never below 0.
  int32_t GetPossibleLinks(int32_t N) const;
  // Bond-order sum, + 1 for an aromatic bond (unless NoAroma), + nH when mark 5 is set.
  int32_t GetOccupiedLinks(int32_t N, bool NoAroma) const;
  // Raises the hard valence to what the atom carries when its valence is smaller.
  void CheckValenceGrowing(int32_t N);
  // Steps the valence up the element's list until it reaches V; nothing when the list ends.
  void IncrValenceTo(int32_t N, int32_t V);
  void SetHardValence(int32_t N, int32_t V);
  int32_t GetHardValence(int32_t N) const;
  // Flagged atoms that carry more than they may have all their aromatic bonds made single;
  // True when no atom was changed.
  bool SetSingleBondsByValence(const std::vector<bool>& AromaAtoms);
  // Kekulizes the aromatic bonds of the flagged atoms (indexed by atom number): 0 when no
  // hydrogen was needed, k when k hydrogens were placed (1..MaxNHToAdd), -1 on failure.
  int32_t Dearomatize(bool TryH, int32_t MaxNHToAdd, const std::vector<bool>& AromaAtoms);
};

// The next valence of an element after V: for "R " 2 after 1 and 3 after 2; for "N " 5
// after 3; else the first valence of the element's row of the valence model above V; 0 when
// none.
int32_t NextValence(std::u16string_view Name, int32_t V);

// The most candidate combinations one attempt tries before it gives up.
inline constexpr int32_t MaxKekuleCombinations = 100000;

// Kekulizes Mol in place. True on success, also when Mol has no aromatic bond; False leaves
// Mol as it was. AddedH counts the hydrogens placed; MaxAtomsWithoutDouble is the largest
// number of atoms of a group left without a double bond.
bool KekulizeMolecule(TMolecule* Mol, bool TryH, int32_t& AddedH, int32_t& MaxAtomsWithoutDouble,
                      int32_t MaxNHToAdd, uint32_t Flags);
bool KekulizeMoleculeSimple(TMolecule* Mol, bool TryH, int32_t MaxNHToAdd, uint32_t Flags);

// The work of a kekulization is spent from the caller's budget (core/workbudget.h), in the
// Rings stage, at the prices of WorkSteps: each trial form (a placement, a reading of the bonds
// out of rings) costs the atoms of its system (PerTrialFormAtom each); each placement decided
// one PerRingCheck and one for each ring it checks; each step of an exact matching, each search
// of rings (a macrocycle's inner rings, a crossed double bond's ring, the bonds in no small
// ring) and the depth-first search of the rings the bonds and atoms they look at
// (PerRingSearchBond); each molecule a form or placement is written into, and each round of a
// placement's invariants, its atoms (PerPlacedAtom); each comparison of two placements whose
// invariants agree what TMolecule::Equal charges. Each name asked of a placement is paid by
// the namer (WorkSteps::NamingPrice of the atoms it is given, in the Naming stage); where the
// budget cannot pay for every name the forms ask, it is ended (EndNow) before the first is
// asked. Past the budget the answer is OverBudget.

enum class TKekuleAnswer {
  Done,                 // one compound: Mol in Kekule form
  NoKekuleForm,         // some system has none that names the drawn compound
  Ambiguous,            // the placements of the left-out hydrogens name different compounds
  OverBudget,           // the budget ran out
  FormsDiffer,          // its Kekule forms name different compounds (KekuleFormsDifferText)
  NoChainForm,          // an aromatic bond outside every ring whose atoms no Kekule form gives a
                        // double bond each
  ChainReadDifferently, // an aromatic bond outside every ring in a system that common
                        // readers take as different compounds
  ExocyclicReadDifferently, // an aromatic bond from a ring to an atom outside it that readers
                            // take as double or as single, giving different compounds
};
// Why a structure whose Kekule forms name different compounds is refused.
inline constexpr char16_t KekuleFormsDifferText[] =
    u"The aromatic rings may be drawn in Kekule forms that give their double bonds different "
    u"E or Z, which the file does not state: the structure cannot be named";
// The standard InChI of a molecule in Kekule form; empty when it has none.
using TStdInchiOf = std::function<std::u16string(const TMolecule&)>;

// Every aromatic system of Mol in Kekule form over the hydrogens its atoms carry. Each atom
// drawn aromatic without a drawn double bond that has room for one gets one double bond
// among its aromatic bonds; where the hydrogens it carries leave it no room (a reader that
// counted an open chain's aromatic bond as single: C:C read as CH3-CH3), it first loses
// those that take the double bond's place, unless its valence is stated. An atom with an
// aromatic bond outside every ring (an open chain's, a bond out of a ring) must get its double
// bond among its aromatic bonds: a system with no such form (C:C:C, a methyl drawn aromatic
// on a ring) is NoChainForm, as the toolkits read such a file as a radical or as another
// compound. Two kinds of atoms out of a ring read otherwise:
// - one whose valence its bonds fill, counting the aromatic ones single, that gives a ring a
//   lone pair (an uncharged N, P, As, Sb, Bi or B of three bonds, O, S, Se or Te of two) or
//   has a double or triple bond of its own (S(=O)2Me, C#N, an acyl's C=O): its aromatic bonds
//   are single, the ring keeping its own double bond (PhNMe2, PhOMe, PhB(OH)2, PhSO2Me);
// - one whose only aromatic bond comes from a ring atom aromatic in its ring, and whose
//   hydrogens gave way to that bond's double bond (the C=O, C=S, C=NH of a lactam, thione or
//   imine typed aromatic, a hydroxyl's or an amino group's bond typed aromatic): readers take
//   it as the double bond out of the ring (the outer atom losing its hydrogen) or as the single
//   bond with the ring keeping its own (a lactim). The two drawings leave the ring atoms of
//   opposite parity, so that at most one of them has a Kekule form as it stands, the other
//   only with a hydrogen the file leaves out on a ring atom (a lactam's N-H), which one reader
//   places and another puts elsewhere: the system is refused, NoChainForm where the double
//   bond out has no Kekule form (phenol, a methyl drawn aromatic on a ring),
//   ExocyclicReadDifferently otherwise (lumazine, quinoxaline-2,3-dione, xanthine,
//   2-hydroxypyridine with its C-O typed aromatic).
// A system with such a bond that holds a cation, or a ring atom with one whose ring is not
// drawn aromatic through it (a quinone's C=O, fulvene's exocyclic bond drawn aromatic), is
// ChainReadDifferently: the toolkits read it as different compounds.
// Where a system has pyrrole-type atoms (ring N, P or As of two connections without
// hydrogen) the drawing may have left out their hydrogens: every placement on them is tried
// (none, two, four ... as the atoms pair up), and a form names the drawn compound only where
// no such atom is left with neither a double bond nor a hydrogen and every ring of five to
// seven atoms the file marks aromatic with such an atom holds 4n + 2 pi electrons by itself or
// with one ring fused to it (indolizine); in a system with a larger ring its small rings do
// not span (porphine, a corrole, a diazocine) each inner ring must hold 4n + 2 instead (the
// smallest ring of more than seven atoms through a bond of no small ring: a porphyrin's path
// through its four nitrogens, one for each porphyrin of an array). An atom with a drawn double bond
// out of its system gives its ring one electron along a chain (to a carbon, along a larger ring),
// none on C=O. Of the placements of one count those leaving the most rings aromatic by themselves
// stay; where the form with none leaves every such ring aromatic by itself it stays alone (a placed
// hydrogen would leave its ring odd or 4n: the system has no hydrogen to place). Ring ions
// (AromaticRingIon) take no double bond. Kekule forms are found by an exact maximum matching.
// Where the hydrogens may sit in several ways, each system's placements are compared with the
// other systems held at their first: Done when they are one molecule, or when InchiOf gives
// each the same standard InChI (each call paid from Budget), the first placement then written
// into Mol; NoKekuleForm when a system has none.
// With InchiOf, a system with aromatic bonds in no ring of seven atoms or fewer (a
// macrocycle's, an open chain's: a double bond there has its E or Z in the standard InChI)
// is named in every form the file allows: every placement, and in each every distinct set of
// double bonds among those bonds (found by matchings with those bonds fixed in turn: at most
// one matching per bond for each set found, each paid from Budget), over every combination of
// such systems; one name differing only in its double-bond layer is FormsDiffer, in more
// Ambiguous. A bond drawn aromatic with either geometry (stereo digit 7) takes no part: the
// double bond it becomes keeps its either geometry. A system of which an atom has a double bond
// drawn with either geometry in a ring larger than seven atoms (a porphyrin drawn aromatic in
// part, its meso double bonds crossed) is FormsDiffer too: another Kekule form of that ring
// moves the double bond to where the file's coordinates give it an E or Z. Every name is paid
// before the first is asked: past Budget the answer is OverBudget. Any answer but Done leaves
// Mol as it was.
TKekuleAnswer KekulizeAromaticSystems(TMolecule* Mol, const TStdInchiOf& InchiOf,
                                      TWorkBudget& Budget);
// The same without InChIs, within the caller's budget too.
TKekuleAnswer KekulizeAromaticSystems(TMolecule* Mol, TWorkBudget& Budget);

// A maximum matching of the graph Adj (each vertex's neighbours, both ways) by Edmonds'
// blossom algorithm, its work spent from Budget: the number of pairs, -1 past the budget.
// Mate gets each vertex's partner, -1 for none.
int32_t MaximumMatching(const std::vector<std::vector<int32_t>>& Adj, std::vector<int32_t>& Mate,
                        TWorkBudget& Budget);

// Start-up: the molfile-text check reaches the kekulization through its slot.
void InitKekulize();
void DoneKekulize();
