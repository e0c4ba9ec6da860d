// Textbook molecules for the formula, equality and substructure tests, written with the
// perception tests' builder (ring bonds in ring codes) and perceived, so that aromatic rings
// carry their flags.
#pragma once
#include <memory>

#include "molecule/mol_dataspecialbond.h"
#include "molecule/perception_testutil.h"

// A namespace of their own: the ring tests have skeletons of the same names.
namespace molchem {

inline std::unique_ptr<TMolecule> Perceived(std::unique_ptr<TMolecule> M) {
  M->Research();
  return M;
}

inline std::unique_ptr<TMolecule> Methanol() { return BuildMol({{u"C", 3}, {u"O", 1}}, "1-2"); }
inline std::unique_ptr<TMolecule> Ethanol() {
  return BuildMol({{u"C", 3}, {u"C", 2}, {u"O", 1}}, "1-2 2-3");
}
inline std::unique_ptr<TMolecule> Benzene() {
  return Perceived(BuildMol(Carbons(6, 1), "1=2 2-3 3=4 4-5 5=6 6-1"));
}
inline std::unique_ptr<TMolecule> Toluene() {
  return Perceived(
      BuildMol({{u"C", 3}, {u"C"}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}},
               "1-2 2=3 3-4 4=5 5-6 6=7 7-2"));
}
inline std::unique_ptr<TMolecule> Naphthalene() {
  return Perceived(BuildMol({{u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}, {u"C", 1},
                             {u"C", 1}, {u"C", 1}, {u"C", 1}, {u"C"}},
                            "1=2 2-3 3=4 4-5 5=10 10-1 5-6 6=7 7-8 8=9 9-10"));
}
// Caffeine, 1,3,7-trimethylxanthine: the N7 methyl first, then the imidazole ring.
inline std::unique_ptr<TMolecule> Caffeine() {
  return Perceived(BuildMol({{u"C", 3},
                             {u"N"},
                             {u"C", 1},
                             {u"N"},
                             {u"C"},
                             {u"C"},
                             {u"C"},
                             {u"O"},
                             {u"N"},
                             {u"C"},
                             {u"O"},
                             {u"N"},
                             {u"C", 3},
                             {u"C", 3}},
                            "1-2 2-3 3=4 4-5 5=6 6-2 6-7 7=8 7-9 9-10 10=11 10-12 12-5 12-13 "
                            "9-14"));
}

// Chlorobenzene with the chlorine on any ring carbon: a Markush bond from the chlorine (atom
// 7) to the six ring atoms. Plain: the chlorine bonded to atom 1 instead.
inline std::unique_ptr<TMolecule> MarkushChlorobenzene(bool Plain = false) {
  auto m = Benzene();
  m->AddAtom(u"Cl")->nH = 0;
  if (Plain) {
    m->SetNh(1, 0);
    m->SetBond(1, 7, bcSingle, true);
  } else {
    auto b = std::make_unique<TMolDataSpecialBond>(bcSingle);
    b->Atoms1()->AddAtomNum(7);
    for (int32_t a = 1; a <= 6; ++a) b->Atoms2()->AddAtomNum(a);
    m->SpecialBonds()->Insert(b.release());
  }
  return Perceived(std::move(m));
}

} // namespace molchem
