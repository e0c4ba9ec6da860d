// The verdict of the label reader: which of a label's readings give its answer. Each reading's
// best bondings are weighed by the conventions of condensed formulas, then by how far the
// reading departs from the text as written; the answer is the molecule of the best, taken only
// where every other reading as good gives the same molecule, and where a reading that departs
// less from the text bonds, the best of those gives it too ("OSHN" turned round is no N(SH)-O
// where NHS(O) reads), compared exactly (SameLabelMolecule, the one comparison of the reader).
// Bound: at most MaxTiedBondings molecules kept per reading and kind, each compared once with the
// first.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "molecule/labelbonding.h"

class TFromTextMolecule;

// Two readings give one molecule: compared exactly (isomorphism of atoms, charges,
// hydrogens and bonds), on copies, as the comparison prepares what it compares. The copies
// cost WorkSteps::PerComparedAtom an atom of Budget, the comparison what TMolecule::Equal
// charges; false once Budget has ended.
bool SameLabelMolecule(const TFromTextMolecule& A, const TFromTextMolecule& B, TWorkBudget& Budget);

// The readings of one kind (as written, or turned round) offered with their best bondings.
class TVerdict {
public:
  struct TKey {
    int32_t TwinBonds, OxygenPairs, CarbonEntry, Bridges, Raised, Penalty;
    auto operator<=>(const TKey&) const = default;
  };
  // A reading's best bondings; Penalty: how far the reading departs from the text (steps).
  // A reading with more ties than were kept leaves the verdict undecided where it is best.
  void Offer(const TBondings& B, int32_t Penalty);
  bool Empty() const { return Best.empty(); }

  // The one molecule of Verdicts: the best of each that reads, which must all be one
  // molecule, however the kinds' weights compare (the text says neither); nil where nothing
  // reads, the best readings give different molecules, or Budget ends while they are compared
  // (SameLabelMolecule).
  static std::unique_ptr<TFromTextMolecule> Answer(std::initializer_list<const TVerdict*> Verdicts,
                                                   TWorkBudget& Budget);

private:
  TKey Key{};
  std::vector<std::shared_ptr<TFromTextMolecule>> Best; // nil stands for ties not kept
  // The best of the readings that depart least from the text (the penalty weighed first): a
  // reading that departs more wins only where these give its molecule too.
  std::pair<int32_t, TKey> ClosestKey{};
  std::vector<std::shared_ptr<TFromTextMolecule>> Closest;
};

// How a second reading of a label (its plain units where a compound rule was applied, or
// another reader's) is weighed against the answer.
enum class TSecondReading {
  MayFail, // where it gives no molecule the answer stands
  MustRead // where it gives no molecule the label is refused
};
// Whether the answer stands beside a second reading's molecule (nil: none): the same molecule
// (SameLabelMolecule, paid from Budget), or none where Kind allows it.
bool SecondReadingAgrees(const TFromTextMolecule& Answer, const TFromTextMolecule* Second,
                         TSecondReading Kind, TWorkBudget& Budget);

// A reading's group written as a chemist reads it from its attachment, so that a refusal can
// name it: each atom with its mass number, hydrogens and sign, a branch in parentheses, a
// double or triple bond as "=" or "#", a ring closed by a digit, another species after a "."
// ("C(=O)OCH3", "OC(=O)CH3", "C1=CHCH=C(Cl)CH=[CH]1"). Atoms in the order the reading numbers them.
std::u16string ReadingWritten(const TMolecule& M);
