#!/usr/bin/python3
"""The generated inputs of the interop test: molfiles put together from parts of known
structure (a chain, a ring, end atoms), each with the S-groups, aliases or atom values of one
case: every S-group type and subtype with and without a parent (the child numbered before and
after it), aliases on real atoms (labels and generic atoms) and on R atoms, atom values,
one-atom and multi-atom superatoms, data groups attached to each kind, multiple groups of 1,
2, "n" and many copies, copolymers of each subtype; every group kind beside, around and across
a superatom drawn first, and over a folded multiple group, listed both ways; three-deep nesting; aliases that
name more than their atom, masses of no isotope, units drawn with their hydrogens, haptic
bonds, and lines as programs write them. Each case is written as V2000 and as V3000
(NAME.orig.mol; a haptic bond in V3000 only); search.tsv gives the start of what our search
must answer for the originals that say (a formula, a key, a refusal), and NAME.rdkit.mol the
original in lines RDKit reads as its program means them, where it reads them otherwise.

usage: interop_gen.py DIR   (writes the files, prints their number)
"""
import os
import sys

# S-group kinds of a bracket with the caption its unit carries.
BRACKET_KINDS = ("SRU", "MON", "MER", "CRO", "GRA", "MOD", "ANY", "GEN", "COM", "MIX", "FOR")
COPOLYMER_SUBTYPES = ("", "ALT", "RAN", "BLO", "BLK")
# Subtypes RDKit refuses, with the one it reads for the same kind: the check compares our files
# with RDKit's reading of the original written with that one (NAME.expect.mol).
RDKIT_SPELLING = {"BLK": "BLO"}
# The element an alias of a real atom labels, and the labels of it.
REAL_ALIASES = (("O", "OH"), ("C", "Me"), ("C", "CH3"), ("N", "NH2"), ("S", "SH"), ("Cl", "Cl"),
                ("Br", "Br"))
# Generic aliases on a real atom (element, alias): an R, R-groups, X, A, Q, an aryl, a
# wildcard; RDKit reads the element, and our writers keep it with the alias beside it.
GENERIC_ALIASES = (("C", "R1"), ("C", "R12"), ("N", "R2"), ("C", "R"), ("C", "X"), ("C", "A"),
                   ("C", "Q"), ("C", "Ar"), ("C", "*"))
# Aliases that name more than their atom (element, charge, alias): RDKit reads the atom, the
# alias's group is another compound; our search refuses each, naming the atom and the alias.
ALIASES_NAMING_MORE = (("O", 0, "OMe"), ("C", 0, "CO2H"), ("N", 0, "NHAc"), ("O", -1, "ONa"),
                       ("O", 0, "OAc"), ("C", 0, "Et"), ("C", 0, "SnBu3"))
# How the search words a file our reader refuses, before the reader's reason.
READER_REFUSAL = "refused: Cannot read chemical structure from mol-file FILE: "
ALIAS_REFUSAL = "refused: Atom %d (%s) carries the alias \"%s\""
# Mass numbers no isotope of carbon has: refused, naming the atom and the mass.
NO_SUCH_CARBON = (183, 226)
MULTIPLE_COUNTS = ("1", "2", "3", "n", "12", "40")


