#!/usr/bin/python3
"""Labels from lists the project did not write: the differential table of other programs' labels.

Open Babel's superatom.txt (each label as written on an atom's right, as written on its left,
and the SMILES whose first atom is the attachment) and RDKit's default abbreviations (each
label, its left-hand display form, and the group with "*" at the attachment) are read from the
installed toolkits. Each text is a row on a phenyl ring: written from its atom it is drawn on
either side, written towards it on the left only. Its meaning is the phenyl with the group
bonded on, keyed by the four readers of tools/oracles.py (three must agree). A text two lists
give different groups is kept out of the table and counted, and so is one a list gives a group
the literature does not mean by it (LIST_ERRORS, each with its reason).

A text that states no group as written (UNSTATED: a hydrogen or a valence it does not write)
is a row that must be refused.

tools/label_lists.py DIR writes DIR/expected.tsv, one row a text: the text, "both" or "left",
the key, the formula ("-" for both where it must be refused), the lists that hold it. Exits 1 where a reader or a list is missing or
the table is short.
"""
import glob
import os
import re
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import rdAbbreviations

import oracles

RDLogger.DisableLog("rdApp.*")
# Texts whose group in a list is not the group the literature means by them: kept out of the
# table (a reader that took the list's group would read another compound). By list and text.
LIST_ERRORS = {
    ("openbabel", "Alloc"): "a vinyloxycarbonyl: Alloc is allyloxycarbonyl, C(=O)OCH2CH=CH2",
    ("openbabel", "OBz"): "benzyloxy: OBz is benzoyloxy, OC(=O)Ph",
    ("openbabel", "BzO"): "benzyloxy: BzO is benzoyloxy, OC(=O)Ph",
    ("openbabel", "EtHB"): "NHEt's left text misspelled: EtHN",
    ("openbabel", "HONH"): "bonded at its O: HONH is hydroxyamino, NHOH",
    ("openbabel", "OMs"): "bonded at the methyl: OMs is mesyloxy, OSO2CH3",
    ("openbabel", "MsO"): "bonded at the methyl: MsO is mesyloxy, OSO2CH3",
    ("openbabel", "OCN"): "the isocyanate for the cyanate OCN written from its O",
    ("openbabel", "SCN"): "the isothiocyanate for the thiocyanate SCN written from its S",
    ("openbabel", "PrNH"): "3-aminopropyl: PrNH is propylamino, NHCH2CH2CH3",
    ("openbabel", "HNPr"): "3-aminopropyl: HNPr is propylamino, NHCH2CH2CH3",
    ("openbabel", "THPO"): "one enantiomer: THPO names no configuration",
    ("openbabel", "n-Oct"): "propyl: n-Oct is octyl",
    ("openbabel", "n-Octyl"): "propyl: n-Octyl is octyl",
    ("openbabel", "t-Bu"): "isobutyl, bonded at a methyl: t-Bu is tert-butyl, C(CH3)3",
    ("openbabel", "t-Butyl"): "isobutyl, bonded at a methyl: t-Butyl is tert-butyl, C(CH3)3",
    ("openbabel", "nOctyl"): "propyl: nOctyl is octyl",
    ("openbabel", "EE"): "2-ethoxyethyl: EE is 1-ethoxyethyl, CH(CH3)OCH2CH3",
    ("openbabel", "AOC"): "a vinyloxycarbonyl: AOC is allyloxycarbonyl, C(=O)OCH2CH=CH2",
    ("openbabel", "Acyl"): "acetyl: Acyl names any acyl group, not one",
    ("openbabel", "DEM"): "2,2-dimethoxyethyl: DEM is diethoxymethyl, CH(OCH2CH3)2",
    ("openbabel", "DPhAc"): "1,1-diphenyl-2-oxoethyl: DPhAc is diphenylacetyl, C(=O)CH(C6H5)2",
    ("openbabel", "DPA"): "1,1-diphenyl-2-oxoethyl, DPhAc's group: as an acyl DPA is "
                          "diphenylacetyl, C(=O)CH(C6H5)2",
    ("openbabel", "Dip"): "2,6-diisopropylphenoxy: Dip is 2,6-diisopropylphenyl, bonded at the ring",
    ("openbabel", "cinnamyl"): "the E isomer: cinnamyl names no configuration",
    ("rdkit", "iBu"): "sec-butyl: iBu is isobutyl, CH2CH(CH3)2",
    ("rdkit", "iPent"): "pentan-2-yl: iPent is isopentyl, CH2CH2CH(CH3)2",
}
# Texts that, written on one bond, state no group: an atom's hydrogens (or a valence) the text
# does not write, which a list's group adds. Their rows must be refused. By text.
UNSTATED = {
    "NMe": "an N with two bonds and no hydrogen written (NHMe)",
    "MeN": "an N with two bonds and no hydrogen written (MeNH)",
    "NCF3": "an N with two bonds and no hydrogen written (NHCF3)",
    "F3CN": "an N with two bonds and no hydrogen written (F3CNH)",
    "NOH": "an N with two bonds and no hydrogen written (NHOH)",
    "HON": "an N with two bonds and no hydrogen written (HONH)",
    "CH": "a carbon with one bond and one hydrogen",
    "HC": "a carbon with one bond and one hydrogen",
    "CH-": "a carbanion with one bond and one hydrogen",
    "HC-": "a carbanion with one bond and one hydrogen",
    "COCO": "a last carbon with no hydrogen written (COCHO)",
    "CCS": "carbons with no hydrogens written (EtS)",
    "POEt3": "a neutral P with four bonds",
    "EtO3P": "a neutral P with four bonds",
}
# The fewest rows the table must hold (it holds about 300).
FLOOR = 250
PHENYL = "c%99ccccc%99"


