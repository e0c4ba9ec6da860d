#!/usr/bin/python3
"""Implicit hydrogens of every element as two common toolkits count them.

Writes into FOLDER one MOL file without hydrogens per row of the table element x charge
(-3..+3) x radical (none, singlet, doublet, triplet, as "M  RAD" gives them) x bonds (none to
six single bonds to methyl carbons, or one double bond to a methylene carbon and none to five
single bonds) x form:
  drawn     the atom and its neighbours as they are;
  group     the same drawing with the atom and all its neighbours but the last in a
            contracted group (a superatom), attached by the bond to the last one;
  acceptor  the atom drawn as it is, accepting a coordination bond (V2000 type 9) from the
            nitrogen of trimethylamine.
The element is every row of the element table (resources/molecule_elements.txt), noble gases,
deuterium and tritium included.

Beside them, the file's own fields: every element x charge (-7..+7) x valence field (absent,
0, 15 for valence zero and each value 1..14; V3000: no VAL, VAL=0, VAL=-1 and VAL=1..14) x
table version (V2000, V3000) x shape (the atom alone, drawn; two single bonds to methyls,
drawn and in a contracted group), no radical; and the metal hydrides of hydrogen_table's
HYDRIDES as RDKit and Open Babel write them. A row of these is named
"El_form_q+N_r0_shape_vF_V2000" (F: "none", "0", "15" or the value). The files go into FOLDER/rows.sdf, one record per row titled
with the row's name, so that a reader takes them all in one run; FOLDER/expected.tsv lists
the rows both RDKit and Open Babel read with one count: name, element, charge, radical,
neighbours of the atom, the hydrogens both give it, and the hydrogens of the molecule (every
hydrogen on an atom, and the atom itself where it is hydrogen, deuterium or tritium). Rows where the
two count otherwise, or where either refuses the record, are left out; their numbers are
printed and the rows written to FOLDER/left_out.tsv.

usage: hydrogen_table.py FOLDER [ELEMENT ...]
  Without elements, every element of the table; with them, those alone (by hand).

Exit status 77 (skipped) where RDKit or Open Babel is missing.
"""
import collections
import os
import shutil
import sys

import obabel_batch

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("hydrogen_table: RDKit is missing; skipped")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
ELEMENT_TABLE = os.path.join(HERE, "..", "resources", "molecule_elements.txt")
CHARGES = [-3, -2, -1, 0, 1, 2, 3]
RADICALS = {0: "none", 1: "singlet", 2: "doublet", 3: "triplet"}
# (name, single bonds, double bonds): the atom's bonds to its carbon neighbours.
SHAPES = [("s%d" % k, k, 0) for k in range(7)] + [("d%d" % k, k, 1) for k in range(6)]
FORMS = ["drawn", "group", "acceptor"]
FIELD_CHARGES = list(range(-7, 8))
# The valence field: None for none written, else the V2000 value (15: valence zero).
FIELDS = [None, 0, 15] + list(range(1, 15))
FIELD_SHAPES = [("s0", 0, "drawn"), ("s2", 2, "drawn"), ("s2", 2, "group")]
VERSIONS = ["V2000", "V3000"]
# Metal hydrides and hydrido complexes as both toolkits write them (SMILES).
HYDRIDES = [
    ("LiAlH4", "[Li+].[AlH4-]"), ("NaAlH4", "[Na+].[AlH4-]"), ("LiGaH4", "[Li+].[GaH4-]"),
    ("DIBAL-H", "CC(C)C[AlH]CC(C)C"), ("NaH", "[NaH]"), ("KH", "[KH]"), ("CaH2", "[CaH2]"),
    ("MgH2", "[MgH2]"), ("ZnH2", "[ZnH2]"), ("CuH", "[CuH]"), ("FeH2", "[FeH2]"),
    ("HCo(CO)4", "O=C=[CoH](=C=O)(=C=O)=C=O"), ("HMn(CO)5", "O=C=[MnH](=C=O)(=C=O)(=C=O)=C=O"),
    ("HRh(CO)(PMe3)3", "O=C=[RhH](P(C)(C)C)(P(C)(C)C)P(C)(C)C"),
    ("(Me3P)2PtH2", "CP(C)(C)[PtH2]P(C)(C)C"), ("SbH5", "[SbH5]"), ("PhMgH", "[MgH]c1ccccc1"),
    ("EtFeH", "CC[FeH]"), ("MeAlH2", "C[AlH2]"), ("MeSb+6", "C[Sb+6]"), ("MeBi+6", "C[Bi+6]"),
    ("EtPbH", "CC[PbH]"), ("BH4-", "[BH4-]"), ("TiH4", "[TiH4]"), ("UH3", "[UH3]"),
    ("XeH2", "[XeH2]"), ("Cp2ZrHCl", "Cl[ZrH]"), ("LaH3", "[LaH3]"), ("BaH2", "[BaH2]"),
]
LIGAND_POINTS = [(1.5, 0), (-1.5, 0), (0, 1.5), (0, -1.5), (1.1, 1.1), (-1.1, -1.1),
                 (1.1, -1.1)]