class Mol:
    def __init__(self, name):
        self.name = name
        self.atoms = []   # [symbol, x, y, props]
        self.bonds = []   # (a, b, order, stereo: 0, 1 up or 6 down from a)
        self.groups = []  # dicts: type, atoms, parent (index into groups), ...
        self.aliases = {}
        self.values = {}

    def atom(self, sym, x, y, **props):
        self.atoms.append([sym, x, y, props])
        return len(self.atoms)

    def bond(self, a, b, order=1, stereo=0):
        self.bonds.append((a, b, order, stereo))
        return len(self.bonds)

    def haptic(self, a, b, ring, order=1):
        """A V3000 bond from a or b, one of them a star, to a ring's atoms (ENDPTS, ATTACH=ALL)
        as drawing programs write a haptic bond."""
        n = self.bond(a, b, order)
        self.endpoints = getattr(self, "endpoints", {})
        self.endpoints[n] = ring
        return n

    def group(self, kind, atoms, **f):
        g = dict(type=kind, atoms=list(atoms), **f)
        self.groups.append(g)
        return g

    def crossing(self, atoms):
        s = set(atoms)
        return [i + 1 for i, (a, b, _, _) in enumerate(self.bonds) if (a in s) != (b in s)]

    def numbering(self, children_first):
        """Group numbers: children before their parents (children_first) or after; with the
        order "listed", as the groups were made; with "reversed", the other way round."""
        order = list(range(len(self.groups)))
        if children_first == "listed":
            return {g: n + 1 for n, g in enumerate(order)}
        if children_first == "reversed":
            return {g: len(order) - n for n, g in enumerate(order)}

        def depth(i):
            d, p = 0, self.groups[i].get("parent")
            while p is not None:
                d, p = d + 1, self.groups[p].get("parent")
            return d
        order.sort(key=lambda i: -depth(i) if children_first else depth(i))
        return {g: n + 1 for n, g in enumerate(order)}

    def orders(self):
        """The group orders each case is written in: a case that says its own (listed and
        reversed, so that a superatom comes before and after the others), else parents
        first, and children first where groups have parents."""
        if getattr(self, "both_orders", False):
            return ("listed", "reversed")
        return (False, True) if any(g.get("parent") is not None for g in self.groups) else (False,)

    # ---- V2000 ----
    def v2000(self, children_first):
        num = self.numbering(children_first)
        by_num = sorted(range(len(self.groups)), key=lambda i: num[i])
        out = [self.name, "  -INTEROP-01012412002D", ""]
        out.append("%3d%3d  0  0%3d  0  0  0  0  0999 V2000" % (len(self.atoms), len(self.bonds),
                                                                getattr(self, "chiral", 0)))
        for sym, x, y, p in self.atoms:
            out.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0" % (x, y, 0.0, sym))
        for a, b, o, st in self.bonds:
            out.append("%3d%3d%3d%3d  0  0  0" % (a, b, o, st))
        for key, prop in (("CHG", "charge"), ("RAD", "radical"), ("ISO", "isotope"), ("RGP", "rgroup")):
            items = [(i + 1, p[prop]) for i, (_, _, _, p) in enumerate(self.atoms) if p.get(prop)]
            for k in range(0, len(items), 8):
                part = items[k:k + 8]
                out.append("M  %s%3d" % (key, len(part)) + "".join("%4d%4d" % e for e in part))
        for a, text in sorted(self.aliases.items()):
            out += ["A  %3d" % a, text]
        for a, text in sorted(self.values.items()):
            out.append("V  %3d %s" % (a, text))

        def lines(key, entries, width):
            for k in range(0, len(entries), 8):
                part = entries[k:k + 8]
                out.append("M  %s%3d" % (key, len(part)) + "".join(width % e for e in part))
        lines("STY", [(num[i], self.groups[i]["type"]) for i in by_num], "%4d %3s")
        lines("SST", [(num[i], self.groups[i]["subtype"]) for i in by_num if self.groups[i].get("subtype")], "%4d %3s")
        lines("SLB", [(num[i], num[i]) for i in by_num], "%4d%4d")
        lines("SCN", [(num[i], self.groups[i]["conn"]) for i in by_num if self.groups[i].get("conn")], "%4d %-3s")
        lines("SNC", [(num[i], self.groups[i]["comp"]) for i in by_num if self.groups[i].get("comp")], "%4d%4d")
        for i in by_num:
            g, n = self.groups[i], num[i]

            def lst(key, items):
                for k in range(0, len(items), 15):
                    part = items[k:k + 15]
                    out.append("M  %s %3d%3d" % (key, n, len(part)) + "".join("%4d" % a for a in part))
            lst("SAL", g["atoms"])
            if g["type"] != "DAT":
                lst("SBL", self.crossing(g["atoms"]))
            if g.get("patoms"):
                lst("SPA", g["patoms"])
            if g.get("label"):
                out.append("M  SMT %3d %s" % (n, g["label"]))
            if g.get("cls"):
                out.append("M  SCL %3d %s" % (n, g["cls"]))
            if g.get("saps"):
                out.append("M  SAP %3d%3d" % (n, len(g["saps"])) + "".join("%4d%4d%3s" % p for p in g["saps"]))
            if g["type"] == "DAT":
                out.append("M  SDT %3d %-30s%s" % (n, g["field"], "N" if g.get("numeric") else "T"))
                out.append("M  SDD %3d     0.0000    0.0000    DA    ALL  1       5" % n)
                out.append("M  SED %3d %s" % (n, g["value"]))
        lines("SPL", [(num[i], num[self.groups[i]["parent"]]) for i in by_num
                      if self.groups[i].get("parent") is not None], "%4d%4d")
        out.append("M  END")
        return "\n".join(out) + "\n"

    # ---- V3000 ----
    def v3000(self, children_first):
        num = self.numbering(children_first)
        by_num = sorted(range(len(self.groups)), key=lambda i: num[i])
        out = [self.name, "  -INTEROP-01012412002D", "",
               "  0  0  0     0  0  0  0  0  0999 V3000", "M  V30 BEGIN CTAB",
               "M  V30 COUNTS %d %d %d 0 %d" % (len(self.atoms), len(self.bonds), len(self.groups),
                                                getattr(self, "chiral", 0)),
               "M  V30 BEGIN ATOM"]
        for i, (sym, x, y, p) in enumerate(self.atoms):
            extra = ""
            if p.get("charge"):
                extra += " CHG=%d" % p["charge"]
            if p.get("radical"):
                extra += " RAD=%d" % p["radical"]
            if p.get("isotope"):
                extra += " MASS=%d" % p["isotope"]
            if p.get("rgroup"):
                extra += " RGROUPS=(1 %d)" % p["rgroup"]
            out.append("M  V30 %d %s %.4f %.4f 0.0000 0%s" % (i + 1, sym, x, y, extra))
        out += ["M  V30 END ATOM", "M  V30 BEGIN BOND"]
        for i, (a, b, o, st) in enumerate(self.bonds):
            ring = getattr(self, "endpoints", {}).get(i + 1)
            ends = " ENDPTS=(%d %s) ATTACH=ALL" % (len(ring), " ".join(map(str, ring))) if ring else ""
            cfg = {1: " CFG=1", 6: " CFG=3"}.get(st, "")
            out.append("M  V30 %d %d %d %d%s%s" % (i + 1, o, a, b, cfg, ends))
        out.append("M  V30 END BOND")
        if self.groups:
            out.append("M  V30 BEGIN SGROUP")
            for i in by_num:
                g = self.groups[i]
                f = ["%d %s 0" % (num[i], g["type"]), "ATOMS=(%d %s)" % (len(g["atoms"]), " ".join(map(str, g["atoms"])))]
                if g["type"] != "DAT":
                    x = self.crossing(g["atoms"])
                    if x:
                        f.append("XBONDS=(%d %s)" % (len(x), " ".join(map(str, x))))
                if g.get("patoms"):
                    f.append("PATOMS=(%d %s)" % (len(g["patoms"]), " ".join(map(str, g["patoms"]))))
                if g.get("subtype"):
                    f.append("SUBTYPE=" + g["subtype"])
                if g.get("conn"):
                    f.append("CONNECT=" + g["conn"])
                if g.get("comp"):
                    f.append("COMPNO=%d" % g["comp"])
                if g.get("parent") is not None:
                    f.append("PARENT=%d" % num[g["parent"]])
                for p in g.get("saps", ()):
                    f.append("SAP=(3 %d %d %s)" % p)
                if g.get("cls"):
                    f.append("CLASS=" + g["cls"])
                if g.get("label"):
                    key = "MULT" if g["type"] == "MUL" else "LABEL"
                    lab = g["label"]
                    f.append('%s="%s"' % (key, lab) if (" " in lab or '"' in lab) else "%s=%s" % (key, lab))
                if g["type"] == "DAT":
                    f.append('FIELDNAME="%s"' % g["field"])
                    f.append("FIELDDISP=\"    0.0000    0.0000    DA    ALL  1       5\"")
                    f.append('FIELDDATA="%s"' % g["value"])
                out.append("M  V30 " + " ".join(f))
            out.append("M  V30 END SGROUP")
        if getattr(self, "stereo_groups", None):
            out.append("M  V30 BEGIN COLLECTION")
            for name, atoms in self.stereo_groups:
                out.append("M  V30 MDLV30/%s ATOMS=(%d %s)" % (name, len(atoms), " ".join(map(str, atoms))))
            out.append("M  V30 END COLLECTION")
        out += ["M  V30 END CTAB", "M  END"]
        # Aliases and values have no V3000 lines of their own: V2000 lines after the table.
        return "\n".join(out) + "\n"


