#!/usr/bin/python3
"""The abbreviation rules the product ships (resources/expand.txt) against RDKit.

Each rule is two words: the text as drawn and the condensed formula the label reader takes for
it. The readers and the last check all trust that formula, so a wrong rule fools all three;
here each rule's name is given the structure chemists mean by it (a SMILES written apart, the
attachment "*" first), and RDKit decides:
  - every shipped rule has a structure here and every structure here a shipped rule;
  - the rule's formula spells the structure's formula (its element symbols, counts, brackets
    and carbon groups counted here, the attachment left out);
and FOLDER/expected.tsv gets, for each rule, its name, its formula and the group RDKit gives the
structure, as the label tests write groups. The label reader's test
(ShippedExpandRules.ShippedRulesReadAsTheirRDKitGroups, TBX_EXPAND_RULES_CHECK naming FOLDER)
then reads each name and each formula drawn to the right of its atom: each must read as that
group, none refused.

  expand_rules_check.py FOLDER     (exit status 1 on any difference, naming it)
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
    "Boc": "*C(=O)OC(C)(C)C", "BOC": "*C(=O)OC(C)(C)C", "Alloc": "*C(=O)OCC=C",
    "Troc": "*C(=O)OCC(Cl)(Cl)Cl", "Teoc": "*C(=O)OCC[Si](C)(C)C",
    "Cbz": "*C(=O)OCc1ccccc1", "Piv": "*C(=O)C(C)(C)C", "CO2Me": "*C(=O)OC",
    "CO2Et": "*C(=O)OCC", "COMe": "*C(C)=O", "COEt": "*C(=O)CC", "NHAc": "*NC(C)=O",
    "OAc": "*OC(C)=O", "Ac": "*C(C)=O", "Bz": "*C(=O)c1ccccc1", "Tfa": "*C(=O)C(F)(F)F",
    "Ts": "*S(=O)(=O)c1ccc(C)cc1", "Ms": "*S(C)(=O)=O", "Tf": "*S(=O)(=O)C(F)(F)F",
    "Ns": "*S(=O)(=O)c1ccc([N+](=O)[O-])cc1",
    "TBDPSO": "*O[Si](c1ccccc1)(c1ccccc1)C(C)(C)C",
    "TBDPS": "*[Si](c1ccccc1)(c1ccccc1)C(C)(C)C", "TBDMSO": "*O[Si](C)(C)C(C)(C)C",
    "TBDMS": "*[Si](C)(C)C(C)(C)C", "TBSO": "*O[Si](C)(C)C(C)(C)C",
    "TBS": "*[Si](C)(C)C(C)(C)C", "TIPSO": "*O[Si](C(C)C)(C(C)C)C(C)C",
    "TIPS": "*[Si](C(C)C)(C(C)C)C(C)C", "TES": "*[Si](CC)(CC)CC", "TMSO": "*O[Si](C)(C)C",
    "TMS": "*[Si](C)(C)C", "MOM": "*COC", "MEM": "*COCCOC", "SEM": "*COCC[Si](C)(C)C",
    "BOM": "*COCc1ccccc1", "PMB": "*Cc1ccc(OC)cc1", "PNB": "*Cc1ccc([N+](=O)[O-])cc1",
    "Dmb": "*Cc1ccc(OC)cc1OC", "Trt": "*C(c1ccccc1)(c1ccccc1)c1ccccc1",
    "Tr": "*C(c1ccccc1)(c1ccccc1)c1ccccc1", "Mes": "*c1c(C)cc(C)cc1C", "OMe": "*OC",
    "OEt": "*OCC", "SMe": "*SC", "NMe2": "*N(C)C", "NEt2": "*N(CC)CC", "tBu": "*C(C)(C)C",
    "sBu": "*C(C)CC", "iBu": "*CC(C)C", "nBu": "*CCCC", "Bu": "*CCCC", "iPr": "*C(C)C",
    "nPr": "*CCC", "Pr": "*CCC", "Et": "*CC", "Me": "*C", "Am": "*CCCCC",
    "Ph": "*c1ccccc1", "Bn": "*Cc1ccccc1", "Tol": "*c1ccc(C)cc1", "Cy": "*C1CCCCC1",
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


def formula_of_text(text):
    """The atoms a rule's formula writes: element symbols with their hydrogens and counts,
    brackets with counts, carbon groups, "-" and bond prefixes writing none."""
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
            if c in "-=%*":
                p += 1
                continue
            g = CARBONS.match(text, p)
            if g and carbon_group(int(g.group(1)), int(g.group(2)) if g.group(2) else None):
                counts["C"] += int(g.group(1))
                counts["H"] += int(g.group(2) or 0)
                p = g.end()
                continue
            m = re.match(r"([A-Z][a-z]?)(?:H(\d*))?(\d*)", text[p:])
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rules = shipped_rules()
    errors = []
    names = [n for n, _ in rules]
    for name in sorted(set(STRUCTURES) - set(names)):
        errors.append(f"{name}: a structure here, no shipped rule")
    rows = []
    for name, formula in rules:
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
        rows.append((name, formula, composed_labels.group_of(smiles)))
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for row in rows:
            f.write("\t".join(row) + "\n")
    for e in errors:
        print("expand_rules_check: " + e)
    print(f"expand_rules_check: {len(rules)} shipped rules, {len(rows)} spell their structure's "
          f"formula, {len(errors)} differences")
    sys.exit(1 if errors or not rows else 0)


if __name__ == "__main__":
    main()
