// Writing a molecule to MOL and SD files: the features that decide between a V2000 and a
// V3000 connection table, and the start-up that connects the reader to the writers (the
// record of a molecule, the molecules of "M  ZZJ" labels, enhanced stereo of "M  ZZO"
// lines). The TSDFMolecule operations that write are declared in sdfmol.h.
#pragma once
#include <cstdint>
#include <memory>

class TMolecule;
class TMolFile;
struct TAtom;

// Features of a molecule that one table version can or cannot hold.
enum TMolfileFeature : uint32_t {
  mffTooManyAtoms = 0x0001,   // (V2000) more than 999 atoms or bonds, bio groups expanded
                              //   and multiple groups drawn out
  mffStereoSpecial = 0x0002,  // stereo kind 8, 10 or 11
  mffCoordination = 0x0004,   // (V2000) order 8 or 9 of another stereo kind
  mffKind18 = 0x0008,         // stereo kind 18
  mffDoubleKind5 = 0x0010,    // order 2 or 6 with stereo kind 5
  mffQuadruple = 0x0020,      // stereo kind 19
  mffSymmetricWedge = 0x0040, // order 1 or 5 with stereo kind 5 or 6
  mffAtomLabels = 0x0100,     // an atom label
  mffMarkush = 0x0200,        // (V2000) Markush bonds
  mffDelocBonds = 0x1000,     // (V2000) delocalised bonds
  mffDistrCharges = 0x2000,   // distributed charges
  mffMultipleNotHT = 0x4000,  // a multiple group that is not head-to-tail
  mffEnhStereo = 0x10000,     // (V3000) enhanced stereo
  mffLongAtomMap = 0x20000,   // (V2000) an atom map above 999, which its field cannot hold
  mffLongDataValue = 0x40000, // (V2000) a data group's value beyond MaxV2000DataValue
  mffRGroupDefs = 0x80000,    // (V2000) R-group definitions read from a V3000 file
  mffKeptV3000 = 0x100000,    // (V2000) a collection or a link node only V3000 holds
};

uint32_t MolfileFeatureFlags(TMolecule& Mol, bool V3000Mode);
// The two modes' features differ: the molecule needs a V3000 table.
bool NeedsV3000(TMolecule& Mol);

// ---- What the S-group export of bio sequences asks of the molfile side ----

// The molfile of a molecule as a V3000 table (the caller owns it); none when it cannot be
// built.
std::unique_ptr<TMolFile> MolFileOfMolecule(TMolecule& Mol);
// A molecule of one residue atom: a copy of the atom without its bonds, and a bio sequence
// over that atom alone.
std::unique_ptr<TMolecule> MoleculeOfResidueAtom(const TAtom& Atom);

// Start-up: the reader's slots for building records, reading label molecules and applying
// enhanced stereo are filled; shut-down empties them.
void InitSDFMolWrite();
void DoneSDFMolWrite();