# ---- Parts of known structure ----

def chain(m, n, x0=0.0, y0=0.0, sym="C"):
    """n atoms in a zigzag chain, bonded; their numbers."""
    atoms = [m.atom(sym, x0 + 1.299 * i, y0 + (0.75 if i % 2 else 0.0)) for i in range(n)]
    for a, b in zip(atoms, atoms[1:]):
        m.bond(a, b)
    return atoms


def benzene(m, x0, y0):
    pts = [(0, 1.4), (1.212, 0.7), (1.212, -0.7), (0, -1.4), (-1.212, -0.7), (-1.212, 0.7)]
    atoms = [m.atom("C", x0 + x, y0 + y) for x, y in pts]
    for k in range(6):
        m.bond(atoms[k], atoms[(k + 1) % 6], 2 if k % 2 == 0 else 1)
    return atoms


def polymer_unit(m, unit=2, x0=0.0, end="*"):
    """*-[C..C]-* (or capped with methyls, end "C"): the unit's atoms."""
    s1 = m.atom(end, x0 - 1.299, 0.0)
    atoms = chain(m, unit, x0)
    s2 = m.atom(end, x0 + 1.299 * unit, 0.0 if unit % 2 else 0.75)
    m.bond(s1, atoms[0])
    m.bond(atoms[-1], s2)
    return atoms


def carboxyl(m, on):
    """A carboxyl drawn on atom on (its carbon above it): its atoms, the carbon first."""
    xs = [m.atom("C", 1.299, 2.25), m.atom("O", 2.5, 3.0), m.atom("O", 0.0, 3.0)]
    m.bond(on, xs[0])
    m.bond(xs[0], xs[1], 2)
    m.bond(xs[0], xs[2])
    return xs


def butanediol_mul(m):
    """HO-(CH2)4-OH drawn out as a multiple group of two copies of CH2-CH2: its carbons."""
    end1 = m.atom("O", -1.299, 0.0)
    atoms = chain(m, 4)
    end2 = m.atom("O", 5.196, 0.0)
    m.bond(end1, atoms[0])
    m.bond(atoms[-1], end2)
    m.group("MUL", atoms, label="2", patoms=atoms[:2])
    return atoms


# ---- Cases ----

def bracket_cases():
    # Star ends (a query to our search) and methyl caps (a molecule it names).
    for kind, parented, end in ((k, p, e) for k in BRACKET_KINDS for p in (False, True) for e in ("*", "C")):
        if True:
            m = Mol("%s%s%s" % (kind.lower(), "_in_mix" if parented else "", "_capped" if end == "C" else ""))
            unit = polymer_unit(m, 3, end=end)
            g = m.group(kind, unit, conn="HT" if kind == "SRU" else None,
                        label="n" if kind == "SRU" else None, comp=1 if kind == "COM" else None)
            if parented:
                # A second component beside it, both inside a mixture.
                other = chain(m, 2, 0.0, 3.0, "O")
                c = m.group("COM", other, comp=2)
                mix = m.group("MIX", unit + other)
                g["parent"] = c["parent"] = len(m.groups) - 1
            yield m


def copolymer_cases():
    # Units counted "n" and "m" (each written as read), star ends or methyl caps.
    for sub, labels, end in ((s, l, e) for s in COPOLYMER_SUBTYPES for l in (("n", "n"), ("n", "m"))
                             for e in ("*", "C")):
        m = Mol("copolymer_%s_%s%s" % (sub.lower() or "plain", "".join(labels), "_capped" if end == "C" else ""))
        s1 = m.atom(end, -1.299, 0.0)
        a = chain(m, 2)
        b = chain(m, 2, 2.598, 0.0)
        b[0:0] = []
        m.bond(a[-1], b[0])
        m.atoms[b[0] - 1][0] = "O"
        s2 = m.atom(end, 5.196, 0.0)
        m.bond(b[-1], s2)
        m.bond(s1, a[0])
        cop = m.group("COP", a + b, subtype=sub or None, conn="HT")
        for unit, label in zip((a, b), labels):
            m.group("SRU", unit, conn="HT", label=label, parent=0)
        del cop
        yield m