def table_elements():
    """The symbols of the element table, in its order."""
    symbols = []
    with open(ELEMENT_TABLE) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                symbols.append(line.split("|")[0].strip())
    return symbols


def molfile(title, element, charge, radical, singles, doubles, form):
    """The record of one row, and the number of the atom's neighbours (the coordination
    bond of an acceptor counted)."""
    orders = [2] * doubles + [1] * singles
    atoms = [(0.0, 0.0, element)] + [(x, y, "C") for x, y in LIGAND_POINTS[:len(orders)]]
    bonds = [(1, k + 2, order) for k, order in enumerate(orders)]
    if form == "acceptor":
        # Trimethylamine: a donor whose hydrogens no reading of the bond changes.
        atoms.append((0.0, -2.0, "N"))
        donor = len(atoms)
        for x, y in [(-1.0, -3.0), (1.0, -3.0), (0.0, -3.5)]:
            atoms.append((x, y, "C"))
            bonds.append((donor, len(atoms), 1))
        bonds.append((donor, 1, 9))
    lines = [title, "  toolkit", "",
             "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds))]
    for x, y, symbol in atoms:
        lines.append("%10.4f%10.4f    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0"
                     % (x, y, symbol))
    for a, b, order in bonds:
        lines.append("%3d%3d%3d  0  0  0  0" % (a, b, order))
    if charge:
        lines.append("M  CHG  1   1%4d" % charge)
    if radical:
        lines.append("M  RAD  1   1%4d" % radical)
    if form == "group":
        # The atom and its neighbours but the last; the bond to the last attaches the group.
        inner = list(range(1, len(orders) + 1))
        lines.append("M  STY  1   1 SUP")
        lines.append("M  SAL   1%3d" % len(inner) + "".join("%4d" % a for a in inner))
        lines.append("M  SBL   1  1%4d" % len(orders))
        lines.append("M  SMT   1 %sL%d" % (element, len(orders) - 1))
        lines.append("M  SAP   1  1   1%4d  1" % (len(orders) + 1))
    lines.append("M  END")
    return "\n".join(lines) + "\n", len(orders) + (1 if form == "acceptor" else 0)


def field_molfile(title, element, charge, field, singles, form, version):
    """A row of the file's fields: the atom with Charge and valence Field (None: none
    written; V2000 15, V3000 -1: valence zero) and Singles single bonds to methyls."""
    atoms = [(0.0, 0.0, element)] + [(x, y, "C") for x, y in LIGAND_POINTS[:singles]]
    bonds = [(1, k + 2) for k in range(singles)]
    inner = list(range(1, singles + 1))
    if version == "V3000":
        lines = [title, "  toolkit", "", "  0  0  0     0  0            999 V3000",
                 "M  V30 BEGIN CTAB",
                 "M  V30 COUNTS %d %d %d 0 0" % (len(atoms), len(bonds), 1 if form == "group" else 0),
                 "M  V30 BEGIN ATOM"]
        for i, (x, y, symbol) in enumerate(atoms):
            keys = ""
            if i == 0:
                if charge:
                    keys += " CHG=%d" % charge
                if field is not None:
                    keys += " VAL=%d" % (-1 if field == 15 else field)
            lines.append("M  V30 %d %s %.4f %.4f 0 0%s" % (i + 1, symbol, x, y, keys))
        lines.append("M  V30 END ATOM")
        if bonds:
            lines.append("M  V30 BEGIN BOND")
            for k, (a, b) in enumerate(bonds):
                lines.append("M  V30 %d 1 %d %d" % (k + 1, a, b))
            lines.append("M  V30 END BOND")
        if form == "group":
            lines += ["M  V30 BEGIN SGROUP",
                      "M  V30 1 SUP 0 ATOMS=(%d %s) XBONDS=(1 %d) LABEL=%sL%d"
                      % (len(inner), " ".join(str(a) for a in inner), len(bonds), element,
                         singles - 1),
                      "M  V30 END SGROUP"]
        lines += ["M  V30 END CTAB", "M  END"]
        return "\n".join(lines) + "\n"
    lines = [title, "  toolkit", "",
             "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds))]
    for i, (x, y, symbol) in enumerate(atoms):
        line = "%10.4f%10.4f    0.0000 %-3s 0  0  0  0  0" % (x, y, symbol)
        if i == 0 and field is not None:
            line += "%3d" % field
        elif i != 0:
            line += "  0"
        # Without a field the line ends before it, as programs end lines.
        if i != 0 or field is not None:
            line += "  0  0  0  0  0  0"
        lines.append(line)
    for a, b in bonds:
        lines.append("%3d%3d  1  0  0  0  0" % (a, b))
    if charge:
        lines.append("M  CHG  1   1%4d" % charge)
    if form == "group":
        lines.append("M  STY  1   1 SUP")
        lines.append("M  SAL   1%3d" % len(inner) + "".join("%4d" % a for a in inner))
        lines.append("M  SBL   1  1%4d" % len(bonds))
        lines.append("M  SMT   1 %sL%d" % (element, singles - 1))
        lines.append("M  SAP   1  1   1%4d  1" % (singles + 1))
    lines.append("M  END")
    return "\n".join(lines) + "\n"


def field_rows_of(elements):
    for e in elements:
        for version in VERSIONS:
            for shape, singles, form in FIELD_SHAPES:
                for charge in FIELD_CHARGES:
                    for field in FIELDS:
                        name = "%s_%s_q%+d_r0_%s_v%s_%s" % (
                            e, form, charge, shape, "none" if field is None else field, version)
                        yield (name, e, charge, 0, singles,
                               field_molfile(name, e, charge, field, singles, form, version))


def row_name(label, writer):
    return "hydride_%s_%s" % (label.replace(" ", ""), writer)


def hydride_rows():
    """The hydrides as RDKit writes them and as Open Babel writes them; the atom of a row is
    the first, its element and charge as written."""
    # Open Babel writes every hydride in one run.
    written = obabel_batch.each("smi", "mol", [(row_name(label, "openbabel"), smiles)
                                                for label, smiles in HYDRIDES])
    for label, smiles in HYDRIDES:
        for writer in ("rdkit", "openbabel"):
            if writer == "rdkit":
                m = Chem.MolFromSmiles(smiles)
                text = Chem.MolToMolBlock(m) if m is not None else None
            else:
                text = written[row_name(label, writer)]
                text = text if text.strip() else None
            if not text:
                continue
            name = row_name(label, writer)
            lines = text.split("\n")
            lines[0] = name
            text = "\n".join(lines)
            first = lines[4][31:34].strip() if "V2000" in lines[3] else ""
            yield name, first, 0, 0, 0, text


def rows_of(elements):
    for e in elements:
        for form in FORMS:
            for charge in CHARGES:
                for radical in RADICALS:
                    for shape, singles, doubles in SHAPES:
                        # A group needs a bond to attach it by.
                        if form == "group" and singles + doubles == 0:
                            continue
                        name = "%s_%s_q%+d_r%d_%s" % (e, form, charge, radical, shape)
                        text, neighbours = molfile(name, e, charge, radical, singles, doubles,
                                                   form)
                        yield name, e, charge, radical, neighbours, text


def rdkit_counts(text):
    """The first atom's hydrogens and the molecule's, or None where RDKit refuses."""
    try:
        m = Chem.MolFromMolBlock(text, sanitize=True, removeHs=False)
    except Exception:
        return None
    if m is None:
        return None
    return m.GetAtomWithIdx(0).GetTotalNumHs(), sum(a.GetTotalNumHs() for a in m.GetAtoms())


def drawn_atoms(text):
    """The number of atoms a record draws (its V2000 counts line, or its V3000 COUNTS)."""
    lines = text.split("\n")
    if "V3000" in lines[3]:
        for line in lines:
            if line.startswith("M  V30 COUNTS"):
                return int(line.split()[3])
    return int(lines[3][0:3])


def open_babel_counts(sd, titles):
    """Open Babel's counts of each record, by title, from its reading with every hydrogen
    drawn: the hydrogens bonded to the first atom and those it added to the record."""
    counts = {}
    for record in obabel_batch.obabel(["-isdf", sd, "-osdf", "-h"]).split("$$$$\n"):
        lines = record.split("\n")
        if len(lines) < 4 or lines[0] not in titles:
            continue
        atoms, bonds = int(lines[3][0:3]), int(lines[3][3:6])
        symbols = [lines[4 + i][31:34].strip() for i in range(atoms)]
        drawn = titles[lines[0]]
        # Added hydrogens follow the drawn atoms; a drawn H atom keeps its place.
        added = [i for i in range(drawn, atoms) if symbols[i] == "H"]
        on_first = 0
        for i in range(bonds):
            line = lines[4 + atoms + i]
            a, b = int(line[0:3]) - 1, int(line[3:6]) - 1
            if (a == 0 and b in added) or (b == 0 and a in added):
                on_first += 1
        counts[lines[0]] = (on_first, len(added))
    return counts


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if not shutil.which("obabel"):
        print("hydrogen_table: Open Babel is missing; skipped")
        return 77
    RDLogger.DisableLog("rdApp.*")
    folder = sys.argv[1]
    elements = sys.argv[2:] or table_elements()
    os.makedirs(folder, exist_ok=True)
    rows = list(rows_of(elements)) + list(field_rows_of(elements))
    if not sys.argv[2:]:
        rows += list(hydride_rows())
    sd = os.path.join(folder, "rows.sdf")
    with open(sd, "w") as out:
        for row in rows:
            out.write(row[-1] + "$$$$\n")
    # One run of Open Babel for every record; each title with its number of drawn atoms.
    ob = open_babel_counts(sd, {r[0]: drawn_atoms(r[-1]) for r in rows})
    kept, left = [], []
    per_element = collections.Counter()
    for name, e, charge, radical, neighbours, text in rows:
        rd = rdkit_counts(text)
        o = ob.get(name)
        if rd is None or o is None:
            left.append((name, "RDKit refuses it" if rd is None else "Open Babel refuses it"))
        elif rd != o:
            left.append((name, "the toolkits disagree: RDKit %d (%d), Open Babel %d (%d)"
                         % (rd[0], rd[1], o[0], o[1])))
        else:
            # The atom itself where it is one of hydrogen's.
            total = rd[1] + (1 if e in ("H", "D", "T") else 0)
            kept.append((name, e, charge, radical, neighbours, rd[0], total))
            per_element[e] += 1
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for row in kept:
            f.write("%s\t%s\t%d\t%d\t%d\t%d\t%d\n" % row)
    with open(os.path.join(folder, "left_out.tsv"), "w") as f:
        for name, why in left:
            f.write("%s\t%s\n" % (name, why))
    print("hydrogen table: %d rows of %d elements, %d where both toolkits count alike, %d left "
          "out (%d they count differently, %d one of them refuses)"
          % (len(rows), len(elements), len(kept), len(left),
             sum(1 for _, why in left if why.startswith("the toolkits")),
             sum(1 for _, why in left if not why.startswith("the toolkits"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
