// The molecule model's switches that belong to no single molecule: how stereo counts in
// comparisons and which search variants are active. Each thread has its own set.
#pragma once
#include <cstdint>

#include "core/zyxsys.h"

class TGlobalMolParams : public TBaseObject {
  TBX_CLASS_NAME(TGlobalMolParams)
public:
  bool UseStereo = true;
  bool UseEZStereo = false;
  bool UseRSStereo = true;
  bool DirectedStereoWedges = true;
  bool UseHinderedRotationStereo = false;
  bool SSSearchOnlyMarkush = false;
  bool StrSearchOnlyMarkush = false;
  bool SSSearchSeveralFragments = false;
  bool SSSCompsCanIntersect = true;
  bool SSSFindAtLeastOne = false;
  bool SSSearchFixedBondsInAromatic = true;
  bool SSSearchNotChargedOnCharged = false;
  bool UseSepHWhenSearch = true;
  bool UseSepHWhenSSSearch = false;
  bool ConsiderThinStereoEndOnly = false;
};

// The calling thread's parameters ("moleculs.GlobalMolParams").
TGlobalMolParams& GlobalMolParams();