def listing_order_cases():
    """Copolymers of each subtype with units counted n and m, and a mixture and a formulation of
    two components, each listed in both orders: one polymer, one answer of our search."""
    for sub in ("ALT", "RAN", "BLO", ""):
        m = Mol("listed_copolymer_%s" % (sub.lower() or "plain"))
        s1 = m.atom("C", -1.299, 0.0)
        a = chain(m, 2)
        b = chain(m, 3, 2.598, 0.0)
        m.atoms[b[2] - 1][0] = "Cl"
        m.bond(a[-1], b[0])
        s2 = m.atom("C", 3.897, 1.5)
        m.bond(b[1], s2)
        m.bond(s1, a[0])
        m.group("COP", a + b, subtype=sub or None, conn="HT")
        m.group("SRU", a, conn="HT", label="n", parent=0)
        m.group("SRU", b, conn="HT", label="m", parent=0)
        m.both_orders = True
        # The units in one order of their texts, whichever the file lists first.
        m.search = "C2H6\u00b7[[C2H3Cl]m\u00b7[C2H4]n]%s " % {"ALT": "alt", "RAN": "ran", "BLO": "blk"}.get(sub, "co")
        yield m
    for kind in ("MIX", "FOR"):
        m = Mol("listed_%s" % kind.lower())
        first = chain(m, 3, sym="C")
        m.atoms[first[2] - 1][0] = "O"
        other = chain(m, 2, 0.0, 3.0, "O")
        m.group(kind, first + other)
        m.group("COM", first, comp=1, parent=0)
        m.group("COM", other, comp=2, parent=0)
        m.both_orders = True
        yield m


def residue_cases():
    """Glycylalanine drawn as two residues (superatoms of class AA with their attachment
    points), the alanine's methyl without a wedge, with the L wedge, with the D wedge under the
    label of D-alanine ("ala") and under that of L-alanine ("Ala"): keyed as drawn (the
    published keys, Open Babel's too), the last refused by name."""
    keys = {0: "VPZXBVLAVMBEQI-UHFFFAOYSA-N", 6: "VPZXBVLAVMBEQI-VKHMYHEASA-N", 1: "VPZXBVLAVMBEQI-GSVOUGTGSA-N"}
    for stereo, label in ((0, "Ala"), (6, "Ala"), (1, "ala"), (1, "Ala")):
        m = Mol("glyala_%s_%s" % ({0: "plain", 6: "l", 1: "d"}[stereo], label))
        n1, c1, k1, o1 = (m.atom("N", 0.0, 0.0), m.atom("C", 1.299, 0.75), m.atom("C", 2.598, 0.0),
                          m.atom("O", 2.598, -1.5))
        n2, c2, me, k2 = (m.atom("N", 3.897, 0.75), m.atom("C", 5.196, 0.0), m.atom("C", 5.196, -1.5),
                          m.atom("C", 6.495, 0.75))
        o2, oh = m.atom("O", 6.495, 2.25), m.atom("O", 7.794, 0.0)
        for a, b, o in ((n1, c1, 1), (c1, k1, 1), (k1, o1, 2), (k1, n2, 1), (n2, c2, 1), (c2, k2, 1),
                        (k2, o2, 2), (k2, oh, 1)):
            m.bond(a, b, o)
        m.bond(c2, me, 1, stereo)
        m.group("SUP", [n1, c1, k1, o1], label="Gly", cls="AA", saps=[(n1, 0, "Al"), (k1, n2, "Br")])
        m.group("SUP", [n2, c2, me, k2, o2], label=label, cls="AA", saps=[(n2, k1, "Al"), (k2, oh, "Br")])
        m.search = ("C5H10N2O3 " + keys[stereo] if stereo != 1 or label == "ala" else
                    READER_REFUSAL + "record \"%s\", S-group 2 (residue \"Ala\"): its atoms are drawn in "
                    "another configuration than Alanine" % m.name)
        yield m


def chiral_flag_cases():
    """Alanine with its wedge under each chiral flag: V2000 with flag 0 and 1, V3000 with a
    racemic (AND) group and flag 0: every form keeps the flag as read."""
    for flag, racemic in ((0, False), (1, False), (0, True)):
        m = Mol("alanine_flag%d%s" % (flag, "_racemic" if racemic else ""))
        c = m.atom("C", 0.0, 0.0)
        for sym, x, y in (("N", -1.299, -0.75), ("C", 1.299, -0.75)):
            m.bond(c, m.atom(sym, x, y))
        m.bond(c, m.atom("C", 0.0, 1.5), 1, 1)
        k = m.bonds[1][1]
        m.bond(k, m.atom("O", 2.598, 0.0))
        m.bond(k, m.atom("O", 1.299, -2.25), 2)
        m.chiral = flag
        if racemic:
            m.stereo_groups = [("STERAC1", [c])]
            m.v3000_only = True
        yield m


def kept_parent_cases():
    """Data groups whose parent is written anew: a repeat unit drawn with its hydrogens, one
    around a superatom, a multiple group with the data on a copy and on every copy; and the
    labels of a mixture's and a formulation's components."""
    m = Mol("data_in_sru_with_h")
    unit = polymer_unit(m, 2)
    for c in unit:
        m.bond(c, m.atom("H", m.atoms[c - 1][1], m.atoms[c - 1][2] + 0.9))
    m.group("SRU", unit, conn="HT", label="n")
    m.group("DAT", unit[:1], field="NOTE", value="x", parent=0)
    yield m
    m = Mol("data_in_sru_around_sup")
    unit = polymer_unit(m, 2)
    xs = carboxyl(m, unit[1])
    m.group("SRU", unit + xs, conn="HT", label="n")
    m.group("SUP", xs, label="COOH", parent=0)
    m.group("DAT", unit[:1], field="NOTE", value="x", parent=0)
    yield m
    for on in ("copy", "all"):
        m = Mol("data_in_mul_%s" % on)
        atoms = butanediol_mul(m)
        m.group("DAT", atoms[2:3] if on == "copy" else atoms, field="NOTE", value="x", parent=0)
        yield m
    for kind in ("MIX", "FOR"):
        m = Mol("labelled_%s" % kind.lower())
        first = chain(m, 3)
        other = chain(m, 2, 0.0, 3.0, "O")
        m.group(kind, first + other, label="blend")
        m.group("COM", first, comp=1, parent=0, label="A")
        m.group("COM", other, comp=2, parent=0, label="c1")
        yield m


