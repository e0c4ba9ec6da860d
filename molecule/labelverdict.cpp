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
  // Keeps the best of one kind: all with the best key, nil for ties not kept.
  const auto keep = [&](std::vector<std::shared_ptr<TFromTextMolecule>>& Kept, auto& At,
                        const auto& K, const TBonding& b) {
    if (!Kept.empty() && K > At) return;
    if (Kept.empty() || K < At) Kept.clear(), At = K;
    Kept.push_back(b.Mol);
    if (B.TooManyTies) Kept.push_back(nullptr);
  };
  for (const TBonding& b : B.Best) {
    const TKey k{b.Score.TwinBonds, b.Score.OxygenPairs, b.Score.CarbonEntry, b.Score.Bridges,
                 b.Score.Raised, Penalty};
    keep(Best, Key, k, b);
    keep(Closest, ClosestKey, std::pair(Penalty, k), b);
  }
}

std::unique_ptr<TFromTextMolecule> TVerdict::Answer(std::initializer_list<const TVerdict*> Verdicts,
                                                    TWorkBudget& Budget) {
  std::vector<const TFromTextMolecule*> all;
  for (const TVerdict* v : Verdicts) {
    for (const auto& m : v->Best) all.push_back(m.get());
    // Closest holds Best's molecules where the best departs least from the text.
    if (v->ClosestKey.first < v->Key.Penalty)
      for (const auto& m : v->Closest) all.push_back(m.get());
  }
  if (all.empty() || std::find(all.begin(), all.end(), nullptr) != all.end()) return nullptr;
  for (size_t k = 1; k < all.size(); ++k)
    if (!SameLabelMolecule(*all.front(), *all[k], Budget)) return nullptr;
  return TMolecule::MakeCopy<TFromTextMolecule>(all.front());
}

bool SecondReadingAgrees(const TFromTextMolecule& Answer, const TFromTextMolecule* Second,
                         TSecondReading Kind, TWorkBudget& Budget) {
  if (!Second) return Kind == TSecondReading::MayFail;
  return SameLabelMolecule(Answer, *Second, Budget);
}
