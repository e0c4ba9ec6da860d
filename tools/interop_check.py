#!/usr/bin/python3
"""The reader side of the interop test: an independent reader (RDKit) reads every file that
tools/molrewrite wrote into DIR and compares each rebuilt file (NAME.auto, NAME.v3000,
NAME.v2000, NAME.again) with its reading of the original (NAME.orig): formula, charges,
radicals, isotopes, atom maps, canonical SMILES with stereo, S-groups (type; a data group's
field, its type and units, values and atoms; a polymer or multiple group's number of crossing
bonds and its label),
enhanced-stereo groups, for queries their atoms and bonds, and the SD data items of the
forms written as SD records (V3000 and V2000); Open Babel reads the files named in
OPEN_BABEL_READS. Where the original is no file RDKit reads as the molecule it is, the
molecule it must find in ours is given below. Exits 1, naming every difference, when one file
differs.

With --generated, compares the generated cases of tools/interop_gen.py that molrewrite
--generated rewrote in DIR: every form (GENERATED_FORMS) read by RDKit as the original, atom
by atom (element, charge, isotope, radical, alias, value), bond by bond, and group by group
(type, subtype, atoms, parent, label, connection, data); and our search answering each form as
it answers the original, the original as DIR/search.tsv pins it, and each order of a file's
groups alike. Fails, too, when fewer than FLOOR cases were compared.

usage: interop_check.py DIR | interop_check.py --generated DIR FLOOR
"""
import json
import os
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolDescriptors

import obabel_batch
import oracles

# The molecule to find where RDKit cannot read the original as it is meant: built in code,
# blocks RDKit 2022.09 does not read (R-group definitions, a drawing block inside the table,
# residue templates), and the radical marker of earlier writes, which RDKit reads as charge -1
# (255 as a byte).
EXPECTED_SMILES = {
    "bradykinin": Chem.MolToSmiles(Chem.MolFromSequence("RPPGFSPFR")),
    "rgroup_query_v3000": "[1*]c1ccccc1",
    "ethanol_nested_block_v3000": "CCO",
    "ethyl_radical_marker_v3000": "[CH2]C",
    # L-cysteine (the amino-acid template) joined to cysteamine (the chemical one).
    "cys_cysteamine_templates_v3000": "N[C@@H](CS)C(=O)NCCS",
}
# What the model cannot hold, with what RDKit then reads in our files: the system has one
# query bond for "single or aromatic" and "double or aromatic" (V2000 types 6 and 7).
KNOWN_DIFFERENCES = {
    ("query_bonds", "query"): "[#6][#6][#6]-&!@[#6]~[#7]",
    # A label with no atoms behind it is an alias in V2000 (a pseudo-atom with its text),
    # and a superatom group of its atom alone in V3000 only.
    ("styrene_lone_label_v3000", "sgroups"): [],
    # The same for a label with no "=": V3000 keeps it on the atom (ZYXLAB), which other
    # readers pass over.
    ("acetate_lone_label_v3000", "sgroups"): [],
    # A superatom inside a repeat unit is written with the unit as its parent, which this
    # original leaves unsaid (polystyrene_ph_sru_parent says it, and keeps it).
    ("polystyrene_ph_sru", "sgroups"): [("SRU", 2, "", "n"), ("SUP", "SRU")],
}
# Fixtures whose V2000 form the writer must refuse (1,100 atoms, a multiple group drawn out
# to 1,002, an atom map of 1,234, a value too long, R-group definitions, highlights, a link node
# repeated from twice), all others must
# have one. RDKit takes seconds for each file of the long chain,
# which our own tests read back: only the refusal is checked here.
V2000_REFUSED = {"chain_1100", "alkanediol_mul1000_v3000", "ethanol_long_note_v3000", "ethanol_maps_v3000",
                 "rgroup_query_v3000", "ethanol_nested_block_v3000", "propanol_hilite_v3000",
                 "glycol_link_node_v3000"}
