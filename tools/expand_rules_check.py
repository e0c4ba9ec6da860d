#!/usr/bin/python3
"""The abbreviation rules the product ships (resources/expand.txt) against RDKit.

Each rule is two words: the text as drawn and the condensed formula the label reader takes for
it. The readers and the last check all trust that formula, so a wrong rule fools all three;
here each rule's name is given the structure chemists mean by it (a SMILES written apart, the
attachment "*" first; for a ring written out, in the Kekule form the formula writes), and RDKit
decides:
  - every shipped rule has a structure here and every structure here a shipped rule;
  - the rule's formula spells the structure's formula (its element symbols, counts, brackets,
    carbon groups and rings written out counted here, the attachment left out; a salt's ions
    after its "."; a species of its own, its formula after a leading ".", has no attachment);
  - an abbreviation of several meanings lists, as its formula, the shipped rules of the
    groups it may mean (MEANINGS here), and those are different structures;
and FOLDER/expected.tsv gets, for each rule, its name, its formula and the group RDKit gives the
structure ("-" for an abbreviation of several meanings: only a refusal is right), as the label
tests write groups. The label reader's test (ShippedExpandRules.ShippedRulesReadAsTheirRDKitGroups,
TBX_EXPAND_RULES_CHECK naming FOLDER) then reads each name drawn on either side of its atom and
each formula drawn to the right: each must read as that group, none refused (each abbreviation
of several meanings refused).

  expand_rules_check.py FOLDER     (exit status 1 on any difference, naming it)
  expand_rules_check.py FOLDER --inc molecule/testdata/expand_rules.inc
      (also writes the names and groups as the committed table the label tests read without
      RDKit; with --check, fails where the committed one differs)
"""
import os
import re
import sys
from collections import Counter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "molecule", "testdata"))

try:
    from rdkit import Chem
    from rdkit import RDLogger
    import composed_labels  # the label tests' way of writing a group
except ImportError:
    print("expand_rules_check: RDKit is missing (scripts/setup tests installs it)")
    sys.exit(1)

RDLogger.DisableLog("rdApp.*")

