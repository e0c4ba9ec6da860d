"""Groups and residues in every atom order: the differential table of the shipped templates.

Every standard protecting group and linker and every residue template (L and D), as
`molrewrite --templates` gives them, is drawn as a superatom group: alone (a group on a cap of
each element its point allows, a residue as its free amino acid, the hydroxyl outside the
group or inside: a molecule that is one superatom) and inside a peptide (a group on glycine's
N, serine's O or cysteine's S of a small peptide whose residues are superatoms; a residue
between two glycines, as superatoms and as V3000 template atoms), a group with its attachment
on each atom that carries a hydrogen (its own point or another, which no template has: read
as drawn), each in five atom orders (the template's, reversed, the order of RDKit's canonical
SMILES, the order of Indigo's, and a shuffle of a fixed seed), V2000 and V3000. The same atoms
drawn without the groups are read by the four readers of tools/oracles.py; a row's answer is
the key and formula that at least three give (none: the search must refuse the file).

tools/group_orders.py DIR [MOLREWRITE] writes DIR/NAME.mol and DIR/expected.tsv, one row a file:
NAME.mol, key (empty: refuse), formula, what the file is; MOLREWRITE defaults to the native
build's. Exits 1 where a reader is missing or the table is short.
"""
import json
import os
import random
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdDepictor
from rdkit.Geometry import Point2D

import oracles

RDLogger.DisableLog("rdApp.*")
ORDERS = ("template", "reversed", "rdkit", "indigo", "shuffled")
# The fewest rows the table must hold (it holds 5,560).
FLOOR = 3000
SYMBOL = {7: "N", 8: "O", 16: "S"}
# The program line of every file: two-dimensional drawings, as drawing programs write them
# (a reader keeps the coordinates of such a file as drawing ones).
HEADER = "  GrpOrder01012412002D"