# Files that disagree with themselves or that readers take three ways (an aromatic N-H with
# valence field 4), which our reader must refuse (NAME.refused holds its
# reason; chemfiles/all_fixtures.h RefusedFixtures and the variants of tools/molrewrite.cpp):
# nothing of them is written.
READER_REFUSED = {"propanediol_mul_count9", "propanediol_mul_parent_outside",
                  "ethanol_bond_count_over", "header_lines_only", "benzene_bond_count_short",
                  "acetic_acid_bond_count_short", "ethanol_bond_without_type",
                  "ethanol_charge_count_short", "ethanol_group_atom_99",
                  "ethanol_group_parent_cycle", "reaction_after_bom", "reaction_after_blank",
                  "reaction_after_comment", "reaction_after_dollars", "rdfile_after_bom",
                  "rgroup_file_after_blank", "alanine_water_joined", "alanine_twice_joined_v3000",
                  "indole_aromatic"}
# Of those, the files RDKit refuses too: a table whose lines disagree with its counts, a bond
# line without its type, a group naming an atom the table has not. (A charge line counting
# fewer entries than it holds RDKit reads by its count, a parent cycle it passes over.)
RDKIT_REFUSES = {"benzene_bond_count_short", "acetic_acid_bond_count_short",
                 "ethanol_bond_without_type", "ethanol_group_atom_99",
                 # Reactions, RD and R-group files whose header is not their first line (RDKit
                 # reads the first molecule of molfiles joined without "$$$$").
                 "reaction_after_bom", "reaction_after_blank", "reaction_after_comment",
                 "reaction_after_dollars", "rdfile_after_bom", "rgroup_file_after_blank"}
REFUSAL_ONLY = {"chain_1100"}
# Files a second independent reader (Open Babel) must read as the original: V3000 values
# that other readers take for a continued line unless quoted.
OPEN_BABEL_READS = {("acetate_label_v3000", "v3000"), ("acetate_lone_label_v3000", "v3000")}
FORMS = ("auto", "v3000", "v2000", "again")
# The forms written as whole SD records, data items and all; the others are molfile text.
SD_FORMS = ("v3000", "v2000")


def read(path):
    try:
        return Chem.MolFromMolFile(path, sanitize=True, removeHs=True, strictParsing=True)
    except Exception:  # RDKit raises on some malformed files, answers None on others
        return None


def without_rgroup_definitions(path):
    """The molecule of a file whose V3000 R-group definitions RDKit 2022.09 does not read: the
    file read without its RGROUP blocks (our writers keep them; our reader checks them)."""
    with open(path, encoding="latin-1") as fh:
        lines = fh.read().splitlines()
    kept, inside = [], 0
    for line in lines:
        if line.startswith("M  V30 BEGIN RGROUP"):
            inside += 1
        elif inside and line.startswith("M  V30 END RGROUP"):
            inside -= 1
            continue
        if not inside:
            kept.append(line)
    try:
        return Chem.MolFromMolBlock("\n".join(kept) + "\n", sanitize=True, removeHs=True, strictParsing=True)
    except Exception:
        return None


def data_items(path):
    """The SD data items of the file's first record, by name; None where RDKit reads none."""
    try:
        with open(path, "rb") as fh:
            mol = next(Chem.ForwardSDMolSupplier(fh, sanitize=False, removeHs=False), None)
    except Exception:
        return None
    return None if mol is None else dict(sorted(mol.GetPropsAsDict(False, False).items()))


def canonical_smarts(mol):
    ranks = list(Chem.CanonicalRankAtoms(mol, breakTies=True))
    order = sorted(range(mol.GetNumAtoms()), key=lambda i: ranks[i])
    return Chem.MolToSmarts(Chem.RenumberAtoms(mol, order))


def sgroup(g, kinds):
    """A group's type; a data group's field name, type, units, values and atom count; a polymer
    or multiple group's number of crossing bonds (head and tail), its parent's type (a
    copolymer's repeat units) and its label. kinds: the type of each group by its number."""
    kind = g.GetProp("TYPE")
    if kind == "DAT":
        name, ftype, info = (g.GetProp(k) if g.HasProp(k) else "" for k in ("FIELDNAME", "FIELDTYPE", "FIELDINFO"))
        values = list(g.GetStringVectProp("DATAFIELDS")) if g.HasProp("DATAFIELDS") else []
        return (kind, name, ftype, info, tuple(values), len(g.GetAtoms()))
    if kind == "SUP":
        # A superatom's parent (a repeat unit it lies in).
        return (kind, kinds.get(g.GetIntProp("PARENT"), "?") if g.HasProp("PARENT") else "")
    label = g.GetProp("LABEL") if g.HasProp("LABEL") else ""
    # A repeat unit drawn without a label is labelled "n", which the model shows and writes.
    if kind == "SRU" and not label:
        label = "n"
    parent = kinds.get(g.GetIntProp("PARENT"), "?") if g.HasProp("PARENT") else ""
    return (kind, len(g.GetBonds()), parent, label)


