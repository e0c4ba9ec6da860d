#!/usr/bin/python3
"""The heavy files of each stage of the search, written into a folder for tbx_bench_stages.

   bench/stages_files.py FOLDER

Peptides of histidine drawn aromatic by RDKit (their ring N-H left out, as RDKit writes an
aromatic drawing), porphine oligomers and aza ladders drawn aromatic, PEG and long alkanes,
files of 8 to 100 long labels, large multiple groups and polymers with labels. Each file's
name says what it is; the benchmark prints a row for each."""
import math
import os
import sys

from rdkit import Chem
from rdkit.Chem import AllChem


def molfile(atoms, bonds, extra="", name="stages"):
    """V2000 text of atoms (x, y, symbol) and bonds (a, b, type), 1-based; extra before M  END."""
    lines = [name, "  stages", ""]
    lines.append("%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(atoms), len(bonds)))
    for x, y, s in atoms:
        lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0.0, s))
    for a, b, t in bonds:
        lines.append("%3d%3d%3d  0" % (a, b, t))
    return "\n".join(lines) + "\n" + extra + "M  END\n"


def rdkit_aromatic(mol):
    AllChem.Compute2DCoords(mol)
    return Chem.MolToMolBlock(mol, kekulize=False)


def peptide(seq):
    return rdkit_aromatic(Chem.MolFromSequence(seq))


def smiles(text):
    return rdkit_aromatic(Chem.MolFromSmiles(text))


PORPHINE = [(-2.566, -4.431, "C"), (-1.149, -4.922, "C"), (-0.244, -3.726, "C"), (1.694, -3.515, "C"),
            (2.889, -2.609, "C"), (4.389, -2.638, "C"), (4.880, -1.220, "C"), (3.852, 0.172, "C"),
            (3.473, 1.623, "C"), (2.567, 2.818, "C"), (2.595, 4.318, "C"), (1.178, 4.809, "C"),
            (-0.214, 3.781, "C"), (-1.665, 3.401, "C"), (-2.861, 2.495, "C"), (-4.360, 2.524, "C"),
            (-4.851, 1.107, "C"), (-3.823, -0.285, "C"), (-3.444, -1.736, "C"), (-2.538, -2.932, "C"),
            (-1.103, -2.496, "N"), (-3.618, 1.201, "N"), (1.272, 3.576, "N"), (3.647, -1.314, "N")]
PORPHINE_BONDS = [(1, 2, 2), (2, 3, 1), (3, 4, 4), (4, 5, 4), (5, 6, 4), (6, 7, 4), (7, 8, 4),
                  (8, 9, 4), (9, 10, 4), (10, 11, 1), (11, 12, 2), (12, 13, 1), (13, 14, 4),
                  (14, 15, 4), (15, 16, 4), (16, 17, 4), (17, 18, 4), (18, 19, 4), (19, 20, 4),
                  (20, 21, 4), (18, 22, 4), (13, 23, 4), (8, 24, 4), (20, 1, 1), (21, 3, 4),
                  (24, 5, 4), (23, 10, 4), (22, 15, 4)]


def porphyrins(units):
    """Porphines in a row, each meso carbon 14 bonded to the next one's 4."""
    atoms, bonds = [], []
    fx, fy, _ = PORPHINE[3]
    tx, ty, _ = PORPHINE[13]
    ln = math.hypot(tx - fx, ty - fy)
    sx, sy = (tx - fx) / ln * (ln + 1.5), (ty - fy) / ln * (ln + 1.5)
    n = len(PORPHINE)
    for u in range(units):
        atoms += [(x + u * sx, y + u * sy, s) for x, y, s in PORPHINE]
        bonds += [(a + u * n, b + u * n, t) for a, b, t in PORPHINE_BONDS]
        if u:
            bonds.append(((u - 1) * n + 14, u * n + 4, 1))
    return molfile(atoms, bonds)


def polyimidazole(units):
    """Imidazoles in a chain, each C2 bonded to the next one's C4, drawn aromatic."""
    return smiles("-".join(["c1c[nH]c(n1)"] * units))