class Drawing:
    """Atoms (symbol, x, y, charge), bonds (a, b, order, stereo from a: 1 wedge, 6 hash), 0-based, and
    superatom groups (atoms, label, class, points (inner, outer or None, label))."""

    def __init__(self):
        self.atoms, self.bonds, self.groups = [], [], []

    def add(self, symbol, x=0.0, y=0.0, charge=0):
        self.atoms.append([symbol, x, y, charge])
        return len(self.atoms) - 1

    def bond(self, a, b, order=1, stereo=0):
        self.bonds.append((a, b, order, stereo))

    def renumbered(self, order):
        """The same drawing with its atoms listed in order (old indexes, new order)."""
        new = {old: i for i, old in enumerate(order)}
        d = Drawing()
        d.atoms = [list(self.atoms[old]) for old in order]
        d.bonds = [(new[a], new[b], o, s) for a, b, o, s in self.bonds]
        d.groups = [(sorted(new[a] for a in atoms), label, cls,
                     [(new[i], None if o is None else new[o], p) for i, o, p in points])
                    for atoms, label, cls, points in self.groups]
        return d

    def rdkit(self):
        m = Chem.RWMol()
        for symbol, _, _, charge in self.atoms:
            a = Chem.Atom(symbol)
            a.SetFormalCharge(charge)
            m.AddAtom(a)
        for a, b, order, _ in self.bonds:
            m.AddBond(a, b, {1: Chem.BondType.SINGLE, 2: Chem.BondType.DOUBLE,
                             3: Chem.BondType.TRIPLE, 4: Chem.BondType.AROMATIC}[order])
        mol = m.GetMol()
        Chem.SanitizeMol(mol)
        return mol

    def crossing(self, atoms):
        inside = set(atoms)
        return [k for k, (a, b, _, _) in enumerate(self.bonds) if (a in inside) != (b in inside)]

    def v2000(self, name, groups=True):
        lines = [name, HEADER, "",
                 "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (len(self.atoms), len(self.bonds))]
        for symbol, x, y, _ in self.atoms:
            lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0, symbol))
        for a, b, order, stereo in self.bonds:
            lines.append("%3d%3d%3d%3d" % (a + 1, b + 1, order, stereo))
        charged = [(i + 1, c) for i, (_, _, _, c) in enumerate(self.atoms) if c]
        for k in range(0, len(charged), 8):
            chunk = charged[k:k + 8]
            lines.append("M  CHG%3d" % len(chunk) + "".join("%4d%4d" % p for p in chunk))
        if groups and self.groups:
            n = len(self.groups)
            for k in range(0, n, 8):
                part = range(k, min(n, k + 8))
                lines.append("M  STY%3d" % len(part) + "".join(" %3d SUP" % (g + 1) for g in part))
            for g, (atoms, label, cls, points) in enumerate(self.groups, 1):
                for k in range(0, len(atoms), 15):
                    chunk = atoms[k:k + 15]
                    lines.append("M  SAL %3d%3d" % (g, len(chunk)) + "".join("%4d" % (a + 1) for a in chunk))
                crossing = self.crossing(atoms)
                for k in range(0, len(crossing), 15):
                    chunk = crossing[k:k + 15]
                    lines.append("M  SBL %3d%3d" % (g, len(chunk)) + "".join("%4d" % (b + 1) for b in chunk))
                lines.append("M  SMT %3d %s" % (g, label))
                if cls:
                    lines.append("M  SCL %3d %s" % (g, cls))
                if points:
                    lines.append("M  SAP %3d%3d" % (g, len(points)) + "".join(
                        "%4d%4d%3s" % (i + 1, 0 if o is None else o + 1, p) for i, o, p in points))
        lines.append("M  END")
        return "\n".join(lines) + "\n"

    def v3000(self, name):
        lines = [name, HEADER, "", "  0  0  0     0  0  0  0  0  0999 V3000",
                 "M  V30 BEGIN CTAB",
                 "M  V30 COUNTS %d %d %d 0 0" % (len(self.atoms), len(self.bonds), len(self.groups)),
                 "M  V30 BEGIN ATOM"]
        for i, (symbol, x, y, charge) in enumerate(self.atoms, 1):
            lines.append("M  V30 %d %s %.4f %.4f 0 0%s" % (i, symbol, x, y, " CHG=%d" % charge if charge else ""))
        lines.append("M  V30 END ATOM")
        lines.append("M  V30 BEGIN BOND")
        for k, (a, b, order, stereo) in enumerate(self.bonds, 1):
            cfg = {1: " CFG=1", 6: " CFG=3"}.get(stereo, "")
            lines.append("M  V30 %d %d %d %d%s" % (k, order, a + 1, b + 1, cfg))
        lines.append("M  V30 END BOND")
        if self.groups:
            lines.append("M  V30 BEGIN SGROUP")
            for g, (atoms, label, cls, points) in enumerate(self.groups, 1):
                line = "M  V30 %d SUP 0 ATOMS=(%d %s)" % (g, len(atoms), " ".join(str(a + 1) for a in atoms))
                crossing = self.crossing(atoms)
                if crossing:
                    line += " XBONDS=(%d %s)" % (len(crossing), " ".join(str(b + 1) for b in crossing))
                for i, o, p in points:
                    line += " SAP=(3 %d %d %s)" % (i + 1, 0 if o is None else o + 1, p)
                if cls:
                    line += " CLASS=" + cls
                line += " LABEL=" + label
                # Lines of 80 characters at most, continued with "-".
                while len(line) > 78:
                    cut = line.rfind(" ", 0, 78)
                    lines.append(line[:cut] + " -")
                    line = "M  V30 " + line[cut + 1:]
                lines.append(line)
            lines.append("M  V30 END SGROUP")
        lines += ["M  V30 END CTAB", "M  END"]
        return "\n".join(lines) + "\n"


def place(d, fixed):
    """Coordinates for the atoms outside fixed (the template's atoms keep their drawing, and so
    their wedges' meaning), by RDKit's depiction."""
    mol = d.rdkit()
    coords = {i: Point2D(d.atoms[i][1], d.atoms[i][2]) for i in fixed}
    rdDepictor.Compute2DCoords(mol, coordMap=coords)
    conf = mol.GetConformer()
    # RDKit keeps the fixed atoms' shape, not always their place: move all back onto them.
    first = next(iter(fixed))
    p = conf.GetAtomPosition(first)
    dx, dy = d.atoms[first][1] - p.x, d.atoms[first][2] - p.y
    for i in range(len(d.atoms)):
        if i not in fixed:
            q = conf.GetAtomPosition(i)
            d.atoms[i][1], d.atoms[i][2] = round(q.x + dx, 4), round(q.y + dy, 4)


