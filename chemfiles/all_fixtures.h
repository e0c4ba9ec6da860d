// Every hand-written MOL fixture of the chemfiles tests in one table, by the file name it is
// written under: the interop test rewrites those marked (tools/molrewrite), and the fuzz
// targets start from all of them (fuzz/fixture_seeds.cpp writes them out, CR LF line ends).
// The texts live in the fixture headers only; no copy of them is kept as a file.
#pragma once
#include <string_view>

#include "chemfiles/interop_fixtures.h"
#include "chemfiles/roundtrip_fixtures.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/toolkit_fixtures.h"
#include "chemfiles/v3000_fixtures.h"

// One row of the table: a plain aggregate that owns nothing, so the rows can be built at compile
// time and cost nothing at start-up. The rows fill it by position, the name first, then the text
// and the flag, so a member added or moved here has to be matched in TBX_FIXTURE and in the one
// row that is spelled out without it.
struct TFixtureFile {
  // The macro makes this from the constant's name without its namespace, so two headers using one
  // name would give two texts the same file name. That is why v3test::k_glycine_zwitterion_v3000
  // has its row written by hand as "glycine_zwitterion_drawn_v3000": toolkittest has a fixture of
  // the same name, which keeps the plain one. Nothing here checks for duplicates at compile time.
  std::string_view Name; // unique; "_v3000" at the end for a V3000 table
  // A view of the constant in the fixture header, not a copy. The constant must therefore last as
  // long as the program and be usable at compile time, or the constexpr table below will not
  // build.
  std::string_view Text;
  // False for the rows of sdtest and v3test, true for those of rttest, toolkittest and
  // interoptest. True does not promise that our reader takes the file: the names in
  // RefusedFixtures, such as indole_aromatic, are marked true here as well, so code that walks the
  // interop rows has to look there before it expects any output.
  bool Interop;          // written back and read by an independent reader
};