# What each shipped rule's name means, the attachment first.
STRUCTURES = {
    # Names in full and prefixed alkyls.
    "tert-Butyl": "*C(C)(C)C",
    "t-Butyl": "*C(C)(C)C",
    "tert-Bu": "*C(C)(C)C",
    "t-Bu": "*C(C)(C)C",
    "sec-Butyl": "*C(C)CC",
    "sec-Bu": "*C(C)CC",
    "s-Bu": "*C(C)CC",
    "Isobutyl": "*CC(C)C",
    "i-Bu": "*CC(C)C",
    "n-Butyl": "*CCCC",
    "nButyl": "*CCCC",
    "n-Bu": "*CCCC",
    "Butyl": "*CCCC",
    "Isopropyl": "*C(C)C",
    "i-Pr": "*C(C)C",
    "Cyclopropyl": "*C1CC1",
    "c-Pr": "*C1CC1",
    "n-Propyl": "*CCC",
    "n-Pr": "*CCC",
    "Propyl": "*CCC",
    "Cyclobutyl": "*C1CCC1",
    "c-Bu": "*C1CCC1",
    "Cyclopentyl": "*C1CCCC1",
    "c-Pent": "*C1CCCC1",
    "n-Pentyl": "*CCCCC",
    "n-Pent": "*CCCCC",
    "Pentyl": "*CCCCC",
    "Cyclohexyl": "*C1CCCCC1",
    "c-Hex": "*C1CCCCC1",
    "n-Hexyl": "*CCCCCC",
    "n-Hex": "*CCCCCC",
    "Hexyl": "*CCCCCC",
    "Heptyl": "*CCCCCCC",
    "n-Octyl": "*CCCCCCCC",
    "n-Oct": "*CCCCCCCC",
    "Octyl": "*CCCCCCCC",
    "Decyl": "*CCCCCCCCCC",
    "Methyl": "*C",
    "Ethyl": "*CC",
    "Phenyl": "*c1ccccc1",
    "Benzyl": "*Cc1ccccc1",
    "Benzoyl": "*C(=O)c1ccccc1",
    "Methoxy": "*OC",
    "Ethoxy": "*OCC",
    "Hydroxy": "*O",
    "Amino": "*N",
    "Cyano": "*C#N",
    "Nitro": "*[N+](=O)[O-]",
    "Fluoro": "*F",
    "Chloro": "*Cl",
    "Bromo": "*Br",
    "Iodo": "*I",
    "Trifluoromethyl": "*C(F)(F)F",
    "Formyl": "*C=O",
    "Acetyl": "*C(C)=O",
    "Vinyl": "*C=C",
    "Allyl": "*CC=C",
    "Pv": "*C(=O)C(C)(C)C", "AcAc": "*C(=O)CC(C)=O", "Voc": "*C(=O)OC=C", "EOM": "*COCC", "EE": "*C(C)OCC",
    "Dansyl": "*S(=O)(=O)C1=CC=CC2=C(N(C)C)C=CC=C21",
    "Bs": "*S(=O)(=O)c1ccc(Br)cc1", "IPDMS": "*[Si](C)(C)C(C)C", "DEIPS": "*[Si](CC)(CC)C(C)C",
    "DTBMS": "*[Si](C)(C(C)(C)C)C(C)(C)C", "Cycloheptyl": "*C1CCCCCC1", "nNon": "*CCCCCCCCC",
    "Propargyl": "*CC#C",
    "BDMS": "*[Si](C)(C)c1ccc(-c2ccccc2)cc1", "PAB": "*Cc1ccc(N)cc1",
    "cinnamyl": "*CC=Cc1ccccc1", "Cinnamyl": "*CC=Cc1ccccc1", "Ace": "*C(C)=O",
    "Ethynyl": "*C#C",
    "Mesityl": "*c1c(C)cc(C)cc1C",
    "Pivaloyl": "*C(=O)C(C)(C)C",
    "Tosyl": "*S(=O)(=O)c1ccc(C)cc1",
    "p-Tos": "*S(=O)(=O)c1ccc(C)cc1",
    "Mesyl": "*S(C)(=O)=O",
    "Triflyl": "*S(=O)(=O)C(F)(F)F",
    "t-Boc": "*C(=O)OC(C)(C)C",
    "FMOC": "*C(=O)OCC1c2ccccc2-c2ccccc21",
    "Boc": "*C(=O)OC(C)(C)C", "BOC": "*C(=O)OC(C)(C)C", "Alloc": "*C(=O)OCC=C",
    "Troc": "*C(=O)OCC(Cl)(Cl)Cl", "Teoc": "*C(=O)OCC[Si](C)(C)C",
    "Cbz": "*C(=O)OCc1ccccc1", "Piv": "*C(=O)C(C)(C)C", "CO2Me": "*C(=O)OC",
    "CO2Et": "*C(=O)OCC", "COMe": "*C(C)=O", "COEt": "*C(=O)CC", "NHAc": "*NC(C)=O",
    "OAc": "*OC(C)=O", "Ac": "*C(C)=O", "Bz": "*C(=O)c1ccccc1", "Tfa": "*C(=O)C(F)(F)F",
    "Ts": "*S(=O)(=O)c1ccc(C)cc1", "Ms": "*S(C)(=O)=O", "Tf": "*S(=O)(=O)C(F)(F)F",
    "TBDPSO": "*O[Si](c1ccccc1)(c1ccccc1)C(C)(C)C",
    "TBDPS": "*[Si](c1ccccc1)(c1ccccc1)C(C)(C)C", "TBDMSO": "*O[Si](C)(C)C(C)(C)C",
    "TBDMS": "*[Si](C)(C)C(C)(C)C", "TBSO": "*O[Si](C)(C)C(C)(C)C",
    "TBS": "*[Si](C)(C)C(C)(C)C", "TIPSO": "*O[Si](C(C)C)(C(C)C)C(C)C",
    "TIPS": "*[Si](C(C)C)(C(C)C)C(C)C", "TES": "*[Si](CC)(CC)CC", "TMSO": "*O[Si](C)(C)C",
    "TMS": "*[Si](C)(C)C", "MOM": "*COC", "MEM": "*COCCOC", "SEM": "*COCC[Si](C)(C)C",
    "BOM": "*COCc1ccccc1", "PMB": "*Cc1ccc(OC)cc1", "PNB": "*Cc1ccc([N+](=O)[O-])cc1",
    "Dmb": "*Cc1ccc(OC)cc1OC", "Trt": "*C(c1ccccc1)(c1ccccc1)c1ccccc1",
    "Tr": "*C(c1ccccc1)(c1ccccc1)c1ccccc1", "Mes": "*c1c(C)cc(C)cc1C", "OMe": "*OC",
    "P(O)Et2": "*P(=O)(CC)CC", "P(OEt)2": "*P(OCC)OCC",
    "OEt": "*OCC", "SMe": "*SC", "NMe2": "*N(C)C", "NEt2": "*N(CC)CC", "tBu": "*C(C)(C)C",
    "sBu": "*C(C)CC", "iBu": "*CC(C)C", "nBu": "*CCCC", "Bu": "*CCCC", "iPr": "*C(C)C",
    "nPr": "*CCC", "Pr": "*CCC", "Et": "*CC", "Me": "*C", "Am": "*CCCCC",
    "Ph": "*c1ccccc1", "Bn": "*Cc1ccccc1", "Tol": "*c1ccc(C)cc1", "Cy": "*C1CCCCC1",
    # Boron groups, and the trifluoroborate's salt.
    "Bpin": "*B1OC(C)(C)C(C)(C)O1", "pinB": "*B1OC(C)(C)C(C)(C)O1",
    "B(pin)": "*B1OC(C)(C)C(C)(C)O1", "Bcat": "*B1OC2=CC=CC=C2O1",
    "catB": "*B1OC2=CC=CC=C2O1", "B(cat)": "*B1OC2=CC=CC=C2O1",
    "Bdan": "*B1NC2=CC=CC3=CC=CC(N1)=C23", "danB": "*B1NC2=CC=CC3=CC=CC(N1)=C23",
    "B(dan)": "*B1NC2=CC=CC3=CC=CC(N1)=C23", "Bnep": "*B1OCC(C)(C)CO1",
    "nepB": "*B1OCC(C)(C)CO1", "B(nep)": "*B1OCC(C)(C)CO1",
    "B(MIDA)": "*[B-]12OC(=O)C[N+]1(C)CC(=O)O2", "BMIDA": "*[B-]12OC(=O)C[N+]1(C)CC(=O)O2",
    "BF3K": "*[B-](F)(F)F.[K+]",
    # Species of their own a salt or solvate writes beside its group: no attachment.
    "TFA": "OC(=O)C(F)(F)F",
    "DCHA": "N(C1CCCCC1)C1CCCCC1",
    "CHA": "NC1CCCCC1",
    "DMSO": "CS(=O)C",
    "DMF": "CN(C)C=O",
    "Pmc": "*S(=O)(=O)C1=C(C)C(C)=C2OC(C)(C)CCC2=C1C",
    "Mtr": "*S(=O)(=O)C1=C(C)C=C(OC)C(C)=C1C",
    "Dde": "*C(C)=C1C(=O)CC(C)(C)CC1=O", "ivDde": "*C(CC(C)C)=C1C(=O)CC(C)(C)CC1=O",
    # Protecting groups.
    "Fmoc": "*C(=O)OCC1C2=CC=CC=C2C2=CC=CC=C21", "Lev": "*C(=O)CCC(C)=O",
    "ClAc": "*C(=O)CCl", "Acm": "*CNC(C)=O", "NPhth": "*N1C(=O)C2=CC=CC=C2C1=O",
    "PhthN": "*N1C(=O)C2=CC=CC=C2C1=O", "Su": "*N1C(=O)CCC1=O",
    "pNs": "*S(=O)(=O)c1ccc([N+](=O)[O-])cc1", "p-Ns": "*S(=O)(=O)c1ccc([N+](=O)[O-])cc1",
    "4-Ns": "*S(=O)(=O)c1ccc([N+](=O)[O-])cc1",
    "oNs": "*S(=O)(=O)C1=C([N+](=O)[O-])C=CC=C1", "o-Ns": "*S(=O)(=O)C1=C([N+](=O)[O-])C=CC=C1",
    "2-Ns": "*S(=O)(=O)C1=C([N+](=O)[O-])C=CC=C1",
    "Nf": "*S(=O)(=O)C(F)(F)C(F)(F)C(F)(F)C(F)(F)F", "Tos": "*S(=O)(=O)c1ccc(C)cc1",
    "Pbf": "*S(=O)(=O)C1=C(C)C2=C(OC(C)(C)C2)C(C)=C1C", "THP": "*C1CCCCO1",
    "Bom": "*COCc1ccccc1", "All": "*CC=C", "Mob": "*Cc1ccc(OC)cc1", "PMP": "*c1ccc(OC)cc1",
    "DMPM": "*CC1=CC(OC)=C(OC)C=C1", "NAP": "*CC1=CC2=CC=CC=C2C=C1",
    "MMTr": "*C(c1ccccc1)(c1ccccc1)c1ccc(OC)cc1",
    "DMTr": "*C(c1ccccc1)(c1ccc(OC)cc1)c1ccc(OC)cc1",
    "Mtt": "*C(c1ccccc1)(c1ccccc1)c1ccc(C)cc1",
    # Alkyl groups.
    "EH": "*CC(CC)CCCC", "Dodec": "*CCCCCCCCCCCC", "Dec": "*CCCCCCCCCC", "nOct": "*CCCCCCCC",
    "Oct": "*CCCCCCCC", "Hept": "*CCCCCCC", "nHex": "*CCCCCC", "cHex": "*C1CCCCC1",
    "Hex": "*CCCCCC", "cPent": "*C1CCCC1", "nPent": "*CCCCC", "Pent": "*CCCCC",
    "cBu": "*C1CCC1", "cPr": "*C1CC1",
    # Aryl and heteroaryl groups with their positions, and the cage of adamantane.
    "p-Tol": "*c1ccc(C)cc1", "m-Tol": "*C1=CC(C)=CC=C1", "o-Tol": "*C1=C(C)C=CC=C1",
    "2-Py": "*C1=NC=CC=C1", "3-Py": "*C1=CN=CC=C1", "4-Py": "*C1=CC=NC=C1",
    "2-Th": "*C1=CC=CS1", "3-Th": "*C1=CSC=C1", "2-Fu": "*C1=CC=CO1", "3-Fu": "*C1=COC=C1",
    "1-Naph": "*C1=CC=CC2=CC=CC=C12", "2-Naph": "*C1=CC2=CC=CC=C2C=C1",
    "1-Ad": "*C12CC3CC(CC(C3)C1)C2", "Ad": "*C12CC3CC(CC(C3)C1)C2",
    "2-Ad": "*C1C2CC3CC(C2)CC1C3",
    "9-Cz": "*N1C2=CC=CC=C2C2=CC=CC=C21", "Cz": "*N1C2=CC=CC=C2C2=CC=CC=C21",
    # Rings named in full with no abbreviation of their own (the others: SAME_AS).
    "9-anthryl": "*C1=C2C=CC=CC2=CC2=CC=CC=C12", "2-quinolyl": "*C1=NC2=CC=CC=C2C=C1",
    "4-methylpiperazin-1-yl": "*N1CCN(C)CC1", "1-piperazinyl": "*N1CCNCC1",
    "morpholino": "*N1CCOCC1", "piperidino": "*N1CCCCC1", "1-pyrrolidinyl": "*N1CCCC1",
    "1-pyrrolyl": "*N1C=CC=C1", "1-imidazolyl": "*N1C=NC=C1",
}