def template_drawing(t):
    d = Drawing()
    for symbol, x, y, charge in t["atoms"]:
        d.add(symbol, x, y, charge)
    for a, b, order, stereo in t["bonds"]:
        d.bond(a - 1, b - 1, order, stereo)
    return d


def hydrogen_atoms(t):
    """The template's atoms (0-based) that carry a hydrogen: where a bond can go."""
    mol = template_drawing(t).rdkit()
    return [a.GetIdx() for a in mol.GetAtoms() if a.GetTotalNumHs() > 0]


def residue(d, symbols_bonds, label):
    """Appends a residue drawn from (symbols, bonds) (0-based within it) and returns its atoms."""
    symbols, bonds = symbols_bonds
    first = len(d.atoms)
    for s in symbols:
        d.add(s)
    for a, b, order in bonds:
        d.bond(first + a, first + b, order)
    return list(range(first, first + len(symbols)))


GLY = (["N", "C", "C", "O"], [(0, 1, 1), (1, 2, 1), (2, 3, 2)])
ALA = (["N", "C", "C", "C", "O"], [(0, 1, 1), (1, 2, 1), (1, 3, 1), (3, 4, 2)])
# Serine and cysteine: N, CA, CB, the side chain's O or S, C, O.
SIDE = {8: (["N", "C", "C", "O", "C", "O"], [(0, 1, 1), (1, 2, 1), (2, 3, 1), (1, 4, 1), (4, 5, 2)], "Ser"),
        16: (["N", "C", "C", "S", "C", "O"], [(0, 1, 1), (1, 2, 1), (2, 3, 1), (1, 4, 1), (4, 5, 2)], "Cys")}


def group_cases(t):
    """The drawings of group t: (what, drawing): its first point on each atom that carries a
    hydrogen (its own point among them) and on each element that point allows, alone and in a
    peptide; the other points of a linker on their own atoms, each on the first element it
    allows."""
    points = [a - 1 for a in t["attach"] if a > 0]
    allowed = t["allowed"]
    n = len(t["atoms"])
    holders = hydrogen_atoms(t)
    for at in holders + [p for p in points if p not in holders]:
        if at in points[1:]:
            continue
        ends = [at] + points[1:]
        own = "its point" if at == points[0] else "atom %d" % (at + 1)
        for element in allowed[0]:
            on = "%s, bonded at %s to %s" % (t["label"], own, SYMBOL[element])
            # Alone: each point on a cap of the element.
            d = template_drawing(t)
            caps = [d.add(SYMBOL[element])] + [d.add(SYMBOL[allowed[k][0]]) for k in range(1, len(ends))]
            for e, c in zip(ends, caps):
                d.bond(e, c)
            d.groups.append((list(range(n)), t["label"], "",
                             [(e, c, str(k + 1)) for k, (e, c) in enumerate(zip(ends, caps))]))
            place(d, range(n))
            yield "%s alone" % on, d
            # Inside a peptide: the first point on glycine's N of Gly-Ala (N), or on the side
            # chain of Ser-Gly (O) or Cys-Gly (S); the residues are superatoms too.
            d = template_drawing(t)
            caps = [d.add(SYMBOL[allowed[k][0]]) for k in range(1, len(ends))]
            for e, c in zip(ends[1:], caps):
                d.bond(e, c)
            if element == 7:
                gly = residue(d, GLY, "Gly")
                ala = residue(d, ALA, "Ala")
                oh = d.add("O")
                d.bond(at, gly[0])
                d.bond(gly[2], ala[0])
                d.bond(ala[3], oh)
                d.groups.append((gly, "Gly", "AA", [(gly[0], at, "Al"), (gly[2], ala[0], "Br")]))
                d.groups.append((ala, "Ala", "AA", [(ala[0], gly[2], "Al"), (ala[3], oh, "Br")]))
                where, first_outer = "on Gly-Ala", gly[0]
            else:
                symbols, bonds, name = SIDE[element]
                side = residue(d, (symbols, bonds), name)
                gly = residue(d, GLY, "Gly")
                oh = d.add("O")
                d.bond(side[3], at)
                d.bond(side[4], gly[0])
                d.bond(gly[2], oh)
                d.groups.append((side, name, "AA", [(side[0], None, "Al"), (side[4], gly[0], "Br"),
                                                    (side[3], at, "Cx")]))
                d.groups.append((gly, "Gly", "AA", [(gly[0], side[4], "Al"), (gly[2], oh, "Br")]))
                where, first_outer = "on the side chain of %s-Gly" % name, side[3]
            # The group's own points: the first to the peptide, the others to their caps.
            d.groups.insert(0, (list(range(n)), t["label"], "",
                                [(ends[0], first_outer, "1")] +
                                [(e, c, str(k + 2)) for k, (e, c) in enumerate(zip(ends[1:], caps))]))
            place(d, range(n))
            yield "%s %s" % (on, where), d


