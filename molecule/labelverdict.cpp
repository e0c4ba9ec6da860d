#include "molecule/labelverdict.h"

#include <algorithm>

#include "molecule/fromtext.h"

bool SameLabelMolecule(const TFromTextMolecule& A, const TFromTextMolecule& B,
                       TWorkBudget& Budget) {
  if (!Budget.Spend(WorkSteps::PerComparedAtom * (int64_t(A.AtomsCount()) + B.AtomsCount())))
    return false;
  const std::unique_ptr<TFromTextMolecule> a = TMolecule::MakeCopy<TFromTextMolecule>(&A);
  const std::unique_ptr<TFromTextMolecule> b = TMolecule::MakeCopy<TFromTextMolecule>(&B);
  return a->Equal(b.get(), false, Budget);
}

void TVerdict::Offer(const TBondings& B, int32_t Penalty) {
  for (const TBonding& b : B.Best) {
    const TKey k{b.Score.TwinBonds, b.Score.OxygenPairs, b.Score.CarbonEntry, b.Score.Bridges,
                 b.Score.Raised, Penalty};
    if (!Best.empty() && k > Key) continue;
    if (Best.empty() || k < Key) Best.clear(), Key = k;
    Best.push_back(b.Mol);
    if (B.TooManyTies) Best.push_back(nullptr); // stands for the ties not kept
  }
}

std::unique_ptr<TFromTextMolecule> TVerdict::Answer(std::initializer_list<const TVerdict*> Verdicts,
                                                    TWorkBudget& Budget) {
  std::vector<const TFromTextMolecule*> all;
  for (const TVerdict* v : Verdicts)
    for (const auto& m : v->Best) all.push_back(m.get());
  if (all.empty()) return nullptr;
  if (std::find(all.begin(), all.end(), nullptr) != all.end()) return nullptr;
  for (size_t k = 1; k < all.size(); ++k)
    if (!SameLabelMolecule(*all.front(), *all[k], Budget)) return nullptr;
  auto m = std::make_unique<TFromTextMolecule>();
  m->CopyM(all.front(), true);
  return m;
}

bool SecondReadingAgrees(const TFromTextMolecule& Answer, const TFromTextMolecule* Second,
                         TSecondReading Kind, TWorkBudget& Budget) {
  if (!Second) return Kind == TSecondReading::MayFail;
  return SameLabelMolecule(Answer, *Second, Budget);
}