# The structures above written in the Kekule form their rule's formula writes (a ring written
# out, a benzene ring placed by its "C6"): their groups keep the SMILES's double bonds.
KEKULE_AS_WRITTEN = {
    "Bcat", "catB", "B(cat)", "Bdan", "danB", "B(dan)", "Pmc", "Mtr", "Fmoc", "NPhth", "PhthN",
    "oNs", "o-Ns", "2-Ns", "Pbf", "DMPM", "NAP", "m-Tol", "o-Tol", "2-Py", "3-Py", "4-Py",
    "2-Th", "3-Th", "2-Fu", "3-Fu", "1-Naph", "2-Naph", "9-Cz", "Cz", "9-anthryl", "2-quinolyl",
    "1-pyrrolyl", "1-imidazolyl", "Dansyl",
}

# Names that mean the group another name above means: its structure, in the same Kekule form.
SAME_AS = {
    "2-pyridyl": "2-Py", "3-pyridyl": "3-Py", "4-pyridyl": "4-Py", "2-Pyridyl": "2-Py",
    "3-Pyridyl": "3-Py", "4-Pyridyl": "4-Py", "pyridin-2-yl": "2-Py", "pyridin-3-yl": "3-Py",
    "pyridin-4-yl": "4-Py", "2-thienyl": "2-Th", "3-thienyl": "3-Th", "2-Thienyl": "2-Th",
    "3-Thienyl": "3-Th", "thiophen-2-yl": "2-Th", "thiophen-3-yl": "3-Th", "2-furyl": "2-Fu",
    "3-furyl": "3-Fu", "2-Furyl": "2-Fu", "3-Furyl": "3-Fu", "furan-2-yl": "2-Fu",
    "furan-3-yl": "3-Fu", "1-naphthyl": "1-Naph", "2-naphthyl": "2-Naph", "1-Naphthyl": "1-Naph",
    "2-Naphthyl": "2-Naph", "naphthalen-1-yl": "1-Naph", "naphthalen-2-yl": "2-Naph",
    "9-Anthryl": "9-anthryl", "anthracen-9-yl": "9-anthryl", "2-Quinolyl": "2-quinolyl",
    "quinolin-2-yl": "2-quinolyl", "N-methylpiperazinyl": "4-methylpiperazin-1-yl",
    "N-Me-piperazinyl": "4-methylpiperazin-1-yl", "piperazin-1-yl": "1-piperazinyl",
    "Morpholino": "morpholino", "N-morpholinyl": "morpholino", "4-morpholinyl": "morpholino",
    "morpholin-4-yl": "morpholino", "Piperidino": "piperidino", "N-piperidinyl": "piperidino",
    "1-piperidinyl": "piperidino", "piperidin-1-yl": "piperidino",
    "N-pyrrolidinyl": "1-pyrrolidinyl", "pyrrolidin-1-yl": "1-pyrrolidinyl",
    "N-pyrrolyl": "1-pyrrolyl", "pyrrol-1-yl": "1-pyrrolyl", "N-imidazolyl": "1-imidazolyl",
    "imidazol-1-yl": "1-imidazolyl", "1-Im": "1-imidazolyl",
    "(pin)B": "pinB", "(cat)B": "catB", "(dan)B": "danB", "(nep)B": "nepB", "(MIDA)B": "BMIDA",
    "KF3B": "BF3K", "Mmt": "MMTr",
    "n-But": "n-Bu", "i-Propyl": "i-Pr", "i-Pro": "i-Pr", "c-Propyl": "c-Pr", "cPropyl": "c-Pr",
    "c-Pro": "c-Pr", "nPropyl": "n-Pr", "n-Pro": "n-Pr", "c-Butyl": "c-Bu", "cButyl": "c-Bu",
    "c-But": "c-Bu", "c-Pentyl": "c-Pent", "cPentyl": "c-Pent", "nPentyl": "n-Pent",
    "c-Hexyl": "c-Hex", "cHexyl": "c-Hex", "nHexyl": "n-Hex", "c-Heptyl": "Cycloheptyl",
    "cHeptyl": "Cycloheptyl", "n-Heptyl": "Heptyl", "nHeptyl": "Heptyl", "nHept": "Heptyl",
    "nOctyl": "nOct", "nDec": "Dec", "p-Tosyl": "Tosyl", "4-Tosyl": "Tosyl",
}
for _name, _base in SAME_AS.items():
    STRUCTURES[_name] = STRUCTURES[_base]
    if _base in KEKULE_AS_WRITTEN:
        KEKULE_AS_WRITTEN.add(_name)