def superatom_cases():
    # One-atom superatoms whose label is not their element, and ones that are.
    for sym, label in (("O", "OH"), ("C", "Me"), ("N", "NH2"), ("O", "O H"), ("C", "CH3"), ("S", "S")):
        m = Mol("sup1_" + sym + "_" + label.replace(" ", "_"))
        ring = benzene(m, 0.0, 0.0)
        x = m.atom(sym, 2.424, 1.4)
        m.bond(ring[1], x)
        m.group("SUP", [x], label=label)
        yield m
    # Multi-atom superatoms: carboxyl and nitro on benzene.
    for label, parts in (("COOH", (("C", 0, 0), ("O", 1.2, 0.7), ("O", 0, -1.4))),
                         ("CF3", (("C", 0, 0), ("F", 1.2, 0.7), ("F", 1.2, -0.7), ("F", 0, -1.4)))):
        m = Mol("sup_" + label)
        ring = benzene(m, 0.0, 0.0)
        xs = [m.atom(s, 2.424 + x, 1.4 + y) for s, x, y in parts]
        m.bond(ring[1], xs[0])
        for k, o in enumerate(xs[1:]):
            m.bond(xs[0], o, 2 if label == "COOH" and k == 0 else 1)
        m.group("SUP", xs, label=label)
        yield m
    # A superatom inside a repeat unit (its parent).
    for one in (False, True):
        m = Mol("sup_in_sru" + ("_one" if one else ""))
        unit = polymer_unit(m, 2)
        xs = [m.atom("O", 1.299, 2.25)] if one else [m.atom("C", 1.299, 2.25), m.atom("O", 2.5, 3.0),
                                                      m.atom("O", 0.0, 3.0)]
        m.bond(unit[1], xs[0])
        if not one:
            m.bond(xs[0], xs[1], 2)
            m.bond(xs[0], xs[2])
        sru = m.group("SRU", unit + xs, conn="HT", label="n")
        m.group("SUP", xs, label="OH" if one else "COOH", parent=0)
        del sru
        yield m


def multiple_cases():
    for count in MULTIPLE_COUNTS:
        m = Mol("mul_" + count)
        copies = 1 if count == "n" else int(count)
        end1 = m.atom("O", -1.299, 0.0)
        atoms = chain(m, 2 * copies)
        end2 = m.atom("O", 1.299 * 2 * copies, 0.0)
        m.bond(end1, atoms[0])
        m.bond(atoms[-1], end2)
        m.group("MUL", atoms, label=count, patoms=atoms[:2])
        yield m


def data_cases():
    # A data group on atoms alone, and one whose parent is each kind of group.
    m = Mol("data_alone")
    atoms = chain(m, 3)
    m.group("DAT", atoms[:1], field="NOTE", value="first atom")
    yield m
    for kind in ("COP", "SUP", "MUL") + BRACKET_KINDS:
        m = Mol("data_in_" + kind.lower())
        if kind == "SUP":
            ring = benzene(m, 0.0, 0.0)
            xs = [m.atom("C", 2.424, 1.4), m.atom("O", 3.6, 2.1), m.atom("O", 2.424, 0.0)]
            m.bond(ring[1], xs[0])
            m.bond(xs[0], xs[1], 2)
            m.bond(xs[0], xs[2])
            m.group("SUP", xs, label="COOH")
            inner = xs[:1]
        elif kind == "MUL":
            atoms = butanediol_mul(m)
            inner = atoms[:1]
        elif kind == "COP":
            unit = polymer_unit(m, 4)
            m.group("COP", unit, subtype="RAN", conn="HT")
            m.group("SRU", unit[:2], conn="HT", label="n", parent=0)
            m.group("SRU", unit[2:], conn="HT", label="n", parent=0)
            inner = unit[:1]
        elif kind == "COM":
            atoms = chain(m, 3)
            m.group("COM", atoms, comp=1)
            inner = atoms[:1]
        else:
            unit = polymer_unit(m, 3, end="C")
            m.group(kind, unit, conn="HT" if kind == "SRU" else None, label="n" if kind == "SRU" else None)
            inner = unit[:1]
        m.group("DAT", inner, field="NOTE", value="in " + kind, parent=0)
        yield m