def alkane(carbons):
    atoms = [(1.3 * c, 0.0, "C") for c in range(carbons)]
    bonds = [(c, c + 1, 1) for c in range(1, carbons)]
    return molfile(atoms, bonds)


def peg(units):
    return smiles("OCC" + "OCC" * (units - 1) + "O")


def labelled(labels):
    """A chain of carbons, each with a label atom of its own (R, the label its alias)."""
    n = len(labels)
    atoms = [(1.5 * i, 0.0, "C") for i in range(n)] + [(1.5 * i, 1.5, "R") for i in range(n)]
    bonds = [(i, i + 1, 1) for i in range(1, n)] + [(i + 1, n + i + 1, 1) for i in range(n)]
    extra = "".join("A  %3d\n%s\n" % (n + i + 1, t) for i, t in enumerate(labels))
    return molfile(atoms, bonds, extra)


def sulfonyl(i):
    """A long sulfonyl label as a chemist writes one."""
    return "SO2N(CH2CH2CH2CH3)" + "CH2" * (6 + i) + "CH2CH2OCH2CH2CH3"


def ester(i):
    return "CO2" + "CH2" * (4 + i % 12) + "CH3"


def multiple_group(copies):
    """HO-[CH2]n-OH drawn in full, its methylenes a multiple group of n copies."""
    atoms = [(0.0, 0.0, "O")] + [(1.5 * (c + 1), 0.0, "C") for c in range(copies)]
    atoms.append((1.5 * (copies + 1), 0.0, "O"))
    bonds = [(i, i + 1, 1) for i in range(1, copies + 2)]
    ids = list(range(2, copies + 2))
    extra = "M  STY  1   1 MUL\nM  SLB  1   1   1\n"
    for k in range(0, len(ids), 15):
        part = ids[k:k + 15]
        extra += "M  SAL   1%3d" % len(part) + "".join("%4d" % a for a in part) + "\n"
    extra += "M  SPA   1  1   2\nM  SBL   1  2   1%4d\nM  SMT   1 %d\n" % (copies + 1, copies)
    return molfile(atoms, bonds, extra)


def labelled_polymer(labels):
    """A chain of carbons, each with a label, all but its ends a repeat unit (SRU brackets)."""
    text = labelled(labels)
    n = len(labels)
    ids = list(range(2, n)) + list(range(n + 2, 2 * n))
    sal = ""
    for k in range(0, len(ids), 15):
        part = ids[k:k + 15]
        sal += "M  SAL   1%3d" % len(part) + "".join("%4d" % a for a in part) + "\n"
    extra = "M  STY  1   1 SRU\n" + sal + "M  SMT   1 n\nM  SCN  1   1 HT \n"
    return text.replace("M  END\n", extra + "M  END\n")


def files():
    yield "peptide-HisTag", peptide("MGSSHHHHHHSSGLVPRGSH")
    for n in (6, 12, 18, 24, 36, 48, 60):
        yield "peptide-His%d" % n, peptide("H" * n)
    for n in (4, 8, 16, 24):
        yield "porphyrins-%d" % n, porphyrins(n)
    for n in (20, 40, 60):
        yield "polyimidazole-%d" % n, polyimidazole(n)
    for n in (100, 300):
        yield "peg-%d" % n, peg(n)
    for n in (300, 999):
        yield "alkane-%d" % n, alkane(n)
    yield "sulfonyl-labels-8", labelled([sulfonyl(i) for i in range(8)])
    for n in (8, 30, 100):
        yield "ester-labels-%d" % n, labelled([ester(i) for i in range(n)])
    for n in (100, 500):
        yield "multiple-group-%d" % n, multiple_group(n)
    for n in (8, 30):
        yield "polymer-labels-%d" % n, labelled_polymer([ester(i) for i in range(n)])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: bench/stages_files.py FOLDER")
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, text in files():
        with open(os.path.join(sys.argv[1], name + ".mol"), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