# Abbreviations that name more than one group in common use: the rules of those groups.
MEANINGS = {
    "Ns": ["pNs", "oNs"],                   # 4- or 2-nitrobenzenesulfonyl
    "DMB": ["Dmb", "DMPM"],                 # 2,4- or 3,4-dimethoxybenzyl
    "Pyr": ["2-Py", "3-Py", "4-Py"],        # pyridyl (also pyrrolyl or pyrenyl to some)
    "Py": ["2-Py", "3-Py", "4-Py"],         # pyridyl without its position
    "Th": ["2-Th", "3-Th"],                 # thienyl without its position (and thorium)
    "Fu": ["2-Fu", "3-Fu"],
    "Naph": ["1-Naph", "2-Naph"],
    "POEt2": ["P(O)Et2", "P(OEt)2"],        # diethylphosphinoyl or diethoxyphosphino
}

# Carbon groups as the label reader writes them: CnHm where m = 2n+1, 2n, 2n-1 (n >= 2),
# C6H4, C6H3, "C6" alone (a ring of six), n-1 with n even, n with n odd (n >= 3).
CARBONS = re.compile(r"C(\d+)(?:H(\d+))?")


def carbon_group(n, m):
    if m is None:
        return n == 6
    if (n, m) in ((6, 4), (6, 3)):
        return True
    if n < 2 or m <= 1:
        return False
    return m in (2 * n + 1, 2 * n) or (n % 2 == 1 and m == n) or (n > 2 and 2 * n == m + 1) \
        or (n % 2 == 0 and n >= 4 and n == m + 1)


