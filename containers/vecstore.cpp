// The stored forms of the vectors.
#include "containers/boolvector.h"
#include "containers/indexvector.h"
#include "containers/numvector.h"
#include "containers/strlst.h"

void TVector::WriteItems(TBaseStream&) const { RaiseAbstractUnknown(); }
void TVector::ReadItems(TBaseStream&) { RaiseAbstractUnknown(); }
uint16_t TVector::ReadElemSize(TBaseStream&) { RaiseAbstractUnknown(); }
void TVector::WriteElemSize(TBaseStream&) const { RaiseAbstractUnknown(); }
void TVector::WriteToStream(TBaseStream&) const { RaiseAbstractUnknown(); }
void TVector::ReadFromStream(TBaseStream&) { RaiseAbstractUnknown(); }

void TIndexVector::WriteItems(TBaseStream&) const { RaiseAbstractUnknown(); }
void TIndexVector::ReadItems(TBaseStream&) { RaiseAbstractUnknown(); }

void TPointerVector::WriteToStream(TBaseStream&) const { Error(IDS_VEC_METHOD_NOT_APPLICABLE); }
void TPointerVector::ReadFromStream(TBaseStream&) { Error(IDS_VEC_METHOD_NOT_APPLICABLE); }

void TBoolVector::WriteItems(TBaseStream&) const { RaiseAbstractUnknown(); }
void TBoolVector::ReadItems(TBaseStream&) { RaiseAbstractUnknown(); }
void TBoolVector::WriteToStream(TBaseStream&) const { RaiseAbstractUnknown(); }
void TBoolVector::ReadFromStream(TBaseStream&) { RaiseAbstractUnknown(); }
