#!/usr/bin/python3
"""Composed condensed-formula labels with the groups RDKit gives for them.

Units of known structure (a text written from the attachment, one written towards it, and a
SMILES template) are composed at random, two to four at a time: one to three linkers and an
end group. Each label is written both ways and put on each side of its atom; the expected
group is the RDKit molecule of the composed SMILES, as the label tests write groups (sorted
bonds, each end its element with its charge and hydrogens, "R" the attachment).

Drawn to the right a label is read from its first character, elsewhere from its last as
well: a text written towards its atom ("NCO", the cyanate) drawn to the right, or one written
from its atom drawn elsewhere, may also read as the group it spells from the drawn side's end,
found by every cut of the text into the units' own texts written from that end. Where the
cuts spell one group it is a fourth column, right beside the composed group; where they spell
several, the text means two molecules from the drawn side's end and only the composed group
or a refusal is right (the reader refuses where two readings differ and the drawing does not
decide between them). A text no cut spells keeps the composed group or a refusal.

  composed_labels.py --seed 96 --count 750 --inc composed_labels.inc   (the committed table)
  composed_labels.py --seed 7 --count 10000 --run build/native/bin/tbx_molecule_tests
"""
import argparse
import os
import random
import re
import subprocess
import sys
import tempfile

from rdkit import Chem
from rdkit import RDLogger

RDLogger.DisableLog("rdApp.*")