def superatoms():
    """Open Babel's list: (text, left text, SMILES of the group written from its attachment)."""
    found = sorted(glob.glob("/usr/share/openbabel/*/superatom.txt"))
    if not found:
        raise oracles.Missing("Open Babel's superatom.txt (apt-get install openbabel)")
    rows = []
    with open(found[-1]) as f:
        for line in f:
            words = line.split()
            if len(words) == 3 and not line.startswith("#"):
                rows.append((words[0], words[1], words[2]))
    return rows


def abbreviations():
    """RDKit's default abbreviations: (text, left text, SMILES with "*" at the attachment)."""
    rows = []
    for a in rdAbbreviations.GetDefaultAbbreviations():
        left = re.sub(r"</?su[bp]>", "", a.displayLabelW or a.label)
        rows.append((a.label, left, Chem.MolToSmiles(a.mol)))
    return rows


def on_phenyl(smiles, star):
    """The phenyl with the group bonded on, as SMILES; None where it does not read."""
    text = smiles.replace("*", PHENYL, 1) if star else PHENYL + smiles
    m = Chem.MolFromSmiles(text)
    return Chem.MolToSmiles(m) if m is not None else None


def main(out):
    meanings = {}  # (text, side) -> {molecule SMILES: set of lists}
    errors = 0
    for source, rows, star in (("openbabel", superatoms(), False),
                               ("rdkit", abbreviations(), True)):
        for right, left, smiles in rows:
            molecule = on_phenyl(smiles, star)
            if molecule is None:
                continue
            for text, side in ((right, "both"), (left, "left")):
                if (source, text) in LIST_ERRORS:
                    errors += 1
                    continue
                meanings.setdefault((text, side), {}).setdefault(molecule, set()).add(source)
    # A text written both ways alike is one row drawn on either side.
    for (text, side) in [k for k in meanings if k[1] == "left"]:
        if (text, "both") in meanings:
            for molecule, sources in meanings.pop((text, side)).items():
                meanings[(text, "both")].setdefault(molecule, set()).update(sources)
    split = sorted(k for k, v in meanings.items() if len(v) > 1)
    single = {k: next(iter(v.items())) for k, v in meanings.items() if len(v) == 1}
    molecules = sorted({m for m, _ in single.values()})
    found = oracles.answers([{"id": m, "smiles": m} for m in molecules])
    os.makedirs(out, exist_ok=True)
    rows = unkeyed = unstated = 0
    with open(os.path.join(out, "expected.tsv"), "w") as f:
        for (text, side), (molecule, sources) in sorted(single.items()):
            if text in UNSTATED:
                # "-": refused, whatever group a list gives it.
                f.write("%s\t%s\t-\t-\t%s\n" % (text, side, "+".join(sorted(sources))))
                unstated += 1
                continue
            key = oracles.majority(found[molecule])
            formula = oracles.majority(found[molecule], "formula", at_least=2)
            if not key or key == oracles.REFUSED or not formula:
                unkeyed += 1
                continue
            f.write("%s\t%s\t%s\t%s\t%s\n" % (text, side, key, formula, "+".join(sorted(sources))))
            rows += 1
    print("label lists: %d texts, %d rows keyed, %d to be refused (their text states no group), "
          "%d without three readers' key, %d the lists give different groups (%s), %d a list "
          "means wrongly" % (len(meanings), rows, unstated, unkeyed, len(split),
                             ", ".join(t for t, _ in split), errors))
    if rows + unstated < FLOOR:
        print("label lists: %d rows, fewer than %d" % (rows + unstated, FLOOR))
        return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    try:
        sys.exit(main(sys.argv[1]))
    except oracles.Missing as e:
        sys.exit("label lists: %s is missing" % e)
