#!/usr/bin/python3
"""Implicit hydrogens of charged and radical atoms as two common toolkits count them.

Writes into FOLDER one MOL file without hydrogens per row of the table element x charge
(-2..+2) x radical (none, singlet, doublet, triplet, as "M  RAD" gives them) x bonds (one to
four single bonds to methyl carbons, or one double bond to a methylene carbon), the element
the file's first atom, and FOLDER/expected.tsv: file name, the hydrogens RDKit and Open Babel
both give the first atom, and the molecule's hydrogen total. Rows where the two disagree, or
where either refuses the file, are left out; their numbers are printed and written to
FOLDER/left_out.tsv.

usage: hydrogen_table.py FOLDER [ELEMENT ...]
  Without elements, the common set the CI runs; with them, those elements alone (by hand).

Exit status 77 (skipped) where RDKit or Open Babel is missing.
"""
import os
import shutil
import subprocess
import sys

try:
    from rdkit import Chem, RDLogger
except ImportError:
    print("hydrogen_table: RDKit is missing; skipped")
    sys.exit(77)

COMMON = ["H", "Li", "B", "C", "N", "O", "F", "Na", "Mg", "Al", "Si", "P", "S", "Cl", "Ge",
          "As", "Se", "Br", "Sn", "Sb", "Te", "I"]
CHARGES = [-2, -1, 0, 1, 2]
RADICALS = {0: "none", 1: "singlet", 2: "doublet", 3: "triplet"}
# (name, ligands, bond order): the first atom's neighbours.
SHAPES = [("1", 1, 1), ("2", 2, 1), ("3", 3, 1), ("4", 4, 1), ("d", 1, 2)]


def molfile(title, element, charge, radical, ligands, order):
    n = ligands + 1
    lines = [title, "  toolkit", "",
             "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (n, ligands)]
    lines.append("    0.0000    0.0000    0.0000 %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % element)
    for k in range(ligands):
        x, y = [(1.5, 0), (-1.5, 0), (0, 1.5), (0, -1.5)][k]
        lines.append("%10.4f%10.4f    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0" % (x, y))
    for k in range(ligands):
        lines.append("%3d%3d%3d  0  0  0  0" % (1, k + 2, order))
    if charge:
        lines.append("M  CHG  1   1%4d" % charge)
    if radical:
        lines.append("M  RAD  1   1%4d" % radical)
    lines.append("M  END")
    return "\n".join(lines) + "\n"


def ligand_hydrogens(ligands, order):
    return ligands * (2 if order == 2 else 3)


def rdkit_hydrogens(text):
    """The first atom's hydrogens and the total, or None where RDKit refuses the file."""
    try:
        m = Chem.MolFromMolBlock(text, sanitize=True, removeHs=False)
    except Exception:
        return None
    if m is None:
        return None
    return m.GetAtomWithIdx(0).GetTotalNumHs(), sum(a.GetTotalNumHs() for a in m.GetAtoms())


def hydrogens_of_formula(formula):
    """The hydrogen count of an Open Babel formula (C2H4+, CH3Li, H2O)."""
    i, total = 0, 0
    while i < len(formula):
        if formula[i] == "H" and (i + 1 == len(formula) or not formula[i + 1].islower()):
            j = i + 1
            while j < len(formula) and formula[j].isdigit():
                j += 1
            total += int(formula[i + 1:j] or "1")
            i = j
        else:
            i += 1
    return total


def open_babel_totals(folder, names):
    """Open Babel's hydrogen total of each file, by name (None where it reads none)."""
    sd = os.path.join(folder, "all.sdf")
    with open(sd, "w") as out:
        for name in names:
            with open(os.path.join(folder, name)) as f:
                out.write(f.read() + "$$$$\n")
    # Each record's title is its file name: "name formula" lines.
    run = subprocess.run(["obabel", "-isdf", sd, "-otxt", "--append", "formula"],
                         capture_output=True, text=True)
    os.remove(sd)
    totals, wanted = {}, set(names)
    for line in run.stdout.splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] in wanted:
            totals[parts[0]] = hydrogens_of_formula(parts[1])
    return totals


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    if not shutil.which("obabel"):
        print("hydrogen_table: Open Babel is missing; skipped")
        return 77
    RDLogger.DisableLog("rdApp.*")
    folder, elements = sys.argv[1], sys.argv[2:] or COMMON
    os.makedirs(folder, exist_ok=True)
    rows = []
    for e in elements:
        for charge in CHARGES:
            for radical in RADICALS:
                for shape, ligands, order in SHAPES:
                    name = "%s_q%+d_r%d_b%s.mol" % (e, charge, radical, shape)
                    text = molfile(name, e, charge, radical, ligands, order)
                    with open(os.path.join(folder, name), "w") as f:
                        f.write(text)
                    rows.append((name, text, ligand_hydrogens(ligands, order)))
    ob = open_babel_totals(folder, [r[0] for r in rows])
    kept, disagree, refused = [], [], []
    for name, text, ligand_h in rows:
        rd = rdkit_hydrogens(text)
        o = ob.get(name)
        if rd is None or o is None:
            refused.append((name, "RDKit" if rd is None else "Open Babel"))
        elif rd[1] != o or rd[0] != o - ligand_h:
            disagree.append((name, "RDKit %d, Open Babel %d" % (rd[0], o - ligand_h)))
        else:
            kept.append((name, rd[0], rd[1]))
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for name, h, total in kept:
            f.write("%s\t%d\t%d\n" % (name, h, total))
    with open(os.path.join(folder, "left_out.tsv"), "w") as f:
        for name, why in disagree:
            f.write("%s\tthe toolkits disagree: %s\n" % (name, why))
        for name, who in refused:
            f.write("%s\t%s refuses the file\n" % (name, who))
    print("hydrogen table: %d rows, %d where both toolkits agree, %d left out (%d they count "
          "differently, %d one of them refuses)"
          % (len(rows), len(kept), len(disagree) + len(refused), len(disagree), len(refused)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