# End groups: written from the attachment, written towards it, SMILES from the attached atom.
ENDS = [
    ("Me", "Me", "C"), ("Et", "Et", "CC"), ("CH2CH3", "CH3CH2", "CC"), ("nPr", "nPr", "CCC"),
    ("Pr", "Pr", "CCC"), ("iPr", "iPr", "C(C)C"), ("nBu", "nBu", "CCCC"), ("Bu", "Bu", "CCCC"),
    ("tBu", "tBu", "C(C)(C)C"), ("sBu", "sBu", "C(C)CC"), ("iBu", "iBu", "CC(C)C"),
    ("Am", "Am", "CCCCC"), ("Ph", "Ph", "c1ccccc1"), ("Bn", "Bn", "Cc1ccccc1"),
    ("Tol", "Tol", "c1ccc(C)cc1"), ("Cy", "Cy", "C1CCCCC1"), ("C6H5", "C6H5", "c1ccccc1"),
    ("CH3", "CH3", "C"), ("C2H5", "C2H5", "CC"), ("C3H7", "C3H7", "CCC"),
    ("CF3", "F3C", "C(F)(F)F"), ("CCl3", "Cl3C", "C(Cl)(Cl)Cl"), ("CH2Cl", "ClCH2", "CCl"),
    ("CH2Br", "BrCH2", "CBr"), ("CHF2", "F2HC", "C(F)F"), ("CH2F", "FH2C", "CF"),
    ("CH2I", "ICH2", "CI"), ("CH2OH", "HOCH2", "CO"), ("CH2CN", "NCCH2", "CC#N"),
    ("NMe2", "Me2N", "N(C)C"), ("NEt2", "Et2N", "N(CC)CC"), ("NH2", "H2N", "N"),
    ("NHMe", "MeNH", "NC"), ("NHPh", "PhNH", "Nc1ccccc1"), ("OH", "HO", "O"), ("SH", "HS", "S"),
    ("F", "F", "F"), ("Cl", "Cl", "Cl"), ("Br", "Br", "Br"), ("I", "I", "I"),
    ("CN", "NC", "C#N"), ("NO2", "O2N", "[N+](=O)[O-]"), ("OMe", "MeO", "OC"),
    ("OEt", "EtO", "OCC"), ("SMe", "MeS", "SC"), ("OPh", "PhO", "Oc1ccccc1"),
    ("OBn", "BnO", "OCc1ccccc1"), ("CHO", "OHC", "C=O"), ("COOH", "HOOC", "C(=O)O"),
    ("CO2H", "HO2C", "C(=O)O"), ("Ac", "Ac", "C(C)=O"), ("COMe", "MeCO", "C(C)=O"),
    ("CONH2", "H2NCO", "C(N)=O"), ("SO3H", "HO3S", "S(=O)(=O)O"),
    ("SO2NH2", "H2NSO2", "S(N)(=O)=O"), ("SO2Cl", "ClSO2", "S(Cl)(=O)=O"),
    ("SO2F", "FSO2", "S(F)(=O)=O"), ("Ms", "Ms", "S(C)(=O)=O"),
    ("Ts", "Ts", "S(=O)(=O)c1ccc(C)cc1"), ("Tf", "Tf", "S(=O)(=O)C(F)(F)F"),
    ("TMS", "TMS", "[Si](C)(C)C"), ("TES", "TES", "[Si](CC)(CC)CC"),
    ("TBS", "TBS", "[Si](C)(C)C(C)(C)C"), ("TIPS", "TIPS", "[Si](C(C)C)(C(C)C)C(C)C"),
    ("Boc", "Boc", "C(=O)OC(C)(C)C"), ("Cbz", "Cbz", "C(=O)OCc1ccccc1"),
    ("Piv", "Piv", "C(=O)C(C)(C)C"), ("Bz", "Bz", "C(=O)c1ccccc1"), ("MOM", "MOM", "COC"),
    ("Trt", "Trt", "C(c1ccccc1)(c1ccccc1)c1ccccc1"), ("SiMe3", "Me3Si", "[Si](C)(C)C"),
    ("SnBu3", "Bu3Sn", "[Sn](CCCC)(CCCC)CCCC"), ("SnMe3", "Me3Sn", "[Sn](C)(C)C"),
    ("CH=CH2", "H2C=CH", "C=C"), ("CCH", "HCC", "C#C"), ("OCF3", "F3CO", "OC(F)(F)F"),
    ("SCF3", "F3CS", "SC(F)(F)F"), ("PO3H2", "H2O3P", "P(=O)(O)O"),
    ("P(O)(OEt)2", "(EtO)2P(O)", "P(=O)(OCC)OCC"), ("P(O)(OMe)2", "(MeO)2P(O)", "P(=O)(OC)OC"),
    ("OAc", "AcO", "OC(C)=O"), ("NHAc", "AcNH", "NC(C)=O"), ("NHBoc", "BocNH", "NC(=O)OC(C)(C)C"),
    ("CO2Me", "MeO2C", "C(=O)OC"), ("CO2Et", "EtO2C", "C(=O)OCC"),
    ("C(S)NH2", "H2NC(S)", "C(N)=S"), ("C(S)Me", "MeC(S)", "C(C)=S"), ("SCN", "NCS", "SC#N"),
    ("NCS", "SCN", "N=C=S"), ("NCO", "OCN", "N=C=O"), ("ClO3", "O3Cl", "Cl(=O)(=O)=O"),
    ("IO2", "O2I", "I(=O)=O"), ("BrO2", "O2Br", "Br(=O)=O"), ("OSiMe3", "Me3SiO", "O[Si](C)(C)C"),
    ("OTBS", "TBSO", "O[Si](C)(C)C(C)(C)C"), ("OSnBu3", "Bu3SnO", "O[Sn](CCCC)(CCCC)CCCC"),
    ("CMe2OH", "HOMe2C", "C(C)(C)O"), ("SiMe2Ph", "PhMe2Si", "[Si](C)(C)c1ccccc1"),
    ("CEt3", "Et3C", "C(CC)(CC)CC"), ("CH(OMe)2", "(MeO)2CH", "C(OC)OC"),
    ("CH(OEt)2", "(EtO)2CH", "C(OCC)OCC"), ("NHCONH2", "H2NCONH", "NC(N)=O"),
    ("NHC(O)NH2", "H2NC(O)NH", "NC(N)=O"), ("OC(O)NH2", "H2NC(O)O", "OC(N)=O"),
    ("NHCO2Me", "MeO2CNH", "NC(=O)OC"), ("SO2NMe2", "Me2NSO2", "S(=O)(=O)N(C)C"),
    ("NHSO2Me", "MeSO2NH", "NS(C)(=O)=O"), ("N=NPh", "PhN=N", "N=Nc1ccccc1"),
    ("CH=CHPh", "PhCH=CH", "C=Cc1ccccc1"), ("CH=CHCO2Me", "MeO2CCH=CH", "C=CC(=O)OC"),
    ("SO2Ph", "PhSO2", "S(=O)(=O)c1ccccc1"), ("SOMe", "MeSO", "S(C)=O"), ("SPh", "PhS", "Sc1ccccc1"),
    ("NMe3+", "Me3N+", "[N+](C)(C)C"), ("CO2-", "-O2C", "C(=O)[O-]"), ("NH3+", "+H3N", "[NH3+]"),
    ("SO3-", "-O3S", "S(=O)(=O)[O-]"), ("CH2NMe2", "Me2NCH2", "CN(C)C"),
    ("CH2OMe", "MeOCH2", "COC"), ("CH2SMe", "MeSCH2", "CSC"), ("CH2Ph", "PhCH2", "Cc1ccccc1"),
    ("CHMe2", "Me2CH", "C(C)C"), ("CMe3", "Me3C", "C(C)(C)C"), ("N(Me)Ac", "AcN(Me)", "N(C)C(C)=O"),
    ("C(O)NMe2", "Me2NC(O)", "C(=O)N(C)C"), ("CONHMe", "MeNHCO", "C(=O)NC"),
    ("C(O)Cl", "ClC(O)", "C(Cl)=O"), ("COCl", "ClOC", "C(Cl)=O"), ("SiCl3", "Cl3Si", "[Si](Cl)(Cl)Cl"),
    ("PPh2", "Ph2P", "P(c1ccccc1)c1ccccc1"), ("P(O)Ph2", "Ph2P(O)", "P(=O)(c1ccccc1)c1ccccc1"),
    ("B(OH)2", "(HO)2B", "B(O)O"), ("SF5", "F5S", "S(F)(F)(F)(F)F"), ("OCN", "NCO", "OC#N"),
]