def link_nodes(mol, ranks):
    """RDKit's link nodes ("min max bonds in out ..." of 1-based atoms, joined by "|"), each
    with its atoms as canonical ranks."""
    text = mol.GetProp("_molLinkNodes") if mol.HasProp("_molLinkNodes") else ""
    nodes = []
    for node in filter(None, text.split("|")):
        v = [int(x) for x in node.split()]
        pairs = sorted((ranks[v[k] - 1], ranks[v[k + 1] - 1]) for k in range(3, len(v) - 1, 2))
        nodes.append((v[0], v[1], pairs))
    return sorted(nodes)


def facts(mol):
    mol = Chem.Mol(mol)
    atoms = list(mol.GetAtoms())
    table = Chem.GetPeriodicTable()

    def symbol(a):
        # By element: R-group and pseudo-atom labels are no part of the comparison.
        return table.GetElementSymbol(a.GetAtomicNum()) if a.GetAtomicNum() else "*"

    ranks = list(Chem.CanonicalRankAtoms(mol, breakTies=False))
    groups = list(Chem.GetMolSubstanceGroups(mol))
    kinds = {g.GetIntProp("index"): g.GetProp("TYPE") for g in groups if g.HasProp("index")}
    f = {
        "formula": rdMolDescriptors.CalcMolFormula(mol),
        "sgroups": sorted(sgroup(g, kinds) for g in groups),
        "stereo groups": sorted((str(g.GetGroupType()), sorted(ranks[a.GetIdx()] for a in g.GetAtoms()))
                                for g in mol.GetStereoGroups()),
        "charges": sorted((symbol(a), a.GetFormalCharge()) for a in atoms if a.GetFormalCharge()),
        "radicals": sorted((symbol(a), a.GetNumRadicalElectrons()) for a in atoms
                           if a.GetNumRadicalElectrons()),
        "isotopes": sorted((symbol(a), a.GetIsotope()) for a in atoms if a.GetIsotope()),
        "maps": sorted(a.GetAtomMapNum() for a in atoms if a.GetAtomMapNum()),
        "smiles": Chem.MolToSmiles(mol),
        # Attachment points ("M  APO", ATTCHPT) and link nodes (LIN, LINKNODE) on their atoms.
        "attachment points": sorted((ranks[a.GetIdx()], a.GetIntProp("molAttchpt")) for a in atoms
                                    if a.HasProp("molAttchpt")),
        "link nodes": link_nodes(mol, ranks),
    }
    if any(a.HasQuery() for a in atoms) or any(b.HasQuery() for b in mol.GetBonds()):
        f["query"] = canonical_smarts(mol)
    return f