def residue_cases(t):
    """The drawings of residue template t: alone (its free amino acid, also as one superatom) and
    as Gly-X-Gly."""
    n = len(t["atoms"])
    al, br = t["attach"][0] - 1, t["attach"][1] - 1
    side = [(a - 1, lab) for a, lab in zip(t["attach"][2:], ("Cx", "Dx")) if a > 0]
    d = template_drawing(t)
    oh = d.add("O")
    d.bond(br, oh)
    d.groups.append((list(range(n)), t["label"], "AA",
                     [(al, None, "Al"), (br, oh, "Br")] + [(a, None, lab) for a, lab in side]))
    place(d, range(n))
    yield "%s alone" % t["label"], d
    # The free amino acid as one superatom: nothing outside it.
    whole = Drawing()
    whole.atoms, whole.bonds = [list(a) for a in d.atoms], list(d.bonds)
    whole.groups = [(list(range(n + 1)), t["label"], "AA", [])]
    yield "%s as one superatom" % t["label"], whole
    d = template_drawing(t)
    g1 = residue(d, GLY, "Gly")
    g2 = residue(d, GLY, "Gly")
    oh = d.add("O")
    d.bond(g1[2], al)
    d.bond(br, g2[0])
    d.bond(g2[2], oh)
    d.groups.append((list(range(n)), t["label"], "AA",
                     [(al, g1[2], "Al"), (br, g2[0], "Br")] + [(a, None, lab) for a, lab in side]))
    d.groups.append((g1, "Gly", "AA", [(g1[0], None, "Al"), (g1[2], al, "Br")]))
    d.groups.append((g2, "Gly", "AA", [(g2[0], br, "Al"), (g2[2], oh, "Br")]))
    place(d, range(n))
    # Drawn as V3000 template atoms too: its atoms (0..n-1) are the template's.
    d.template = t
    yield "Gly-%s-Gly" % t["label"], d


GLY_TEMPLATE = """M  V30 TEMPLATE %d AA/Gly/G
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 3 0 0
M  V30 BEGIN ATOM
M  V30 1 N 0 0 0 0
M  V30 2 C 1.3 0.75 0 0
M  V30 3 C 2.6 0 0 0
M  V30 4 O 2.6 -1.5 0 0
M  V30 5 O 3.9 0.75 0 0
M  V30 6 H -1.3 0.75 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 2 3
M  V30 3 2 3 4
M  V30 4 1 3 5
M  V30 5 1 1 6
M  V30 END BOND
M  V30 BEGIN SGROUP
M  V30 1 SUP 1 ATOMS=(4 1 2 3 4) SAP=(3 1 6 Al) SAP=(3 3 5 Br) CLASS=AA LABEL=Gly
M  V30 2 SUP 2 ATOMS=(1 5) CLASS=LGRP LABEL=OH
M  V30 3 SUP 3 ATOMS=(1 6) CLASS=LGRP LABEL=H
M  V30 END SGROUP
M  V30 END CTAB
"""