def alias_cases():
    for sym, alias in REAL_ALIASES + GENERIC_ALIASES:
        m = Mol("alias_%s_%s" % (sym, alias.replace("*", "star")))
        ring = benzene(m, 0.0, 0.0)
        x = m.atom(sym, 2.424, 1.4)
        m.bond(ring[1], x)
        m.aliases[x] = alias
        yield m
    for sym, charge, alias in ALIASES_NAMING_MORE:
        m = Mol("alias_more_%s%s_%s" % (sym, "minus" if charge else "", alias))
        ring = benzene(m, 0.0, 0.0)
        x = m.atom(sym, 2.424, 1.4, charge=charge or None)
        m.bond(ring[1], x)
        m.aliases[x] = alias
        m.search = ALIAS_REFUSAL % (x, sym, alias)
        yield m
    # An alias that names its atom as it is: D on a hydrogen of mass 2, keyed as deuterium.
    m = Mol("alias_d_on_deuterium")
    c = chain(m, 2)
    h = m.atom("H", 2.598, 0.0, isotope=2)
    m.bond(c[-1], h)
    m.aliases[h] = "D"
    m.search = "C2H5D "
    yield m
    for mass in NO_SUCH_CARBON:
        m = Mol("carbon_%d" % mass)
        c = chain(m, 2)
        m.atoms[c[0] - 1][3]["isotope"] = mass
        m.search = "refused: Atom %d (C) has the mass number %d" % (c[0], mass)
        yield m
    # Aliases on R atoms: a plain R and a numbered R group.
    for rg in (0, 1, 2):
        m = Mol("alias_r%d" % rg)
        ring = benzene(m, 0.0, 0.0)
        x = m.atom("R#" if rg else "R", 2.424, 1.4, rgroup=rg or None)
        m.bond(ring[1], x)
        m.aliases[x] = "R%d" % rg if rg else "R'"
        yield m
    # An alias of a numbered R group that is not its number: the group is kept beside it.
    m = Mol("alias_r2_primed")
    ring = benzene(m, 0.0, 0.0)
    x = m.atom("R#", 2.424, 1.4, rgroup=2)
    m.bond(ring[1], x)
    m.aliases[x] = "R2'"
    yield m
    # Atom values on a real atom and beside an alias.
    for aliased in (False, True):
        m = Mol("value" + ("_aliased" if aliased else ""))
        atoms = chain(m, 3)
        o = m.atom("O", 3.897, 0.0)
        m.bond(atoms[-1], o)
        m.values[atoms[0]] = "first"
        if aliased:
            m.aliases[o] = "OH"
        yield m
    # Charged, isotope and radical atoms beside a group.
    m = Mol("atom_fields_in_sru")
    unit = polymer_unit(m, 2)
    m.atoms[unit[0] - 1][3].update(isotope=13)
    o = m.atom("N", 0.0, 2.25, charge=1)
    m.bond(unit[0], o)
    r = m.atom("C", 1.299, 2.25, radical=2)
    m.bond(unit[1], r)
    m.group("SRU", unit + [o, r], conn="HT", label="n")
    yield m


# Every kind of group that can lie beside, around or across a superatom or a folded multiple
# group: the brackets, a multiple group of one copy, a data group.
GROUP_KINDS = BRACKET_KINDS + ("MUL", "DAT")


def group_fields(kind, atoms):
    """The fields a case of this kind gets: a repeat unit's label and connection, a multiple
    group's count and parents (one copy), a component's number, a data group's field."""
    if kind == "SRU":
        return dict(conn="HT", label="n")
    if kind == "MUL":
        return dict(label="1", patoms=list(atoms))
    if kind == "COM":
        return dict(comp=1)
    if kind == "DAT":
        return dict(field="NOTE", value="on %d atoms" % len(atoms))
    return {}


def methoxybutane(m):
    """2-Methoxybutane with its OMe drawn first (atoms 1 and 2): the O, its methyl, the
    butane carbons."""
    o = m.atom("O", 1.299, 2.0)
    me = m.atom("C", 2.5, 2.7)
    c = chain(m, 4)
    m.bond(c[1], o)
    m.bond(o, me)
    return o, me, c


def order_cases():
    """Groups listed before and after a superatom whose atoms come first in the table: each
    group kind beside it (on a butane carbon), around it (over the whole molecule) and across
    it (on its oxygen alone, which keeps the superatom drawn)."""
    for kind in GROUP_KINDS:
        for where in ("beside", "around", "across"):
            m = Mol("order_%s_%s" % (kind.lower(), where))
            o, me, c = methoxybutane(m)
            atoms = {"beside": [c[2]], "around": [o, me] + c, "across": [o]}[where]
            # A superatom inside a bracket names it as parent, as the writers do.
            inside = where == "around" and kind != "DAT"
            m.group("SUP", [o, me], label="OMe", parent=1 if inside else None)
            m.group(kind, atoms, **group_fields(kind, atoms))
            m.both_orders = True
            if kind == "SRU":
                # The search's formula: the unit on the atoms the file names.
                m.search = {"beside": "C4H10O\u00b7[CH2]n ", "around": "[C5H12O]n ",
                            "across": "C5H12\u00b7[O]n "}[where]
            yield m


def nesting_cases():
    """Three groups each inside the next: repeat units in repeat units, a superatom in a
    repeat unit in a copolymer, a repeat unit in a component in a mixture."""
    m = Mol("nested_sru3")
    unit = polymer_unit(m, 6)
    outer = m.group("SRU", unit, conn="HT", label="n")
    middle = m.group("SRU", unit[1:5], conn="HT", label="m", parent=0)
    m.group("SRU", unit[2:4], conn="HT", label="k", parent=1)
    del outer, middle
    yield m
    m = Mol("nested_sup_sru_cop")
    unit = polymer_unit(m, 4)
    xs = carboxyl(m, unit[1])
    m.group("COP", unit + xs, subtype="RAN", conn="HT")
    m.group("SRU", unit[:2] + xs, conn="HT", label="n", parent=0)
    m.group("SRU", unit[2:], conn="HT", label="m", parent=0)
    m.group("SUP", xs, label="COOH", parent=1)
    yield m
    m = Mol("nested_sru_com_mix")
    unit = polymer_unit(m, 2, end="C")
    other = chain(m, 2, 0.0, 3.0, "O")
    m.group("MIX", [unit[0] - 1] + unit + [unit[-1] + 1] + other)
    m.group("COM", [unit[0] - 1] + unit + [unit[-1] + 1], comp=1, parent=0)
    m.group("COM", other, comp=2, parent=0)
    m.group("SRU", unit, conn="HT", label="n", parent=1)
    yield m


def folded_cases():
    """Each group kind over atoms of a multiple group that is folded (three copies of CH2
    between two oxygens): on a copy's atom, and around every copy."""
    for kind in GROUP_KINDS:
        if kind == "MUL":
            continue
        for where in ("copy", "around"):
            m = Mol("folded_%s_%s" % (kind.lower(), where))
            end1 = m.atom("O", -1.299, 0.0)
            atoms = chain(m, 3)
            end2 = m.atom("O", 3.897, 0.0)
            m.bond(end1, atoms[0])
            m.bond(atoms[-1], end2)
            on = [atoms[1]] if where == "copy" else atoms
            m.group("MUL", atoms, label="3", patoms=atoms[:1])
            m.group(kind, on, **group_fields(kind, on))
            m.both_orders = True
            yield m


