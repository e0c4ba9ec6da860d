"""Biopolymers as today's editors write them: the differential table of template atoms.

Peptides (residues repeated, D-residues, capped, cyclic, closed by a disulfide) and DNA and RNA
of two to six bases are built by Debian's RDKit from their sequences (`Chem.MolFromSequence`,
`Chem.MolFromHELM`), each residue made a superatom group of its class (AA, RNA, DNA) with its
attachment points named as editors name them (Al at the N or 5' end, Br at the C or 3' end,
Cx at a cysteine's sulfur). Indigo (tools/oracle) reads that file and writes it as editors
write biopolymers today: V3000 with a template atom for each residue and a TEMPLATE block
(Indigo writes one template for each residue, each with the points its residue uses), and
V2000 with the residues as superatom groups. Each V3000 file is also written with its
templates in another order and renumbered. The same molecule drawn in atoms alone is read by
the four readers of tools/oracles.py; a row's answer is the key and formula that at least
three give (none: the search must refuse the file).

tools/biopolymers.py DIR writes DIR/NAME.mol and DIR/expected.tsv, one row a file: NAME.mol,
key (empty: refuse), formula, what the file is. Exits 1 where a reader is missing or the
table is short.
"""
import os
import random
import re
import sys
from collections import defaultdict

from rdkit import Chem, RDLogger
from rdkit.Chem import rdMolDescriptors

import oracles

RDLogger.DisableLog("rdApp.*")
# The fewest rows the table must hold (it holds 330).
FLOOR = 300

# (name, how it is built, what it is)
PEPTIDES = ["GG", "AAA", "AAAA", "AGA", "GAG", "GAAG", "GGGG", "KK", "FF", "CAC", "PPG", "YGGFL",
            "AG", "WW", "HH", "MM", "SS", "TT", "NN", "QQ", "DD", "EE", "RR", "VV", "II", "LL",
            "YY", "CC", "ACDEFGHIKLMNPQRSTVWY"]
HELM_PEPTIDES = [
    ("dAG", "PEPTIDE1{[dA].G}$$$$", "a D-residue"),
    ("GdAdA", "PEPTIDE1{G.[dA].[dA]}$$$$", "D-residues repeated"),
    ("AdA", "PEPTIDE1{A.[dA]}$$$$", "an L and a D residue of one name"),
    ("dFP", "PEPTIDE1{[dF].P}$$$$", "a D-residue"),
    ("dKdKdK", "PEPTIDE1{[dK].[dK].[dK]}$$$$", "D-residues repeated"),
    ("acAGam", "PEPTIDE1{[ac].A.G.[am]}$$$$", "capped at both ends"),
    ("acGG", "PEPTIDE1{[ac].G.G}$$$$", "an N-terminal cap"),
    ("GGam", "PEPTIDE1{G.G.[am]}$$$$", "a C-terminal cap"),
    ("acAAAam", "PEPTIDE1{[ac].A.A.A.[am]}$$$$", "capped, residues repeated"),
    ("cycloG4", "PEPTIDE1{G.G.G.G}$PEPTIDE1,PEPTIDE1,1:R1-4:R2$$$", "cyclic"),
    ("cycloGAGA", "PEPTIDE1{G.A.G.A}$PEPTIDE1,PEPTIDE1,1:R1-4:R2$$$", "cyclic"),
    ("cycloA5", "PEPTIDE1{A.A.A.A.A}$PEPTIDE1,PEPTIDE1,1:R1-5:R2$$$", "cyclic"),
    ("CACss", "PEPTIDE1{C.A.C}$PEPTIDE1,PEPTIDE1,1:R3-3:R3$$$", "closed by a disulfide"),
    ("CGGCss", "PEPTIDE1{C.G.G.C}$PEPTIDE1,PEPTIDE1,1:R3-4:R3$$$", "closed by a disulfide"),
    ("CCss", "PEPTIDE1{C.C.G.C.C}$PEPTIDE1,PEPTIDE1,1:R3-5:R3|PEPTIDE1,PEPTIDE1,2:R3-4:R3$$$",
     "two disulfides"),
]
# RDKit's flavours of nucleic acids: 2 RNA, 3 RNA with a 5' cap, 5 both caps; 6 DNA, 7 DNA
# with a 5' cap, 9 both caps.
NUCLEIC = [("GU", 2), ("UG", 2), ("CA", 2), ("AC", 2), ("CC", 2), ("UU", 2), ("AUG", 2),
           ("UAC", 2), ("GCUA", 2), ("ACGU", 2), ("AUGCAU", 2), ("GU", 3), ("CA", 5),
           ("AUG", 5), ("AT", 6), ("GC", 6), ("TTT", 6), ("ACGT", 6), ("GATC", 6),
           ("AAGCTT", 6), ("GC", 7), ("ACGT", 9)]
# The point an atom of a residue is bonded through, by its PDB name.
POINT = {"N": "Al", "C": "Br", "SG": "Cx", "P": "Al", "O3'": "Br"}
THREE = {"ALA": "Ala", "ARG": "Arg", "ASN": "Asn", "ASP": "Asp", "CYS": "Cys", "GLN": "Gln",
         "GLU": "Glu", "GLY": "Gly", "HIS": "His", "ILE": "Ile", "LEU": "Leu", "LYS": "Lys",
         "MET": "Met", "PHE": "Phe", "PRO": "Pro", "SER": "Ser", "THR": "Thr", "TRP": "Trp",
         "TYR": "Tyr", "VAL": "Val", "DAL": "D-Ala", "DPN": "D-Phe", "DLY": "D-Lys",
         "ACE": "Ac", "NH2": "NH2"}