def formula_of_ring(text):
    """The atoms of a ring written out ("C&1=CHCH=NCH=CH&1"): element symbols with their
    hydrogens; charges, bond prefixes, ring bonds and brackets write none."""
    counts = Counter()
    p = 0
    while p < len(text):
        m = re.match(r"([A-Z][a-z]?)(?:[+~]\d*)?(?:H(?![a-z])(\d*))?", text[p:])
        if m:
            counts[m.group(1)] += 1
            if m.group(0).find("H", len(m.group(1))) >= 0:
                counts["H"] += int(m.group(2)) if m.group(2) else 1
            p += len(m.group(0))
        elif text[p] in "=%()&0123456789":
            p += 1
        else:
            raise ValueError(f"a ring of characters no ring holds: {text!r}")
    return counts


def formula_of_text(text):
    """The atoms a rule's formula writes: element symbols with their hydrogens and counts,
    brackets with counts, carbon groups, rings written out between "<" and ">", "-", signs and
    bond prefixes writing none; a salt's ions after its "."."""
    def level(p, depth):
        counts = Counter()
        while p < len(text):
            c = text[p]
            if c in "([{":
                inner, p = level(p + 1, depth + 1)
                m = re.match(r"\d+", text[p:])
                n = int(m.group()) if m else 1
                p += len(m.group()) if m else 0
                for k, v in inner.items():
                    counts[k] += v * n
                continue
            if c in ")]}":
                if depth == 0:
                    raise ValueError(f"unmatched '{c}'")
                return counts, p + 1
            if c in "-=%*.+~":
                p += 1
                continue
            if c == "<":
                e = text.index(">", p)
                counts.update(formula_of_ring(text[p + 1:e]))
                p = e + 1
                continue
            g = CARBONS.match(text, p)
            if g and carbon_group(int(g.group(1)), int(g.group(2)) if g.group(2) else None):
                counts["C"] += int(g.group(1))
                counts["H"] += int(g.group(2) or 0)
                p = g.end()
                continue
            # A hydrogen written alone takes no hydrogens of its own ("HHH": three atoms).
            m = re.match(r"(H)()(\d*)" if text.startswith("H", p) else
                         r"([A-Z][a-z]?)(?:[+~]\d*)?(?:H(\d*))?(\d*)", text[p:])
            if not m or not m.group(0):
                raise ValueError(f"cannot read {text[p:]!r}")
            symbol, h, n = m.group(1), m.group(2), m.group(3)
            if h is not None and symbol != "H":
                counts["H"] += int(h) if h else 1
            counts[symbol] += int(n) if n else 1
            p += len(m.group(0))
        if depth:
            raise ValueError("a bracket is not closed")
        return counts, p

    return level(0, 0)[0]