def check(folder):
    names = sorted({f.split(".")[0] for f in os.listdir(folder) if f.endswith((".mol", ".err", ".refused"))})
    failures, skipped, compared = [], [], 0
    if not names:
        return ["no files in " + folder], skipped, compared
    for name in names:
        base = os.path.join(folder, name)
        if os.path.exists(base + ".refused") != (name in READER_REFUSED):
            failures.append(f"{name}: our reader " + ("refused it" if name not in READER_REFUSED else "read it"))
        if name in READER_REFUSED:
            if name in RDKIT_REFUSES and read(base + ".orig.mol") is not None:
                failures.append(f"{name}: RDKit reads the original our reader refuses")
            written = [f for f in FORMS if os.path.exists(f"{base}.{f}.mol")]
            if written:
                failures.append(f"{name}: written although refused: {', '.join(written)}")
            continue
        refused = os.path.exists(base + ".v2000.err")
        if refused != (name in V2000_REFUSED):
            failures.append(f"{name}: V2000 " + ("refused" if refused else "written, but it cannot hold the molecule"))
        if name in REFUSAL_ONLY:
            continue
        if name in EXPECTED_SMILES:
            ref = Chem.MolFromSmiles(EXPECTED_SMILES[name])
        else:
            ref = read(base + ".orig.mol")
            if ref is None:
                failures.append(f"{name}: RDKit does not read the original; give the molecule it must find")
                continue
        for form in FORMS:
            path = f"{base}.{form}.mol"
            if form == "v2000" and refused:
                if os.path.exists(path):
                    failures.append(f"{name}: a refused V2000 file was written")
                continue
            if not os.path.exists(path):
                failures.append(f"{name}.{form}: not written")
                continue
            ours = read(path)
            if ours is None:
                with open(path, encoding="latin-1") as fh:
                    text = fh.read()
                if "M  V30 BEGIN RGROUP" in text:
                    ours = without_rgroup_definitions(path)
            if ours is None:
                with open(path, encoding="latin-1") as fh:
                    if "BEGIN TEMPLATE" in fh.read():
                        # RDKit 2022.09 reads no residue templates; our reader checks these.
                        skipped.append(f"{name}.{form}")
                        continue
                failures.append(f"{name}.{form}: RDKit does not read our file")
                continue
            want = facts(ref)
            got = facts(ours)
            if form == "v2000":
                # Enhanced stereo has no V2000 lines that other programs read: forced V2000
                # keeps it in the system's own.
                del want["stereo groups"]
            if name in EXPECTED_SMILES:
                # Built from SMILES, the molecule to find has no groups to compare with.
                del want["sgroups"]
            if form in SD_FORMS and name not in EXPECTED_SMILES:
                want["data items"] = data_items(base + ".orig.mol")
                got["data items"] = data_items(path)
            compared += 1
            for key in want:
                if want[key] != got.get(key) and KNOWN_DIFFERENCES.get((name, key)) != got.get(key):
                    failures.append(f"{name}.{form}: {key} {got.get(key)!r}, the original {want[key]!r}")
    for name, form in sorted(OPEN_BABEL_READS):
        base = os.path.join(folder, name)
        got = open_babel_smiles(f"{base}.{form}.mol")
        want = Chem.MolToSmiles(read(base + ".orig.mol"))
        compared += 1
        if got != want:
            failures.append(f"{name}.{form}: Open Babel reads {got!r}, the original {want!r}")
    more, n = three_readers(folder)
    return failures + more, skipped, compared + n


# Files whose every form the other readers too must read as the original: Open Babel and
# Indigo key each as they key the original (Indigo also finds the highlighted atoms of
# HIGHLIGHTED on the same atoms), beside RDKit's facts above.
THREE_READERS = {"and1_in_superatom_v3000", "or1_in_superatom_abs_v3000", "racemic_ala_residue_v3000",
                 "ethyl_attachment_points", "methanol_attachment_points_v3000", "glycol_link_node",
                 "glycol_link_node_v3000", "propanol_hilite_v3000", "ethanol_nested_block_v3000"}
HIGHLIGHTED = {"propanol_hilite_v3000", "ethanol_nested_block_v3000"}
ENHANCED_STEREO = {"and1_in_superatom_v3000", "or1_in_superatom_abs_v3000", "racemic_ala_residue_v3000"}
LINK_NODES = {"glycol_link_node", "glycol_link_node_v3000"}


def highlighted_atoms(ket):
    """The atoms Indigo's KET of a file highlights, as the canonical ranks of the molecule the
    KET document itself draws (its atoms and bonds), so that files numbering their atoms apart
    compare."""
    doc = json.loads(ket)
    atoms, mol = set(), Chem.RWMol()
    for key, node in doc.items():
        if key == "root" or not isinstance(node, dict) or "atoms" not in node:
            continue
        for a in node["atoms"]:
            mol.AddAtom(Chem.Atom(a.get("label", "C")))
        for b in node.get("bonds", []):
            mol.AddBond(b["atoms"][0], b["atoms"][1], Chem.BondType.SINGLE)
        items = node.get("highlight", [])
        for k in range(len(items) - 1):
            if items[k] == "atom" and isinstance(items[k + 1], dict):
                atoms |= set(items[k + 1].get("items", []))
    mol.UpdatePropertyCache(strict=False)
    ranks = list(Chem.CanonicalRankAtoms(mol, breakTies=False))
    return sorted(ranks[a] for a in atoms if a < len(ranks))


