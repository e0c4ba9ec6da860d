#!/usr/bin/python3
"""Files of coordination and hydrogen bonds, with the species they stand for.

Writes into FOLDER MOL files of metal complexes (ligands on coordination bonds from their
donor atom, with or without chloride ligands), Lewis adducts whose accepting atom carries
hydrogens, and pairs of molecules joined by a hydrogen bond, each as V3000 (RDKit's writer:
types 9 and 10) and as V2000 (the same lines with types 9 and 10):
  NAME.v3000.mol, NAME.v2000.mol
and FOLDER/expected.tsv: file name, the standard InChIKey at least three of four readers
(tools/oracles.py: Debian's RDKit, Open Babel, the current RDKit release, Indigo) give RDKit's
molecule with its coordination and hydrogen bonds taken away (each species on its own, the
donor with its hydrogens), RDKit's gross formula of the file, and RDKit's SMILES of the
species. Where RDKit counts a coordination bond in the acceptor's valence (an acceptor with
hydrogens), or no three readers key the species alike, the readers disagree: the key column is
empty and the file must be refused. The molecules are chosen here, not rows of a public data
set.

Exit status 77 (skipped) where RDKit or Open Babel is missing; 1 where node's readers are
(scripts/setup oracles installs them).
"""
import os
import shutil
import sys

import oracles

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdDepictor
    from rdkit.Chem.rdMolDescriptors import CalcMolFormula
except ImportError:
    print("special_bond_differential: RDKit is missing; skipped")
    sys.exit(77)
if not shutil.which("obabel"):
    print("special_bond_differential: Open Babel is missing; skipped")
    sys.exit(77)
RDLogger.DisableLog("rdApp.*")

# Ligands: SMILES and the donor atom's index.
LIGANDS = {
    "ammine": ("N", 0), "aqua": ("O", 0), "phosphine": ("P", 0), "pyridine": ("n1ccccc1", 0),
    "methylamine": ("CN", 1), "dimethylsulfide": ("CSC", 1), "carbonyl": ("[C-]#[O+]", 0),
}
METALS = ["Pt", "Pd", "Cu", "Fe", "Co", "Ni", "Zn", "Ag"]
# Acceptors that carry hydrogens: the readers count them differently.
ADDUCTS = {"ammonia-borane": ("N", "B"), "trimethylamine-borane": ("CN(C)C", "B"),
           "water-borane": ("O", "B")}
# Pairs joined by a hydrogen bond: SMILES and the atom of each that the bond joins.
PAIRS = {"water_dimer": ("O", 0, "O", 0), "water-ammonia": ("O", 0, "N", 0),
         "methanol-water": ("CO", 1, "O", 0), "ammonia_dimer": ("N", 0, "N", 0),
         "acetone-water": ("CC(C)=O", 3, "O", 0), "acetic_acid-water": ("CC(=O)O", 2, "O", 0)}
BOND_TYPES = {Chem.BondType.SINGLE: 1, Chem.BondType.DOUBLE: 2, Chem.BondType.TRIPLE: 3,
              Chem.BondType.DATIVE: 9, Chem.BondType.HYDROGEN: 10}


def joined(a, ia, b, ib, kind):
    m = Chem.RWMol(Chem.MolFromSmiles(a))
    off = m.GetNumAtoms()
    m.InsertMol(Chem.MolFromSmiles(b))
    m.AddBond(ia, off + ib, kind)
    return m


def cases():
    for metal in METALS:
        for name, (smi, donor) in LIGANDS.items():
            for n in (1, 2, 4):
                for chlorides in (0, 2):
                    m = Chem.RWMol()
                    centre = m.AddAtom(Chem.Atom(metal))
                    for _ in range(chlorides):
                        m.AddBond(centre, m.AddAtom(Chem.Atom("Cl")), Chem.BondType.SINGLE)
                    for _ in range(n):
                        off = m.GetNumAtoms()
                        m.InsertMol(Chem.MolFromSmiles(smi))
                        m.AddBond(off + donor, centre, Chem.BondType.DATIVE)
                    yield f"{name}{n}_{metal}Cl{chlorides}", m.GetMol(), True
    for name, (donor, acceptor) in ADDUCTS.items():
        yield name, joined(donor, 1 if donor == "CN(C)C" else 0, acceptor, 0,
                           Chem.BondType.DATIVE).GetMol(), False
    for name, (a, ia, b, ib) in PAIRS.items():
        yield name, joined(a, ia, b, ib, Chem.BondType.HYDROGEN).GetMol(), True


def v2000(mol, name):
    mol = Chem.Mol(mol)
    Chem.Kekulize(mol, clearAromaticFlags=True)
    conf = mol.GetConformer()
    lines = [name, "  toolkit", "",
             "%3d%3d  0  0  0  0  0  0  0  0999 V2000" % (mol.GetNumAtoms(), mol.GetNumBonds())]
    for a in mol.GetAtoms():
        p = conf.GetAtomPosition(a.GetIdx())
        lines.append("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0"
                     % (p.x, p.y, 0, a.GetSymbol()))
    for b in mol.GetBonds():
        lines.append("%3d%3d%3d  0  0  0  0" % (b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1,
                                                BOND_TYPES[b.GetBondType()]))
    charges = [(a.GetIdx() + 1, a.GetFormalCharge()) for a in mol.GetAtoms() if a.GetFormalCharge()]
    if charges:
        lines.append("M  CHG%3d" % len(charges) + "".join("%4d%4d" % c for c in charges))
    return "\n".join(lines + ["M  END"]) + "\n"


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rows, built = [], []
    for name, mol, agree in cases():
        Chem.SanitizeMol(mol)
        rdDepictor.Compute2DCoords(mol)
        species = Chem.RWMol(mol)
        for b in sorted(mol.GetBonds(), key=lambda b: -b.GetIdx()):
            if b.GetBondType() in (Chem.BondType.DATIVE, Chem.BondType.HYDROGEN):
                species.RemoveBond(b.GetBeginAtomIdx(), b.GetEndAtomIdx())
        species = species.GetMol()
        Chem.SanitizeMol(species)
        built.append((name, mol, agree, Chem.MolToSmiles(species)))
    # The readers key every species, each in one run.
    found = oracles.answers([{"id": n, "smiles": s} for n, _, agree, s in built if agree],
                            keys_only=True)
    for name, mol, agree, smiles in built:
        key = oracles.majority(found[name]) if agree else ""
        key = key if key and key != oracles.REFUSED else ""
        v3 = Chem.MolToMolBlock(mol, forceV3000=True)
        v3 = name + v3[v3.index("\n"):]
        formula = CalcMolFormula(Chem.MolFromMolBlock(v3))
        for form, text in (("v3000", v3), ("v2000", v2000(mol, name))):
            file = f"{name}.{form}.mol"
            with open(os.path.join(folder, file), "w") as f:
                f.write(text)
            rows.append(f"{file}\t{key}\t{formula}\t{smiles}")
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        f.write("\n".join(rows) + "\n")
    print(f"special_bond_differential: {len(rows)} files")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    try:
        main(sys.argv[1])
    except oracles.Missing as e:
        print("special_bond_differential:", e)
        sys.exit(1)