def template_atoms_v3000(t, order, title):
    """Gly-X-Gly as three V3000 template atoms, X's template (t) listing its atoms in order (old
    indexes), with a leaving H on its amino N and on each side point that carries one, and a
    leaving OH on its carbonyl carbon; the last glycine's OH stays on the molecule."""
    d = template_drawing(t)
    n = len(d.atoms)
    hs = [a.GetTotalNumHs() for a in d.rdkit().GetAtoms()]
    new = {old: i for i, old in enumerate(order)}
    atoms = [d.atoms[old] for old in order]
    bonds = [(new[a], new[b], o, st) for a, b, o, st in d.bonds]
    cx = sum(a[1] for a in d.atoms) / n
    cy = sum(a[2] for a in d.atoms) / n
    points, leaving = [], []
    for k, label in enumerate(("Al", "Br", "Cx", "Dx")):
        at = t["attach"][k] - 1
        if at < 0 or (k != 1 and hs[at] == 0):
            continue
        x, y = d.atoms[at][1], d.atoms[at][2]
        dx, dy = x - cx, y - cy
        norm = max((dx * dx + dy * dy) ** 0.5, 0.1)
        atoms.append(["O" if k == 1 else "H", round(x + dx / norm, 4), round(y + dy / norm, 4), 0])
        bonds.append((new[at], len(atoms) - 1, 1, 0))
        points.append((new[at], len(atoms) - 1, label))
        leaving.append((len(atoms) - 1, "OH" if k == 1 else "H"))
    lines = ["M  V30 BEGIN CTAB",
             "M  V30 COUNTS %d %d %d 0 0" % (len(atoms), len(bonds), 1 + len(leaving)),
             "M  V30 BEGIN ATOM"]
    for i, (symbol, x, y, charge) in enumerate(atoms, 1):
        lines.append("M  V30 %d %s %.4f %.4f 0 0%s" % (i, symbol, x, y, " CHG=%d" % charge if charge else ""))
    lines += ["M  V30 END ATOM", "M  V30 BEGIN BOND"]
    for k, (a, b, order_, stereo) in enumerate(bonds, 1):
        cfg = {1: " CFG=1", 6: " CFG=3"}.get(stereo, "")
        lines.append("M  V30 %d %d %d %d%s" % (k, order_, a + 1, b + 1, cfg))
    lines += ["M  V30 END BOND", "M  V30 BEGIN SGROUP"]
    sup = "M  V30 1 SUP 1 ATOMS=(%d %s)" % (n, " ".join(str(i + 1) for i in range(n)))
    sup += "".join(" SAP=(3 %d %d %s)" % (i + 1, o + 1, lab) for i, o, lab in points)
    sup += " CLASS=AA LABEL=" + t["label"]
    while len(sup) > 78:
        cut = sup.rfind(" ", 0, 78)
        lines.append(sup[:cut] + " -")
        sup = "M  V30 " + sup[cut + 1:]
    lines.append(sup)
    for g, (a, label) in enumerate(leaving, 2):
        lines.append("M  V30 %d SUP %d ATOMS=(1 %d) CLASS=LGRP LABEL=%s" % (g, g, a + 1, label))
    lines += ["M  V30 END SGROUP", "M  V30 END CTAB"]
    own = "\n".join(lines) + "\n"
    x = t["label"]
    main = ["M  V30 BEGIN CTAB", "M  V30 COUNTS 3 2 0 0 0", "M  V30 BEGIN ATOM",
            "M  V30 1 Gly 0 0 0 0 CLASS=AA SEQID=1 ATTCHORD=(2 2 Br)",
            "M  V30 2 %s 1.5 0 0 0 CLASS=AA SEQID=2 ATTCHORD=(4 1 Al 3 Br)" % x,
            "M  V30 3 Gly 3 0 0 0 CLASS=AA SEQID=3 ATTCHORD=(2 2 Al)",
            "M  V30 END ATOM", "M  V30 BEGIN BOND", "M  V30 1 1 1 2", "M  V30 2 1 2 3",
            "M  V30 END BOND", "M  V30 END CTAB", "M  V30 BEGIN TEMPLATE",
            "M  V30 TEMPLATE 1 AA/%s/" % x]
    text = title + "\n" + HEADER + "\n\n  0  0  0     0  0  0  0  0  0999 V3000\n"
    text += "\n".join(main) + "\n" + own
    if x != "Gly":
        text += GLY_TEMPLATE % 2
    return text + "M  V30 END TEMPLATE\nM  END\n"