# Linkers: written from the attachment, written towards it, SMILES with {} where the rest goes.
LINKS = [
    ("O", "O", "O{}"), ("S", "S", "S{}"), ("NH", "HN", "N{}"), ("NMe", "MeN", "N(C){}"),
    ("SO2", "SO2", "S(=O)(=O){}"), ("S(O)", "S(O)", "S(=O){}"), ("CO", "CO", "C(=O){}"),
    ("C(O)", "C(O)", "C(=O){}"), ("CO2", "O2C", "C(=O)O{}"), ("OC(O)", "C(O)O", "OC(=O){}"),
    ("CONH", "NHCO", "C(=O)N{}"), ("NHCO", "CONH", "NC(=O){}"), ("SO2NH", "NHSO2", "S(=O)(=O)N{}"),
    ("NHSO2", "SO2NH", "NS(=O)(=O){}"), ("CH2", "CH2", "C{}"), ("CH2CH2", "CH2CH2", "CC{}"),
    ("CH2O", "OCH2", "CO{}"), ("OCH2", "CH2O", "OC{}"), ("OSO2", "SO2O", "OS(=O)(=O){}"),
    ("SO2O", "OSO2", "S(=O)(=O)O{}"), ("CH=CH", "CH=CH", "C=C{}"), ("N=N", "N=N", "N=N{}"),
    ("C(S)", "C(S)", "C(=S){}"), ("C6H4", "C6H4", "c1ccc({})cc1"), ("CMe2", "Me2C", "C(C)(C){}"),
    ("CF2", "F2C", "C(F)(F){}"), ("SiMe2", "Me2Si", "[Si](C)(C){}"), ("NHCONH", "NHCONH", "NC(=O)N{}"),
    ("OC(O)O", "OC(O)O", "OC(=O)O{}"), ("OCH2CH2O", "OCH2CH2O", "OCCO{}"),
    ("NHC(O)O", "OC(O)NH", "NC(=O)O{}"), ("OC(O)NH", "NHC(O)O", "OC(=O)N{}"),
    ("CH(OH)", "CH(OH)", "C(O){}"), ("CH2S", "SCH2", "CS{}"), ("SCH2", "CH2S", "SC{}"),
    ("C(O)CH2", "CH2C(O)", "C(=O)C{}"), ("CH2C(O)", "C(O)CH2", "CC(=O){}"), ("NHNH", "NHNH", "NN{}"),
    ("CH2NH", "NHCH2", "CN{}"), ("NHCH2", "CH2NH", "NC{}"), ("COCH2", "CH2CO", "C(=O)C{}"),
    ("CH2CO", "COCH2", "CC(=O){}"), ("SO", "OS", "S(=O){}"), ("CHMe", "MeCH", "C(C){}"),
    ("C(O)NMe", "MeNC(O)", "C(=O)N(C){}"), ("N(Me)C(O)", "C(O)N(Me)", "N(C)C(=O){}"),
    ("OP(O)(OMe)", "(MeO)(O)PO", "OP(=O)(OC){}"), ("P(O)(OMe)", "(MeO)P(O)", "P(=O)(OC){}"),
    ("CH2CH2O", "OCH2CH2", "CCO{}"), ("OCH2CH2", "CH2CH2O", "OCC{}"), ("CCl2", "Cl2C", "C(Cl)(Cl){}"),
]