def three_readers(folder):
    """Open Babel's and Indigo's keys of each form of THREE_READERS against the original's, and
    Indigo's highlighted atoms of HIGHLIGHTED; the differences and the files compared."""
    files = []
    for name in sorted(THREE_READERS):
        base = os.path.join(folder, name)
        for form in ("orig",) + FORMS:
            if os.path.exists(f"{base}.{form}.mol"):
                files.append((name, form, f"{base}.{form}.mol"))
    if not files:
        return [f"none of the files of the three readers in {folder}"], 0
    items = []
    for name, form, path in files:
        with open(path, encoding="latin-1") as fh:
            text = fh.read()
        item = {"id": name + "." + form, "mol": text, "readers": ["indigo"], "keys": True}
        if name in HIGHLIGHTED:
            item["indigo_writes"] = ["ket"]
        items.append(item)
    found = oracles.current(items)
    obabel = obabel_batch.each("mol", "inchikey", [(i["id"], i["mol"]) for i in items])
    failures = []
    for name, form, path in files:
        if form == "orig":
            continue
        mine, orig = found[name + "." + form], found[name + ".orig"]
        # A reader that reads no original (Indigo takes no drawing block inside a table) has
        # nothing to compare with.
        for reader, got, want in (("Open Babel", obabel.get(name + "." + form), obabel.get(name + ".orig")),
                                  ("Indigo", mine["indigo"].get("inchikey"), orig["indigo"].get("inchikey"))):
            # Other readers read no V2000 lines of enhanced stereo (the system's own keep it),
            # and Indigo no V3000 link node.
            if reader == "Indigo" and ((form == "v2000" and name in ENHANCED_STEREO) or
                                       (name in LINK_NODES and form in ("v3000",))):
                continue
            if want and got != want:
                failures.append(f"{name}.{form}: {reader} keys it {got!r}, the original {want!r}")
        want_ket = orig.get("indigo_writes", {}).get("ket")
        if name in HIGHLIGHTED and isinstance(want_ket, str):
            got_ket = mine.get("indigo_writes", {}).get("ket")
            got = highlighted_atoms(got_ket) if isinstance(got_ket, str) else got_ket
            want = highlighted_atoms(want_ket)
            if got != want or not want:
                failures.append(f"{name}.{form}: Indigo highlights {got}, the original {want}")
    return failures, len(files)


def open_babel_smiles(path):
    """The canonical SMILES (RDKit's) of what Open Babel reads in the file; None when it reads
    no molecule (it then still exits 0)."""
    run = subprocess.run(["obabel", "-imol", path, "-osmi"], capture_output=True, text=True)
    smiles = run.stdout.split()
    mol = Chem.MolFromSmiles(smiles[0]) if smiles else None
    return Chem.MolToSmiles(mol) if mol is not None else None


GENERATED_FORMS = ("auto", "v3000", "v2000", "again", "again2000", "again3000")


def generated_facts(mol, v3000):
    """What RDKit reads of a generated case, independent of atom and group order; v3000: the
    file is a V3000 one (whose groups are of unknown connection unless they say)."""
    ranks = list(Chem.CanonicalRankAtoms(mol, breakTies=False))
    atoms = list(mol.GetAtoms())
    groups = list(Chem.GetMolSubstanceGroups(mol))
    by_index = {g.GetIntProp("index"): g for g in groups if g.HasProp("index")}

    def prop(o, k):
        return o.GetProp(k) if o.HasProp(k) else ""

    def unit_atoms(g):
        """A bracket's atoms with the hydrogen atoms whose only neighbour it holds (programs
        that add hydrogens to a polymer leave them out of the list; our reader reads them in)."""
        atoms = set(g.GetAtoms())
        if prop(g, "TYPE") not in ("MUL", "SUP", "DAT"):
            atoms |= {a.GetIdx() for a in mol.GetAtoms() if a.GetAtomicNum() == 1 and a.GetDegree() == 1
                      and a.GetNeighbors()[0].GetIdx() in atoms}
        return atoms

    def describe(g, depth=0):
        atoms_of = tuple(sorted(ranks[a] for a in unit_atoms(g)))
        parent = ""
        if g.HasProp("PARENT"):
            p = by_index.get(g.GetIntProp("PARENT"))
            # A parent RDKit cannot find is a difference of its own.
            parent = "missing" if p is None else (repr(describe(p, depth + 1)) if depth < 4 else "deep")
        data = tuple(g.GetStringVectProp("DATAFIELDS")) if g.HasProp("DATAFIELDS") else ()
        return (prop(g, "TYPE"), prop(g, "SUBTYPE"), atoms_of, prop(g, "LABEL"), prop(g, "MULT"),
                # A V2000 group is head-to-tail unless it says otherwise, a V3000 one unknown.
                prop(g, "CONNECT") or ("" if prop(g, "TYPE") in ("DAT", "SUP") else "EU" if v3000 else "HT"),
                prop(g, "FIELDNAME"), data, parent)
    return {
        "formula": rdMolDescriptors.CalcMolFormula(mol),
        "smiles": Chem.MolToSmiles(mol),
        # RDKit keeps the flag where it is 1.
        "chiral flag": mol.GetIntProp("_MolFileChiralFlag") if mol.HasProp("_MolFileChiralFlag") else 0,
        # By element: an R atom's label is its alias, an R group's number its isotope.
        "atoms": sorted((ranks[a.GetIdx()], a.GetSymbol() if a.GetAtomicNum() else "*",
                         a.GetFormalCharge(), a.GetIsotope(),
                         a.GetNumRadicalElectrons(), prop(a, "molFileAlias"), prop(a, "molFileValue"))
                        for a in atoms),
        "bonds": sorted(tuple(sorted((ranks[b.GetBeginAtomIdx()], ranks[b.GetEndAtomIdx()]))) +
                        (str(b.GetBondType()),) for b in mol.GetBonds()),
        "sgroups": sorted(describe(g) for g in groups),
    }


