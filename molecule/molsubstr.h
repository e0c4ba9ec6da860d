// Substructure search on the molecule (the TMolecule members ContainEx, MContainEx, the
// recursive matcher MContainIntEx and the atom and bond tests AtomsGreater and EqualBonds,
// declared in moleculs.h) and the memo of monomer compatibility it keeps per target.
#pragma once
#include <cstdint>

#include "core/coll.h"
#include "molecule/moleculs.h"

// The plain bond rule of the matchers: T the target's entry, Q the query's. Quadruple only
// with quadruple; a query bond flagged aromatic matches any target bond flagged aromatic; an
// aromatic target bond matches an unflagged query bond only with FixedBondsInAromatic; a
// chain-coded query bond matches the same multiplicity in ring or chain, a ring-coded one
// only the same ring code.
bool PlainBondsMatch(const TNeighbour& T, const TNeighbour& Q, bool FixedBondsInAromatic);

class TMolQueryMonoPair : public TBaseObject {
  TBX_CLASS_NAME(TMolQueryMonoPair)
public:
  TMolQueryMonoPair(int32_t aQAtom, int32_t aMAtom, bool aIsGood)
      : QAtom(aQAtom), MAtom(aMAtom), IsGood(aIsGood) {}
  int32_t QAtom;
  int32_t MAtom;
  bool IsGood;
};

// Answers of the monomer test per (query atom, target atom), sorted by query atom.
class TMolQueryMonoPairs : public TCollOf<TMolQueryMonoPair, TSortedColl> {
  TBX_COLL_CLASS(TMolQueryMonoPairs)
public:
  TMolQueryMonoPairs();
  int32_t Compare(void* Key1, void* Key2) const override;
  // The entry with both numbers; Index its position.
  bool SearchPair(int32_t QAtom, int32_t MAtom, int32_t& Index) const;
  // Target atom MAtom of Mol may stand for query atom QAtom as far as monomers go.
  bool IsGood(TMolecule* Mol, TMolecule* Query, int32_t MAtom, int32_t QAtom);
};