def matched_order(d, smiles):
    """The atoms of d in the order the atoms of smiles (the same molecule) are listed."""
    other = Chem.MolFromSmiles(smiles)
    if other is None:
        return None
    match = d.rdkit().GetSubstructMatch(other)
    return list(match) if len(match) == len(d.atoms) else None


def main(out, molrewrite):
    text = subprocess.run([molrewrite, "--templates"], check=True, capture_output=True,
                          text=True).stdout
    templates = [json.loads(line) for line in text.splitlines() if line.strip()]
    if sum(t["kind"] == "group" for t in templates) < 22 or sum(t["kind"] == "residue" for t in templates) < 39:
        print("group_orders: molrewrite --templates gave %d templates" % len(templates))
        return 1
    cases = []
    for t in templates:
        for what, d in (group_cases(t) if t["kind"] == "group" else residue_cases(t)):
            cases.append((what, d))
    # Each drawing's atoms without the groups, read by the four readers; Indigo's canonical
    # SMILES for its order.
    items = [{"id": str(k), "mol": d.v2000(what, groups=False), "canonical": True}
             for k, (what, d) in enumerate(cases)]
    try:
        found = oracles.answers(items)
    except oracles.Missing as e:
        print(e)
        return 1
    os.makedirs(out, exist_ok=True)
    rows = []
    for k, (what, d) in enumerate(cases):
        by_reader = found[str(k)]
        canonical = by_reader.pop("indigo_canonical", "")
        key = oracles.majority(by_reader)
        formula = oracles.majority(by_reader, "formula")
        if key in (None, oracles.REFUSED) or formula in (None, oracles.REFUSED):
            key, formula = "", ""
        mol = d.rdkit()
        Chem.MolToSmiles(mol)
        orders = {"template": list(range(len(d.atoms))),
                  "reversed": list(range(len(d.atoms)))[::-1],
                  "rdkit": list(mol.GetPropsAsDict(True, True)["_smilesAtomOutputOrder"]),
                  "indigo": matched_order(d, canonical) if canonical else None}
        shuffled = list(range(len(d.atoms)))
        random.Random(what).shuffle(shuffled)
        orders["shuffled"] = shuffled
        for name in ORDERS:
            order = orders[name]
            if order is None or sorted(order) != list(range(len(d.atoms))):
                print("group_orders: %s: no %s order" % (what, name))
                return 1
            drawn = d.renumbered(order)
            for version in ("v2000", "v3000"):
                file = "g%05d.%s.%s.mol" % (k, name, version)
                title = what.replace("\t", " ")
                with open(os.path.join(out, file), "w") as f:
                    f.write(drawn.v2000(title) if version == "v2000" else drawn.v3000(title))
                rows.append("%s\t%s\t%s\t%s, %s order, %s\n" % (file, key, formula, what, name, version))
            template = getattr(d, "template", None)
            if template:
                n = len(template["atoms"])
                file = "g%05d.%s.templates.mol" % (k, name)
                with open(os.path.join(out, file), "w") as f:
                    f.write(template_atoms_v3000(template, [a for a in order if a < n], what))
                rows.append("%s\t%s\t%s\t%s, %s order, V3000 template atoms\n" % (file, key, formula, what, name))
    with open(os.path.join(out, "expected.tsv"), "w") as f:
        f.writelines(rows)
    agreed = sum(1 for r in rows if r.split("\t")[1])
    print("group orders: %d drawings, %d files, %d of them of molecules three readers key alike" %
          (len(cases), len(rows), agreed))
    if len(rows) < FLOOR:
        print("group_orders: %d files, fewer than the floor of %d" % (len(rows), FLOOR))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        print("usage: tools/group_orders.py DIR [MOLREWRITE]")
        sys.exit(2)
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) == 3 else
                  os.path.join(here, "..", "build", "native", "bin", "molrewrite")))