def explicit_hydrogen_cases():
    """Repeat units drawn with their hydrogens as atoms: left out of the unit's list, as
    RDKit writes a polymer after adding hydrogens, listed in it, and one listed across the
    bracket (its carbon outside), which is refused."""
    for how in ("outside", "listed", "across"):
        for kind in ("SRU", "GEN"):
            m = Mol("explicit_h_%s_%s" % (kind.lower(), how))
            # Star ends end a repeat unit's chain; a generic bracket's are methyls.
            unit = polymer_unit(m, 2, end="*" if kind == "SRU" else "C")
            me = m.atom("C", 1.299, 2.25)
            m.bond(unit[1], me)
            heavy = unit + [me]
            hydrogens = []
            # Two on the CH2, one on the CH, three on the methyl.
            for c, k in ((unit[0], 2), (unit[1], 1), (me, 3)):
                for j in range(k):
                    h = m.atom("H", m.atoms[c - 1][1] + 0.5 * (j - 1), m.atoms[c - 1][2] + 0.9)
                    m.bond(c, h)
                    hydrogens.append(h)
            atoms = heavy + hydrogens if how == "listed" else heavy
            if how == "across":
                # The star's neighbour gets a hydrogen of its own... listed in the unit.
                star = unit[0] - 1
                m.atoms[star - 1][0] = "C"
                h = m.atom("H", -1.8, 0.9)
                m.bond(star, h)
                atoms = heavy + [h]
                m.search = "refused: Cannot read chemical structure from mol-file FILE: record " \
                           "\"%s\", S-group 1 (%s): hydrogen atom %d lies inside it" % (m.name, kind, h)
            elif kind == "SRU":
                m.search = "[C3H6]n "
            m.group(kind, atoms, **group_fields(kind, atoms))
            yield m


def cyclopentadienyl(m, x0, y0, charged):
    """A five-ring drawn with two double bonds and, charged, a carbanion on the fifth atom;
    its atoms."""
    import math
    ring = [m.atom("C", x0 + 0.85 * math.cos(2 * math.pi * k / 5), y0 + 0.85 * math.sin(2 * math.pi * k / 5),
                   charge=-1 if charged and k == 4 else None) for k in range(5)]
    for k in range(5):
        m.bond(ring[k], ring[(k + 1) % 5], 2 if k in (0, 2) else 1)
    return ring


def haptic_cases():
    """Haptic bonds as drawing programs write them in V3000: a bond from a star at a ring's
    centre to the metal (or from the metal to the star), single or of type 9, with ENDPTS
    naming the ring's atoms and ATTACH=ALL. Ferrocene with carbanion rings and Fe(2+) (keyed
    as the toolkits key its species), with neutral rings (whose hydrogens the readings count
    apart: refused), Zeise's salt and benzene chromium tricarbonyl."""
    for star_first in (True, False):
        for order in (1, 9):
            tail = "%s_%d" % ("star_first" if star_first else "metal_first", order)
            for charged in (True, False):
                m = Mol("ferrocene_%s_%s" % ("ionic" if charged else "neutral", tail))
                rings = [cyclopentadienyl(m, 0.0, 1.5, charged), cyclopentadienyl(m, 0.0, -1.5, charged)]
                fe = m.atom("Fe", 0.0, 0.0, charge=2 if charged else None)
                for ring, y in zip(rings, (1.5, -1.5)):
                    star = m.atom("*", 0.0, y)
                    m.haptic(star if star_first else fe, fe if star_first else star, ring, order)
                m.search = ("C10H10Fe KTWOOEGAPBSYNW-UHFFFAOYSA-N" if charged else
                            "refused: Atom 5 (C) lies under a haptic bond")
                yield m
            m = Mol("zeise_salt_" + tail)
            c1, c2 = m.atom("C", -0.7, 1.5), m.atom("C", 0.7, 1.5)
            m.bond(c1, c2, 2)
            pt = m.atom("Pt", 0.0, 0.0, charge=-1)
            for k, (x, y) in enumerate(((-1.5, 0.0), (1.5, 0.0), (0.0, -1.5))):
                m.bond(pt, m.atom("Cl", x, y))
            m.atom("K", 3.0, 0.0, charge=1)
            star = m.atom("*", 0.0, 1.5)
            m.haptic(star if star_first else pt, pt if star_first else star, [c1, c2], order)
            m.search = "C2H4Cl3KPt OCUWJUARCXXPTH-UHFFFAOYSA-K"
            yield m
            m = Mol("benzene_chromium_tricarbonyl_" + tail)
            ring = benzene(m, 0.0, 2.0)
            cr = m.atom("Cr", 0.0, 0.0)
            for x, y in ((-1.3, -0.75), (1.3, -0.75), (0.0, -1.5)):
                c = m.atom("C", x, y, charge=-1)
                o = m.atom("O", 2 * x, 2 * y, charge=1)
                m.bond(c, o, 3)
                m.bond(c, cr, 9)
            star = m.atom("*", 0.0, 2.0)
            m.haptic(star if star_first else cr, cr if star_first else star, ring, order)
            m.search = "C9H6CrO3 WVSBQYMJNMJHIM-UHFFFAOYSA-N"
            yield m