SIDES = ("right", "left")  # drawn to the right of its atom (read as written only), or not


def atom_text(a):
    s = "R" if a.GetAtomicNum() == 0 else a.GetSymbol().upper()
    if a.GetFormalCharge() > 0:
        s += "(+)"
    elif a.GetFormalCharge() < 0:
        s += "(-)"
    h = a.GetTotalNumHs()
    if h:
        s += "H" + (str(h) if h > 1 else "")
    return s


def group_of(smiles):
    m = Chem.MolFromSmiles(smiles)
    if m is None:
        return None
    Chem.Kekulize(m, clearAromaticFlags=True)
    bonds = []
    for b in m.GetBonds():
        x, y = atom_text(b.GetBeginAtom()), atom_text(b.GetEndAtom())
        if y < x:
            x, y = y, x
        o = b.GetBondTypeAsDouble()
        bonds.append(x + ("#" if o == 3 else "=" if o == 2 else "-") + y)
    return " ".join(sorted(bonds))


def meets_convention(texts):
    """Whether two units side by side spell an S or P with an O of its own: by the readers'
    convention an O written right after S or P ("SOMe": methylsulfinyl) or a single O
    written right before it from the far end ("MeOS") is that atom's, so such a composition
    spells another group than the one composed (S then OMe is no sulfinyl)."""
    for a, b in zip(texts, texts[1:]):
        if a and b and a[-1] in "SP" and b[0] == "O":
            return True
        if a and b and a[-1] == "O" and b[0] in "SP" and not b.startswith("Sn") \
                and not b.startswith("Si") and not b.startswith("Ph"):
            return True
    return False


def smiles_of(links, end):
    """The SMILES of linkers (the attachment's first) and an end group, "*" the attachment."""
    smiles = end[2]
    for k, l in enumerate(reversed(links)):
        # A ring of a linker closes with a number of its own: the rest sits inside it.
        smiles = l[2].replace("c1", f"c%{10 + k}").format(smiles)
    return "*" + smiles


def compose(rng):
    links = [rng.choice(LINKS) for _ in range(rng.randint(1, 3))]
    end = rng.choice(ENDS)
    if meets_convention([l[0] for l in links] + [end[0]]) or \
            meets_convention([end[1]] + [l[1] for l in reversed(links)]):
        return None
    right = "".join(l[0] for l in links) + end[0]
    left = end[1] + "".join(l[1] for l in reversed(links))
    return right, left, smiles_of(links, end)


# Cuts of a text kept at most, and steps of the search for them: past either the text counts
# as read more than one way.
MAX_CUTS = 64
MAX_CUT_STEPS = 20000


def cuts(text, from_left):
    """Every way text is written in the units' own texts from one end (from_left: the
    attachment at its first character, else at its last): lists of linkers (the attachment's
    first) and an end group. None where the search passes MAX_CUTS cuts or MAX_CUT_STEPS
    steps. Cuts that meet the readers' convention on S and P spell another group: left out."""
    form = 0 if from_left else 1
    found, steps = [], [0]

    def walk(rest, links):
        steps[0] += 1
        if len(found) > MAX_CUTS or steps[0] > MAX_CUT_STEPS:
            return
        for end in ENDS:
            if rest == end[form]:
                texts = [l[0] for l in links] + [end[0]] if from_left else \
                    [end[1]] + [l[1] for l in reversed(links)]
                if not meets_convention(texts):
                    found.append((links, end))
        for l in LINKS:
            if from_left and rest.startswith(l[0]) and len(rest) > len(l[0]):
                walk(rest[len(l[0]):], links + [l])
            elif not from_left and rest.endswith(l[1]) and len(rest) > len(l[1]):
                walk(rest[:-len(l[1])], links + [l])

    walk(text, [])
    return None if len(found) > MAX_CUTS or steps[0] > MAX_CUT_STEPS else found