// clang-format off
#define TBX_FIXTURE(Space, Name, Interop) TFixtureFile{#Name, Space::k_##Name, Interop}
// Each macro row names its fixture once and gets both the file name and the constant from it:
// TBX_FIXTURE(sdtest, ethanol, false) becomes TFixtureFile{"ethanol", sdtest::k_ethanol, false}. A
// constant added to a fixture header does not show up here by itself; it needs its own row.
// Renaming a constant without its row stops the build, but RefusedFixtures repeats names as plain
// strings, so a rename there has to be made by hand. The array takes its size from the rows, and
// being inline it is one object however many sources include it.
inline constexpr TFixtureFile FixtureFiles[] = {
    TBX_FIXTURE(sdtest, ethanol, false),
    TBX_FIXTURE(sdtest, acetic_acid, false),
    TBX_FIXTURE(sdtest, benzene, false),
    TBX_FIXTURE(sdtest, pyridine, false),
    TBX_FIXTURE(sdtest, glycine_zwitterion, false),
    TBX_FIXTURE(sdtest, ammonium, false),
    TBX_FIXTURE(sdtest, methyl_radical, false),
    TBX_FIXTURE(sdtest, methane_13c, false),
    TBX_FIXTURE(sdtest, methane_d1, false),
    TBX_FIXTURE(v3test, alanine_v2000, false),
    TBX_FIXTURE(v3test, alanine_v3000, false),
    TBX_FIXTURE(v3test, methane_13c_v3000, false),
    TFixtureFile{"glycine_zwitterion_drawn_v3000", v3test::k_glycine_zwitterion_v3000, false},
    TBX_FIXTURE(rttest, rgroup_query_v3000, true),
    TBX_FIXTURE(rttest, ethanol_nested_block_v3000, true),
    TBX_FIXTURE(rttest, propanediol_mul_v3000, true),
    TBX_FIXTURE(rttest, benzoic_acid_sup, true),
    TBX_FIXTURE(rttest, custom_label_v3000, true),
    TBX_FIXTURE(rttest, quoted_labels_v3000, true),
    TBX_FIXTURE(rttest, rgroups, true),
    TBX_FIXTURE(rttest, ethanol_mapped, true),
    TBX_FIXTURE(rttest, acetic_acid_pka, true),
    TBX_FIXTURE(rttest, alanine_abs_v3000, true),
    TBX_FIXTURE(rttest, query_bonds, true),
    TBX_FIXTURE(toolkittest, nitrobenzene_v2000, true),
    TBX_FIXTURE(toolkittest, nitromethane_v2000, true),
    TBX_FIXTURE(toolkittest, glycine_zwitterion_v2000, true),
    TBX_FIXTURE(toolkittest, tetramethylammonium_v2000, true),
    TBX_FIXTURE(toolkittest, ammonium_chloride_v2000, true),
    TBX_FIXTURE(toolkittest, hydroxide_v2000, true),
    TBX_FIXTURE(toolkittest, pyridinium_v2000, true),
    TBX_FIXTURE(toolkittest, pyridine_n_oxide_v2000, true),
    TBX_FIXTURE(toolkittest, methyl_azide_v2000, true),
    TBX_FIXTURE(toolkittest, ozone_v2000, true),
    TBX_FIXTURE(toolkittest, benzenediazonium_v2000, true),
    TBX_FIXTURE(toolkittest, sodium_borohydride_v2000, true),
    TBX_FIXTURE(toolkittest, iron_cyclopentadienide_v2000, true),
    TBX_FIXTURE(toolkittest, methyl_radical_v2000, true),
    TBX_FIXTURE(toolkittest, triplet_methylene_v2000, true),
    TBX_FIXTURE(toolkittest, nitrobenzene_v3000, true),
    TBX_FIXTURE(toolkittest, nitromethane_v3000, true),
    TBX_FIXTURE(toolkittest, glycine_zwitterion_v3000, true),
    TBX_FIXTURE(toolkittest, tetramethylammonium_v3000, true),
    TBX_FIXTURE(toolkittest, ammonium_chloride_v3000, true),
    TBX_FIXTURE(toolkittest, hydroxide_v3000, true),
    TBX_FIXTURE(toolkittest, pyridinium_v3000, true),
    TBX_FIXTURE(toolkittest, pyridine_n_oxide_v3000, true),
    TBX_FIXTURE(toolkittest, methyl_azide_v3000, true),
    TBX_FIXTURE(toolkittest, ozone_v3000, true),
    TBX_FIXTURE(toolkittest, benzenediazonium_v3000, true),
    TBX_FIXTURE(toolkittest, sodium_borohydride_v3000, true),
    TBX_FIXTURE(toolkittest, iron_cyclopentadienide_v3000, true),
    TBX_FIXTURE(toolkittest, methyl_radical_v3000, true),
    TBX_FIXTURE(toolkittest, triplet_methylene_v3000, true),
    TBX_FIXTURE(interoptest, trichloroethane_mul, true),
    TBX_FIXTURE(interoptest, dimethoxyethane_mul_v3000, true),
    TBX_FIXTURE(interoptest, ethyl_radical_marker_v3000, true),
    TBX_FIXTURE(interoptest, cys_cysteamine_templates_v3000, true),
    TBX_FIXTURE(interoptest, ethanol_maps_v3000, true),
    TBX_FIXTURE(interoptest, propanol_hilite_v3000, true),
    TBX_FIXTURE(interoptest, atom_list_query, true),
    TBX_FIXTURE(interoptest, atom_list_query_v3000, true),
    TBX_FIXTURE(interoptest, methylfuran_aromatic, true),
    TBX_FIXTURE(interoptest, thiophene_aromatic, true),
    TBX_FIXTURE(interoptest, oxazole_aromatic, true),
    TBX_FIXTURE(interoptest, benzofuran_aromatic, true),
    TBX_FIXTURE(interoptest, indole_aromatic, true),
    TBX_FIXTURE(interoptest, pyridinium_aromatic, true),
    TBX_FIXTURE(interoptest, ethylbenzene_sup, true),
    TBX_FIXTURE(interoptest, nitrobenzene_sup, true),
    TBX_FIXTURE(interoptest, alkanediol_mul51, true),
    TBX_FIXTURE(interoptest, polystyrene_ph_sru, true),
    TBX_FIXTURE(interoptest, styrene_label_v3000, true),
    TBX_FIXTURE(interoptest, ethanol_data_items, true),
    TBX_FIXTURE(interoptest, styrene_lone_label_v3000, true),
    TBX_FIXTURE(interoptest, pva_sru_no_brackets, true),
    TBX_FIXTURE(interoptest, ethylene_propylene_cop, true),
    TBX_FIXTURE(interoptest, ethanol_note_dat, true),
    TBX_FIXTURE(interoptest, polyethylene_ht_sru, true),
    TBX_FIXTURE(interoptest, acetate_label_v3000, true),
    TBX_FIXTURE(interoptest, acetate_lone_label_v3000, true),
    TBX_FIXTURE(interoptest, propanediol_mul_no_parent, true),
    TBX_FIXTURE(interoptest, header_lines_only, true),
    TBX_FIXTURE(interoptest, polyethylene_n_plus_1, true),
    TBX_FIXTURE(interoptest, ethanol_long_note_v3000, true),
    TBX_FIXTURE(interoptest, and1_in_superatom_v3000, true),
    TBX_FIXTURE(interoptest, or1_in_superatom_abs_v3000, true),
    TBX_FIXTURE(interoptest, racemic_ala_residue_v3000, true),
    TBX_FIXTURE(interoptest, ethyl_attachment_points, true),
    TBX_FIXTURE(interoptest, methanol_attachment_points_v3000, true),
    TBX_FIXTURE(interoptest, glycol_link_node, true),
    TBX_FIXTURE(interoptest, glycol_link_node_v3000, true),
    TBX_FIXTURE(interoptest, reaction_after_bom, true),
    TBX_FIXTURE(interoptest, reaction_after_blank, true),
    TBX_FIXTURE(interoptest, reaction_after_comment, true),
    TBX_FIXTURE(interoptest, reaction_after_dollars, true),
    TBX_FIXTURE(interoptest, rdfile_after_bom, true),
    TBX_FIXTURE(interoptest, rgroup_file_after_blank, true),
    TBX_FIXTURE(interoptest, alanine_water_joined, true),
    TBX_FIXTURE(interoptest, alanine_twice_joined_v3000, true),
};
// The interop fixtures our reader must refuse (files that disagree with themselves, or that
// readers take three ways: an aromatic N-H with valence field 4): nothing is written of them,
// and the search refuses them (tools/interop_check.py lists them too).
inline constexpr std::string_view RefusedFixtures[] = {
    "header_lines_only", "reaction_after_bom", "reaction_after_blank", "reaction_after_comment",
    "reaction_after_dollars", "rdfile_after_bom", "rgroup_file_after_blank",
    "alanine_water_joined", "alanine_twice_joined_v3000", "indole_aromatic"};
#undef TBX_FIXTURE
// clang-format on
