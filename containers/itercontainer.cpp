#include "containers/itercontainer.h"

#include <algorithm>

void TIteratorsContainer::AddIterPos(TMapPosition APos) {
  if (APos) FIters.emplace_back(APos);
}

void TIteratorsContainer::FreeIterPos(TMapPosition& APos) {
  if (!APos) return;
  // Only positions handed out by this container are freed: a stale copy or another
  // container's position must not be freed twice.
  auto it = std::find_if(FIters.begin(), FIters.end(),
                         [&](const std::unique_ptr<TBaseObject>& p) { return p.get() == APos; });
  if (it != FIters.end()) FIters.erase(it);
  APos = nullptr;
}