def drawn_side_groups(text, side):
    """The groups text spells read from the end its side reads from (drawn right: its first
    character), by every cut into the units' texts; None where there are more cuts than kept."""
    found = cuts(text, side == "right")
    if found is None:
        return None
    return {g for g in (group_of(smiles_of(l, e)) for l, e in found) if g is not None}


def rows(seed, count):
    rng = random.Random(seed)
    out, seen, tries = [], set(), 0
    while len(out) < 4 * count and tries < 50 * count:
        tries += 1
        composed = compose(rng)
        if composed is None:
            continue
        right, left, smiles = composed
        if "+" in right or "-" in right:
            continue  # signs belong at the ends of a whole label; the table's own rows test them
        group = group_of(smiles)
        if group is None or (right, left) in seen:
            continue
        seen.add((right, left))
        for text in (right, left):
            for side in SIDES:
                out.append((text, side, group, drawn_side_group(text, side, right, left, group)))
    return out


# Rows whose text is read more than one way from the drawn side's end (counted per run).
AMBIGUOUS = [0]


def drawn_side_group(text, side, right, left, group):
    """The group a row may also be read as: where its text is written from the end opposite
    to the one its side reads from, the one group the text spells read from that end. None
    where the text is written from that end, spells no group or the composed one from it, or
    spells several (two readings that differ: only a refusal is right there)."""
    if right == left or text == (right if side == "right" else left):
        return None
    groups = drawn_side_groups(text, side)
    if groups is None:
        AMBIGUOUS[0] += 1
        return None
    if len(groups) > 1:
        AMBIGUOUS[0] += 1
    if not groups or len(groups) > 1 or group in groups:
        return None
    return next(iter(groups))


def tsv(row):
    """label, side, group and, where there is one, the group read from the drawn side's end."""
    return "\t".join(x for x in row if x is not None) + "\n"


def write_inc(path, table):
    # Raw string pieces of at most 60 rows each (compilers limit one literal's length).
    with open(path, "w") as f:
        f.write("// Generated by composed_labels.py: label, side, group (RDKit) and where there is\n"
                "// one, the group read from the drawn side's end. Do not edit.\n")
        for k in range(0, len(table), 60):
            f.write('R"TBL(\n')
            for row in table[k:k + 60]:
                f.write(tsv(row))
            f.write(')TBL"\n')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=96)
    ap.add_argument("--count", type=int, default=750, help="labels composed (4 rows each)")
    ap.add_argument("--inc", help="write the table for the test program here")
    ap.add_argument("--run", help="a tbx_molecule_tests program to read the labels with")
    a = ap.parse_args()
    print(f"{len(ENDS)} end groups, {len(LINKS)} linkers: {len(ENDS) + len(LINKS)} units",
          file=sys.stderr)
    table = rows(a.seed, a.count)
    print(f"{sum(1 for r in table if r[3])} rows may also read as the group their text spells "
          f"from the drawn side's end; {AMBIGUOUS[0]} spell several groups from there",
          file=sys.stderr)
    if a.inc:
        write_inc(a.inc, table)
        print(f"{len(table)} rows written to {a.inc}", file=sys.stderr)
    if a.run:
        with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as f:
            for row in table:
                f.write(tsv(row))
        env = dict(os.environ, TBX_COMPOSED_LABELS=f.name)
        test = "ShippedExpandRules.ComposedLabelsReadAsTheirGroupsOrAreRefused"
        r = subprocess.run([a.run, "--gtest_filter=" + test], env=env, capture_output=True,
                           text=True)
        os.unlink(f.name)
        sys.stdout.write(r.stdout)
        sys.stderr.write(r.stderr)
        if r.returncode:
            sys.exit(r.returncode)
        # The framework passes a filter that selects nothing, and the test a table it could
        # not read whole: it must have run and read every row written.
        read = re.search(r"^composed labels: (\d+) rows", r.stdout, re.M)
        if f"[       OK ] {test}" not in r.stdout or not read or int(read.group(1)) != len(table):
            print(f"composed_labels: {a.run} did not run {test} on the {len(table)} rows "
                  f"written ({'read ' + read.group(1) if read else 'read no'} rows)",
                  file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
