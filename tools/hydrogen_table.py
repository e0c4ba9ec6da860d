#!/usr/bin/python3
"""Implicit hydrogens of every element as four readers count them, and the count three share.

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
"El_form_q+N_r0_shape_vF_V2000" (F: "none", "0", "15" or the value). The files go into
FOLDER/rows.sdf, one record per row titled with the row's name, so that a reader takes them all
in one run.

The readers (tools/oracles.py): Debian's RDKit, Open Babel, and, run by node, the current RDKit
release and Indigo. A reader's count of a row is the hydrogens of its first atom and those of
the whole record (every hydrogen, the row's atom itself where it is hydrogen, deuterium or
tritium), or its refusal. A row counts where at least three readers give one count
(oracles.majority); the last reader is asked only where the others leave that open (two of
three agree), which spares most of its time. FOLDER/expected.tsv lists every row: name,
element, charge, radical, neighbours of the atom, the hydrogens three readers give it and the
hydrogens of the molecule (-1 and -1 where no three agree, or where three refuse it: the
search must refuse such a row), the number of readers that give that count (0 where none is
shared) and the reader apart where one is (else "-"). FOLDER/readers.tsv holds each reader's
count of every row.

usage: hydrogen_table.py FOLDER [ELEMENT ...]
  Without elements, every element of the table; with them, those alone (by hand).

Exit status 77 (skipped) where RDKit or Open Babel is missing; 1 where node's readers are
(scripts/setup oracles installs them).
"""
import collections
import os
import re
import shutil
import sys

import obabel_batch
import oracles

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
# The neighbours' places, 1.5 from the atom: the first three at 0, 120 and 240 degrees, the
# others between them. No two of the first three lie in a line with the atom, which Open Babel
# would read as an sp atom (two methyls at 180 degrees leave an N without its hydrogen there).
LIGAND_POINTS = [(1.5, 0), (-0.75, 1.299), (-0.75, -1.299), (0.75, 1.299), (-1.5, 0),
                 (0.75, -1.299), (1.299, 0.75)]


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


def node_counts(answer, hydrogen_itself):
    """A count of node's answer (its first atom's hydrogens and the formula's), or None for a
    refusal. The formula counts a drawn hydrogen atom already."""
    if "error" in answer:
        return None
    formula = re.findall(r"([A-Z][a-z]?)([0-9]*)", answer["formula"])
    total = sum(int(n or 1) for symbol, n in formula if symbol == "H")
    return answer["h"][0], total - hydrogen_itself


def counted(rows, sd):
    """Each reader's count of each row, by name: {reader: (atom, molecule) or None}, the
    molecule's hydrogens without the row's atom itself. Indigo is asked where two of the other
    three give one count, the only rows where it decides a majority."""
    found = {name: {} for name, *_ in rows}
    ob = open_babel_counts(sd, {r[0]: drawn_atoms(r[-1]) for r in rows})
    for name, e, charge, radical, neighbours, text in rows:
        found[name]["rdkit_debian"] = rdkit_counts(text)
        found[name]["openbabel"] = ob.get(name)
    itself = {name: 1 if e in ("H", "D", "T") else 0 for name, e, *_ in rows}
    texts = {name: text for name, *_, text in rows}

    def ask(reader, names):
        key = dict((b, a) for a, b in oracles.NODE_READERS)[reader]
        got = oracles.current([{"id": n, "mol": texts[n], "readers": [key], "counts": True}
                               for n in names])
        for n in names:
            found[n][reader] = node_counts(got[n][reader], itself[n])

    ask("rdkit_current", [name for name, *_ in rows])
    ask("indigo", [n for n, by in found.items()
                   if max(collections.Counter(by.values()).values()) == 2])
    return found


def shared(by_reader):
    """The count at least three readers give (oracles.majority; a refusal counts as one), the
    number of those asked that give it, and the reader apart where all four were asked and one
    gives another count ("-" otherwise); None where no three agree."""
    shown = {r: {"error": "refused"} if c is None else {"counts": "%d %d" % c}
             for r, c in by_reader.items()}
    value = oracles.majority(shown, "counts")
    if value is None:
        return None
    agreeing = [r for r, a in shown.items() if a.get("counts", oracles.REFUSED) == value]
    apart = [r for r in oracles.READERS if r in shown and r not in agreeing]
    return value, len(agreeing), apart[0] if len(apart) == 1 and len(shown) == 4 else "-"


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
    try:
        found = counted(rows, sd)
    except oracles.Missing as e:
        print("hydrogen_table:", e)
        return 1
    figures = collections.Counter()
    with open(os.path.join(folder, "expected.tsv"), "w") as f, \
            open(os.path.join(folder, "readers.tsv"), "w") as r:
        for name, e, charge, radical, neighbours, text in rows:
            by = found[name]
            r.write("%s\t%s\n" % (name, "\t".join(
                "%s %s" % (reader, "refused" if by.get(reader, 0) is None else
                           "not asked" if reader not in by else "%d %d" % by[reader])
                for reader in oracles.READERS)))
            verdict = shared(by)
            itself = 1 if e in ("H", "D", "T") else 0
            if verdict is None or verdict[0] == oracles.REFUSED:
                atom, total, agreeing, apart = -1, -1, 0, "-"
                figures["none" if verdict is None else "refused"] += 1
            else:
                counts, agreeing, apart = verdict
                atom, total = (int(x) for x in counts.split())
                total += itself
                figures["shared by %d of %d" % (agreeing, len(by))] += 1
                if apart != "-":
                    figures["apart: " + apart] += 1
            f.write("%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n"
                    % (name, e, charge, radical, neighbours, atom, total, agreeing, apart))
    shared_rows = sum(n for k, n in figures.items() if k.startswith("shared"))
    print("hydrogen table: %d rows of %d elements; %d with a count three readers give (%d the "
          "first three, Indigo not asked; %d all four; %d three of four: %s), %d to be refused "
          "(%d where no three agree, %d three refuse)"
          % (len(rows), len(elements), shared_rows, figures["shared by 3 of 3"],
             figures["shared by 4 of 4"], figures["shared by 3 of 4"],
             ", ".join("%d with %s apart" % (figures["apart: " + r], r) for r in oracles.READERS),
             figures["none"] + figures["refused"], figures["none"], figures["refused"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