def formula_of_smiles(smiles):
    m = Chem.AddHs(Chem.MolFromSmiles(smiles))
    counts = Counter()
    for a in m.GetAtoms():
        if a.GetAtomicNum() > 0:
            counts[a.GetSymbol()] += 1
    # The attachment's hydrogen would stand where "*" stands: none.
    return counts


def shipped_rules():
    rules = []
    with open(os.path.join(ROOT, "resources", "expand.txt"), encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or line.lstrip().startswith("#"):
                continue
            if len(words) == 2:
                rules.append((words[0].replace("@", ""), words[1]))
    return rules


def canonical(smiles):
    return Chem.MolToSmiles(Chem.MolFromSmiles(smiles))


def main():
    args = sys.argv[1:]
    inc = check = None
    if "--check" in args:
        args.remove("--check")
        check = True
    if "--inc" in args:
        i = args.index("--inc")
        inc = args[i + 1] if i + 1 < len(args) else None
        del args[i:i + 2]
    if len(args) != 1 or ("--inc" in sys.argv and not inc):
        print(__doc__)
        sys.exit(2)
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    rules = shipped_rules()
    formulas = dict(rules)
    errors = []
    names = [n for n, _ in rules]
    for name in sorted((set(STRUCTURES) | set(MEANINGS)) - set(names)):
        errors.append(f"{name}: a structure here, no shipped rule")
    rows = []
    for name, formula in rules:
        if "|" in formula:
            meanings = formula.split("|")
            if MEANINGS.get(name) != meanings:
                errors.append(f"{name}: names {meanings}, here {MEANINGS.get(name)}")
                continue
            missing = [m for m in meanings if m not in STRUCTURES or "|" in formulas.get(m, "|")]
            if missing:
                errors.append(f"{name}: {missing} is no shipped rule of one group")
                continue
            if len({canonical(STRUCTURES[m]) for m in meanings}) != len(meanings):
                errors.append(f"{name}: two of {meanings} are one structure")
                continue
            rows.append((name, formula, composed_labels.REFUSED))
            continue
        smiles = STRUCTURES.get(name)
        if smiles is None:
            errors.append(f"{name}: a shipped rule ({formula}) with no structure here")
            continue
        try:
            written = formula_of_text(formula)
        except ValueError as e:
            errors.append(f"{name}: its formula {formula} does not read: {e}")
            continue
        expected = formula_of_smiles(smiles)
        if written != expected:
            errors.append(f"{name}: its formula {formula} writes {dict(sorted(written.items()))}, "
                          f"{smiles} is {dict(sorted(expected.items()))}")
            continue
        rows.append((name, formula, composed_labels.group_of(smiles, name in KEKULE_AS_WRITTEN)))
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    if inc:
        table = ("// Generated by tools/expand_rules_check.py --inc: each shipped rule's name and "
                 "the group\n// RDKit gives the structure it means (\"-\": an abbreviation of "
                 "several meanings, only\n// a refusal is right). Do not edit.\nR\"TBL(\n" +
                 "".join(f"{n}\t{g}\n" for n, _, g in rows) + ")TBL\"\n")
        if check:
            with open(inc, encoding="utf-8") as f:
                if f.read() != table:
                    errors.append(f"{inc} is not the table the shipped rules give: write it again "
                                  "with --inc")
        else:
            with open(inc, "w", encoding="utf-8") as f:
                f.write(table)
    for e in errors:
        print("expand_rules_check: " + e)
    print(f"expand_rules_check: {len(rules)} shipped rules, {len(rows)} spell their structure's "
          f"formula or name their meanings, {len(errors)} differences")
    sys.exit(1 if errors or not rows else 0)


if __name__ == "__main__":
    main()