def is_v3000(path):
    with open(path, encoding="latin-1") as fh:
        return "V3000" in fh.read()


def read_generated(path):
    try:
        mol = Chem.MolFromMolFile(path, sanitize=False, removeHs=False, strictParsing=True)
        if mol is not None:
            mol.UpdatePropertyCache(strict=False)
        return mol
    except Exception:
        return None


def case_of(name):
    """The case a generated file name is of: gen_CASE_v2000[_cf]."""
    return name.removeprefix("gen_").rsplit("_v", 1)[0]


def check_generated(folder, floor):
    with open(os.path.join(folder, "cases.txt")) as fh:
        names = [n for n in fh.read().split() if n]
    failures, compared, cases, searched = [], 0, 0, 0
    # The expected answers checked: every one must be.
    expected_checked = 0
    # What the search must answer for the originals that say (FOLDER/search.tsv).
    expected = {}
    if os.path.exists(os.path.join(folder, "search.tsv")):
        with open(os.path.join(folder, "search.tsv")) as fh:
            expected = dict(line.rstrip("\n").split("\t", 1) for line in fh if "\t" in line)
    for name in names:
        base = os.path.join(folder, name)
        refusal = KNOWN_REFUSALS.get(case_of(name))
        # A file our reader must refuse: the answer expected of the search gives its reason.
        if expected.get(name, "").startswith(READER_REFUSAL):
            refusal = expected[name][len(READER_REFUSAL):]
            searched += 1
            expected_checked += 1
        if os.path.exists(base + ".error") or refusal:
            error = open(base + ".error").read().strip() if os.path.exists(base + ".error") else "written"
            if not refusal or refusal not in error:
                failures.append(f"{name}: {error}")
            continue
        cases += 1
        with open(base + ".orig.mol") as fh:
            original = fh.read()
        ref = read_generated(base + ".orig.mol")
        if os.path.exists(base + ".rdkit.mol"):
            # Lines RDKit reads otherwise than their programs mean them (a group line without
            # its text line): our files must be what it reads of the original said its way.
            ref = read_generated(base + ".rdkit.mol")
        elif os.path.exists(base + ".expect.mol"):
            # A feature RDKit cannot read (a copolymer subtype spelt "BLK"): it refuses the
            # original, and our files must be what it reads of the one spelt its way.
            if ref is not None:
                failures.append(f"{name}: RDKit reads the original, named as a feature it cannot read")
            ref = read_generated(base + ".expect.mol")
        if ref is None:
            failures.append(f"{name}: RDKit does not read the generated original:\n{original}")
            continue
        read_as = generated_facts(ref, is_v3000(base + ".orig.mol"))
        known = KNOWN_GENERATED.get(case_of(name), {})
        with open(base + ".search") as fh:
            answers = dict(line.split(" ", 1) for line in fh.read().splitlines() if " " in line)
        # The same file with its groups listed in another order is the same molecule.
        for suffix in ("_rev", "_cf"):
            if name.endswith(suffix) and os.path.exists(os.path.join(folder, name[:-len(suffix)] + ".search")):
                with open(os.path.join(folder, name[:-len(suffix)] + ".search")) as fh:
                    first = dict(line.split(" ", 1) for line in fh.read().splitlines() if " " in line)
                searched += 1
                if first.get("orig") != answers.get("orig"):
                    failures.append(f"{name}: our search answers {answers.get('orig')!r}, in the other "
                                    f"order {first.get('orig')!r}")
        if name in expected:
            searched += 1
            expected_checked += 1
            if not answers.get("orig", "").startswith(expected[name]):
                failures.append(f"{name}: our search answers {answers.get('orig')!r}, not {expected[name]!r}")
        for form in GENERATED_FORMS:
            path = f"{base}.{form}.mol"
            if not os.path.exists(path):
                if not (form in ("v2000", "again2000") and os.path.exists(base + ".v2000.err")):
                    failures.append(f"{name}.{form}: not written")
                continue
            if answers.get(form) != answers.get("orig"):
                failures.append(f"{name}.{form}: our search answers {answers.get(form)!r}, "
                                f"the original {answers.get('orig')!r}")
            ours = read_generated(path)
            compared += 1
            if ours is None:
                failures.append(f"{name}.{form}: RDKit does not read our file")
                continue
            got = generated_facts(ours, is_v3000(path))
            want = v3000_reading(read_as) if is_v3000(path) and not is_v3000(base + ".orig.mol") else read_as
            if not is_v3000(path) and is_v3000(base + ".orig.mol"):
                want = v2000_reading(ref, read_as)
            for key in want:
                if want[key] != got[key] and known.get(key) != got[key]:
                    with open(path) as fh:
                        failures.append(f"{name}.{form}: {key} {got[key]!r}, the original {want[key]!r}\n"
                                        f"--- the original\n{original}--- {form}\n{fh.read()}")
    if cases < floor:
        failures.append(f"only {cases} generated cases compared, fewer than the floor of {floor}")
    if len(expected) != expected_checked:
        failures.append(f"{len(expected)} answers expected, {expected_checked} checked")
    return failures, compared, cases, searched