def residue_label(name, cls):
    name = name.strip()
    if cls == "AA":
        return THREE.get(name, name.title())
    if cls == "DNA":
        return "d" + name[-1]
    return name


def with_residues(mol, cls):
    """The molecule with a superatom group of class cls over each residue, its points named by
    the atoms they leave from."""
    res = defaultdict(list)
    for a in mol.GetAtoms():
        r = a.GetPDBResidueInfo()
        res[(r.GetResidueNumber(), r.GetResidueName())].append(a.GetIdx())
    for (_, name), atoms in sorted(res.items()):
        inside = set(atoms)
        group = Chem.CreateMolSubstanceGroup(mol, "SUP")
        for i in atoms:
            group.AddAtomWithIdx(i)
        group.SetProp("LABEL", residue_label(name, cls))
        group.SetProp("CLASS", cls)
        for b in mol.GetBonds():
            i, j = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
            if (i in inside) == (j in inside):
                continue
            group.AddBondWithIdx(b.GetIdx())
            inner, outer = (i, j) if i in inside else (j, i)
            pdb = mol.GetAtomWithIdx(inner).GetPDBResidueInfo().GetName().strip()
            group.AddAttachPoint(inner, outer, POINT.get(pdb, "Cx"))
    return mol


def molecules():
    """(name, RDKit molecule with residue groups, what it is)."""
    for seq in PEPTIDES:
        yield seq, with_residues(Chem.MolFromSequence(seq), "AA"), "a peptide"
    for name, helm, what in HELM_PEPTIDES:
        yield name, with_residues(Chem.MolFromHELM(helm), "AA"), what
    for seq, flavor in NUCLEIC:
        cls = "RNA" if flavor < 6 else "DNA"
        caps = {2: "", 3: ", 5' cap", 5: ", both caps", 6: "", 7: ", 5' cap", 9: ", both caps"}
        yield ("%s_%s%d" % (cls, seq, flavor), with_residues(Chem.MolFromSequence(seq, flavor=flavor), cls),
               cls + " " + seq + caps[flavor])


TEMPLATE_BLOCK = re.compile(r"M  V30 BEGIN TEMPLATE\n(.*)M  V30 END TEMPLATE\n", re.S)


def reordered(text, order, ids):
    """Indigo's V3000 text with its templates listed in order (indexes into the templates as
    written) and numbered by ids (the old number to the new one)."""
    m = TEMPLATE_BLOCK.search(text)
    if not m:
        return None
    parts = re.split(r"(?m)^(?=M  V30 TEMPLATE )", m.group(1))
    parts = [p for p in parts if p.startswith("M  V30 TEMPLATE ")]
    out = []
    for k in order:
        head, rest = parts[k].split("\n", 1)
        words = head.split(" ")
        words[4] = str(ids[int(words[4])])
        out.append(" ".join(words) + "\n" + rest)
    return text[:m.start(1)] + "".join(out) + text[m.end(1):]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    built = list(molecules())
    items = []
    for name, mol, _ in built:
        plain = Chem.Mol(mol)
        Chem.ClearMolSubstanceGroups(plain)
        items.append({"id": name + "/atoms", "mol": Chem.MolToMolBlock(plain)})
        items.append({"id": name + "/groups", "mol": Chem.MolToV3KMolBlock(mol), "readers": [],
                      "indigo_writes": ["3000", "2000"]})
    try:
        found = oracles.current([i for i in items if i["id"].endswith("/groups")])
        keyed = oracles.answers([i for i in items if i["id"].endswith("/atoms")], keys_only=True)
    except oracles.Missing as e:
        print(e)
        return 1
    rng = random.Random(20261217)
    rows = []
    for name, _, what in built:
        key = oracles.majority(keyed[name + "/atoms"])
        formula = ""
        if key and key != oracles.REFUSED:
            plain = Chem.MolFromMolBlock(items[[i["id"] for i in items].index(name + "/atoms")]["mol"])
            formula = rdMolDescriptors.CalcMolFormula(plain)
        else:
            key = ""
        writes = found[name + "/groups"].get("indigo_writes", {})
        files = []
        for mode in ("3000", "2000"):
            text = writes.get(mode)
            if not isinstance(text, str):
                print("biopolymers: Indigo wrote no V%s file of %s: %s" % (mode, name, text))
                return 1
            files.append(("%s.indigo%s" % (name, mode), text, "%s, V%s as Indigo writes it" % (what, mode)))
        text3000 = files[0][1]
        n = len(re.findall(r"(?m)^M  V30 TEMPLATE ", text3000))
        if n > 1:
            ids = list(range(1, n + 1))
            back = {i: n + 1 - i for i in ids}
            shuffled = ids[:]
            rng.shuffle(shuffled)
            for label, order, numbers in (("reversed", list(range(n))[::-1], {i: i for i in ids}),
                                          ("renumbered", list(range(n)), back),
                                          ("shuffled", [i - 1 for i in shuffled],
                                           dict(zip(ids, ids[::-1])))):
                text = reordered(text3000, order, numbers)
                if text is None:
                    print("biopolymers: no template block in Indigo's V3000 file of %s" % name)
                    return 1
                files.append(("%s.%s" % (name, label), text,
                              "%s, V3000 as Indigo writes it, its templates %s" % (what, label)))
        for file, text, about in files:
            with open(os.path.join(out, file + ".mol"), "w") as f:
                f.write(text)
            rows.append("\t".join([file + ".mol", key, formula, about]))
    with open(os.path.join(out, "expected.tsv"), "w") as f:
        f.write("".join(r + "\n" for r in rows))
    print("biopolymers: %d molecules, %d files" % (len(built), len(rows)))
    if len(rows) < FLOOR:
        print("biopolymers: %d files, fewer than the floor of %d" % (len(rows), FLOOR))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
