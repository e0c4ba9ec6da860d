// The base of the ordered maps and of the integer set: it keeps every position of a
// step-by-step walk that it handed out and has not got back, so that an abandoned walk
// leaks nothing.
#pragma once
#include <memory>
#include <vector>

#include "core/zyxsys.h"

// The opaque handle of a step-by-step walk; nil when no walk is open.
using TMapPosition = TBaseObject*;

class TIteratorsContainer : public TBaseObject {
  TBX_CLASS_NAME(TIteratorsContainer)
public:
  TIteratorsContainer() = default;
  TIteratorsContainer(const TIteratorsContainer&) = delete;
  TIteratorsContainer& operator=(const TIteratorsContainer&) = delete;
  // Frees every position still open.
  ~TIteratorsContainer() override = default;

  // Registers a position (nil does nothing); the container owns it from now on.
  virtual void AddIterPos(TMapPosition APos);
  // Unregisters and frees a position of this container, then sets the variable to nil.
  virtual void FreeIterPos(TMapPosition& APos);
  // Ends a walk early; nil does nothing.
  void CloseIterator(TMapPosition& APos) { FreeIterPos(APos); }

  // Number of positions open.
  int OpenPositions() const { return static_cast<int>(FIters.size()); }

private:
  std::vector<std::unique_ptr<TBaseObject>> FIters;
};