# What RDKit reads of our file where it cannot read the feature as we write it: none.
KNOWN_GENERATED = {}


def v2000_reading(mol, facts):
    """What RDKit reads of a V3000 original (mol, read as facts) written as V2000: its
    coordination bonds (dative, type 9, which RDKit reads only in V3000; our V2000 keeps type
    9) as bonds of no type."""
    if not any(b.GetBondType() == Chem.BondType.DATIVE for b in mol.GetBonds()):
        return facts
    mol = Chem.RWMol(mol)
    for b in mol.GetBonds():
        if b.GetBondType() == Chem.BondType.DATIVE:
            b.SetBondType(Chem.BondType.UNSPECIFIED)
    return generated_facts(mol, True)


def v3000_reading(facts):
    """What RDKit reads of a V2000 original written as V3000, which has no alias or atom value
    lines: the atoms without their aliases and values (our V3000 keeps an alias in a key of
    the system's own, which RDKit passes over; a value it leaves out)."""
    facts = dict(facts)
    facts["atoms"] = [a[:5] + ("", "") for a in facts["atoms"]]
    return facts


# How the search words a file our reader refuses, before the reader's reason.
READER_REFUSAL = "refused: Cannot read chemical structure from mol-file FILE: "
# Cases our reader or writers refuse, with the reason they give: none.
KNOWN_REFUSALS = {}


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--generated":
        RDLogger.DisableLog("rdApp.*")
        failures, compared, cases, searched = check_generated(sys.argv[2], int(sys.argv[3]))
        for f in failures:
            print("interop: " + f)
        print(f"interop: {cases} generated cases, {compared} files compared, {searched} search answers "
              f"checked, {len(failures)} differences")
        return 1 if failures else 0
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    RDLogger.DisableLog("rdApp.*")
    failures, skipped, compared = check(sys.argv[1])
    for f in failures:
        print("interop: " + f)
    if skipped:
        print("interop: not read by RDKit (residue templates): " + ", ".join(skipped))
    print(f"interop: {compared} files compared, {len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