def line_cases():
    """Lines as programs write them: atom lines ending with a blank inside the stereo field
    (a modelling program's 3D file), bond lines ending inside the topology field, a group
    abbreviation line ("G") without its text line before the S-group lines; and files that
    must be refused by name: BEGIN CTAB twice or after the counts line, an alias line without
    its text line (the file's last, or before "M  END"), a haptic bond to an atom the table
    has not, three nested repeat units labelled a, b, c (the innermost's label is a
    component's caption)."""
    m = Mol("short_atom_lines")
    chain(m, 3)
    m.atoms[1][0] = "O"
    m.rewrite = lambda t: "\n".join(l[:40] if l[31:34].strip() in ("C", "O") and len(l) > 60 else l
                                     for l in t.split("\n"))
    m.search = "C2H6O "
    yield m
    m = Mol("short_bond_lines")
    chain(m, 3)
    m.rewrite = lambda t: "\n".join(l[:16] if len(l) == 21 and l[:9].replace(" ", "").isdigit() else l
                                     for l in t.split("\n"))
    m.search = "C3H8 "
    yield m
    m = Mol("group_line_without_text")
    unit = polymer_unit(m, 2)
    m.group("SRU", unit, conn="HT", label="n")
    m.rewrite = lambda t: t.replace("M  STY", "G    2  3\nM  STY", 1)
    # RDKit takes the next line, the group's type, as the group line's text.
    m.rdkit_reads_otherwise = True
    m.search = "[C2H4]n "
    yield m
    # Ethane with a line damaged (V3000 only or not, the text replaced, the refusal's words).
    for name, v3000_only, text, by, why in (
            ("begin_ctab_twice", True, "M  V30 BEGIN CTAB", "M  V30 BEGIN CTAB\nM  V30 BEGIN CTAB",
             "V3000 line 2: BEGIN CTAB again"),
            ("begin_ctab_after_counts", True, "M  V30 BEGIN ATOM", "M  V30 BEGIN CTAB\nM  V30 BEGIN ATOM",
             "V3000 line 3: BEGIN CTAB again"),
            ("alias_line_last", False, "M  END\n", "A    2", "line \"A    2\": the alias line is the file's last"),
            ("alias_line_without_text", False, "M  END\n", "A    2\nM  END\n",
             "line \"A    2\": the alias line has no text line")):
        m = Mol(name)
        chain(m, 2)
        m.v3000_only = v3000_only
        m.rewrite = lambda t, text=text, by=by: t.replace(text, by, 1)
        m.search = READER_REFUSAL + "record \"%s\", %s" % (name, why)
        yield m
    m = Mol("haptic_end_beyond_the_table")
    ring = cyclopentadienyl(m, 0.0, 1.5, True)
    fe = m.atom("Fe", 0.0, 0.0, charge=1)
    m.haptic(m.atom("*", 0.0, 1.5), fe, ring)
    m.rewrite = lambda t: t.replace("ENDPTS=(5 1 2 3 4 5)", "ENDPTS=(5 1 2 3 4 77)", 1)
    m.search = READER_REFUSAL + "record \"haptic_end_beyond_the_table\", V3000 bond line 6, ENDPTS: no atom 77 in the table"
    yield m
    m = Mol("nested_sru_abc")
    unit = polymer_unit(m, 6)
    m.group("SRU", unit, conn="HT", label="a")
    m.group("SRU", unit[1:5], conn="HT", label="b", parent=0)
    m.group("SRU", unit[2:4], conn="HT", label="c", parent=1)
    # The innermost unit is group 3 listed parents first, 1 children first.
    m.search = {order: READER_REFUSAL + "record \"nested_sru_abc\", S-group %d (SRU): its label \"c\" is "
                "the caption of a COM bracket" % number for order, number in ((False, 3), (True, 1))}
    yield m


CASES = (bracket_cases, copolymer_cases, listing_order_cases, residue_cases, chiral_flag_cases,
         kept_parent_cases, superatom_cases, multiple_cases, data_cases, alias_cases,
         order_cases, nesting_cases, folded_cases, explicit_hydrogen_cases, haptic_cases, line_cases)


def generate(folder):
    names = []
    # The start of what our search must answer for a case's original, where the case says.
    expected = []
    for make in CASES:
        for m in make():
            # A haptic bond has no V2000 lines other programs write.
            v3000_only = getattr(m, "endpoints", None) or getattr(m, "v3000_only", False)
            forms = [] if v3000_only else [("v2000", m.v2000)]
            if not m.aliases and not m.values:
                forms.append(("v3000", m.v3000))
            for form, write in forms:
                for children_first in m.orders():
                    suffix = {False: "", True: "_cf", "listed": "", "reversed": "_rev"}[children_first]
                    name = "gen_%s_%s%s" % (m.name, form, suffix)
                    with open(os.path.join(folder, name + ".orig.mol"), "w") as fh:
                        text = write(children_first)
                        # A case written as some program writes its lines.
                        fh.write(m.rewrite(text) if getattr(m, "rewrite", None) else text)
                    if getattr(m, "rdkit_reads_otherwise", False):
                        # The original as RDKit reads what it means: its lines as written.
                        with open(os.path.join(folder, name + ".rdkit.mol"), "w") as fh:
                            fh.write(text)
                    respelled = [g for g in m.groups if g.get("subtype") in RDKIT_SPELLING]
                    if respelled:
                        for g in respelled:
                            g["subtype"] = RDKIT_SPELLING[g["subtype"]]
                        with open(os.path.join(folder, name + ".expect.mol"), "w") as fh:
                            fh.write(write(children_first))
                        for g in respelled:
                            g["subtype"] = next(k for k, v in RDKIT_SPELLING.items() if v == g["subtype"])
                    names.append(name)
                    if getattr(m, "search", None):
                        search = m.search
                        expected.append((name, search[children_first] if isinstance(search, dict) else search))
    assert len(names) == len(set(names)), "case names repeat"
    with open(os.path.join(folder, "cases.txt"), "w") as fh:
        fh.write("\n".join(names) + "\n")
    with open(os.path.join(folder, "search.tsv"), "w") as fh:
        fh.write("".join("%s\t%s\n" % (n, e) for n, e in expected))
    return names


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    os.makedirs(sys.argv[1], exist_ok=True)
    print(len(generate(sys.argv[1])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
