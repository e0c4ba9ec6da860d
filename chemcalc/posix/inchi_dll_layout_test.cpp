// Our declaration of the library's records against the published header of the system's
// library (Debian libinchi-dev).
#include "chemcalc/inchi_dll_api.h"

#include <gtest/gtest.h>

#include <cstddef>

#include <inchi_api.h>

namespace {

// Position and size are both compared, since swapped fields of equal size differ only in their
// offset. It is a macro because a member name cannot be passed to a function or template. It
// expands to two statements, so it needs braces as the body of an if or a loop.
#define TBX_SAME_FIELD(Rec, Field)                                                            \
  EXPECT_EQ(offsetof(libinchi::Rec, Field), offsetof(::Rec, Field)) << #Rec "." #Field;      \
  EXPECT_EQ(sizeof(libinchi::Rec::Field), sizeof(::Rec::Field)) << #Rec "." #Field

// Total sizes are compared besides the fields, which catches a missing field or padding at the end
// that no offset would show. EXPECT lets one run list all the differences.
TEST(InchiApiLayout, RecordsMatchThePublishedHeader) {
  // The literal pins the header's own record; the other sizes are only compared with each other.
  EXPECT_EQ(sizeof(::inchi_Atom), 120u);
  EXPECT_EQ(sizeof(libinchi::inchi_Atom), sizeof(::inchi_Atom));
  TBX_SAME_FIELD(inchi_Atom, x);
  TBX_SAME_FIELD(inchi_Atom, y);
  TBX_SAME_FIELD(inchi_Atom, z);
  TBX_SAME_FIELD(inchi_Atom, neighbor);
  TBX_SAME_FIELD(inchi_Atom, bond_type);
  TBX_SAME_FIELD(inchi_Atom, bond_stereo);
  TBX_SAME_FIELD(inchi_Atom, elname);
  TBX_SAME_FIELD(inchi_Atom, num_bonds);
  TBX_SAME_FIELD(inchi_Atom, num_iso_H);
  TBX_SAME_FIELD(inchi_Atom, isotopic_mass);
  TBX_SAME_FIELD(inchi_Atom, radical);
  TBX_SAME_FIELD(inchi_Atom, charge);

  EXPECT_EQ(sizeof(libinchi::inchi_Stereo0D), sizeof(::inchi_Stereo0D));
  TBX_SAME_FIELD(inchi_Stereo0D, neighbor);
  TBX_SAME_FIELD(inchi_Stereo0D, central_atom);
  TBX_SAME_FIELD(inchi_Stereo0D, type);
  TBX_SAME_FIELD(inchi_Stereo0D, parity);

  EXPECT_EQ(sizeof(libinchi::inchi_Input), sizeof(::inchi_Input));
  TBX_SAME_FIELD(inchi_Input, atom);
  TBX_SAME_FIELD(inchi_Input, stereo0D);
  TBX_SAME_FIELD(inchi_Input, szOptions);
  TBX_SAME_FIELD(inchi_Input, num_atoms);
  TBX_SAME_FIELD(inchi_Input, num_stereo0D);

  EXPECT_EQ(sizeof(libinchi::inchi_InputINCHI), sizeof(::inchi_InputINCHI));
  TBX_SAME_FIELD(inchi_InputINCHI, szInChI);
  TBX_SAME_FIELD(inchi_InputINCHI, szOptions);

  // The four members are strings returned by the library. A wrong offset would hand out one string
  // in place of another without any compile error.
  EXPECT_EQ(sizeof(libinchi::inchi_Output), sizeof(::inchi_Output));
  TBX_SAME_FIELD(inchi_Output, szInChI);
  TBX_SAME_FIELD(inchi_Output, szAuxInfo);
  TBX_SAME_FIELD(inchi_Output, szMessage);
  TBX_SAME_FIELD(inchi_Output, szLog);

  EXPECT_EQ(sizeof(libinchi::inchi_OutputStruct), sizeof(::inchi_OutputStruct));
  TBX_SAME_FIELD(inchi_OutputStruct, atom);
  TBX_SAME_FIELD(inchi_OutputStruct, stereo0D);
  TBX_SAME_FIELD(inchi_OutputStruct, num_atoms);
  TBX_SAME_FIELD(inchi_OutputStruct, num_stereo0D);
  TBX_SAME_FIELD(inchi_OutputStruct, szMessage);
  TBX_SAME_FIELD(inchi_OutputStruct, szLog);
  TBX_SAME_FIELD(inchi_OutputStruct, WarningFlags);
}

// The first five names on the right are macros and cannot take a "::" prefix; the last three are
// global names that need it to be told apart from those in libinchi. MaxBondsPerAtom and
// ElementNameLen also have to agree for the record layouts above to match.
TEST(InchiApiLayout, ConstantsMatchThePublishedHeader) {
  EXPECT_EQ(libinchi::MaxBondsPerAtom, MAXVAL);
  EXPECT_EQ(libinchi::ElementNameLen, ATOM_EL_LEN);
  EXPECT_EQ(libinchi::HydrogenIsotopes, NUM_H_ISOTOPES);
  EXPECT_EQ(libinchi::IsotopicShiftFlag, ISOTOPIC_SHIFT_FLAG);
  EXPECT_EQ(libinchi::NoAtom, NO_ATOM);
  EXPECT_EQ(libinchi::INCHI_BOND_STEREO_SINGLE_2DOWN, ::INCHI_BOND_STEREO_SINGLE_2DOWN);
  EXPECT_EQ(libinchi::INCHI_BOND_STEREO_DOUBLE_EITHER, ::INCHI_BOND_STEREO_DOUBLE_EITHER);
  EXPECT_EQ(libinchi::INCHI_RADICAL_DOUBLET, ::INCHI_RADICAL_DOUBLET);
}

} // namespace
