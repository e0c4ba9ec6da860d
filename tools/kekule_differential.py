#!/usr/bin/python3
"""Files of aromatic rings whose ring hydrogens the writer left out, with the keys they stand for.

Writes into FOLDER a few hundred MOL files of aromatic systems with N-H and P-H atoms, ring
ions and boron-nitrogen rings, each as two common toolkits write them aromatic:
  NAME.rdkit.mol   RDKit, aromatic bonds as type 4, no hydrogen on any ring atom;
  NAME.obabel.mol  Open Babel's drawing without hydrogens, the bonds its perception calls
                   aromatic written as type 4;
  NAME.openpath.mol the same with the aromatic bonds to B and N written single (an open
                   aromatic path of the ring's carbons), where the ring reads the same so;
  NAME.macrocycle.mol a porphyrin's or another macrocycle's drawing by Open Babel in Kekule
                   form (its double bonds of unknown E or Z crossed) with the bonds RDKit
                   perceives aromatic typed 4;
and FOLDER/expected.tsv: file name, the standard InChIKey Open Babel gives the same drawing
in Kekule form (where every ring hydrogen follows from the bonds), and RDKit's SMILES of the
molecule. Files Open Babel cannot key so are left out and counted. The molecules are cores
chosen here with small groups put on one of their CH atoms, not rows of a public data set.
Beside them, conjugated molecules drawn with their chain bonds aromatic (NAME.chain.mol,
NAME.odd.mol: CHAINS below), each with the key RDKit and Open Babel both read it as, or
"refused" where they read other compounds: the search must refuse those.

Says how many files of each kind it keyed, and fails (exit status 1) where RDKit or Open
Babel is missing or a kind is below its floor: a stage that lost one kind would otherwise
pass on the others alone.
"""
import os
import subprocess
import sys

try:
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdDepictor
except ImportError:
    print("kekule_differential: RDKit is missing (scripts/setup tests installs it)")
    sys.exit(1)

# Cores in Kekule form, each aromatic to at least one toolkit.
CORES = {
    "pyrrole": "C1=CNC=C1",
    "indole": "C1=CC=C2NC=CC2=C1",
    "carbazole": "C1=CC=C2C(=C1)C1=CC=CC=C1N2",
    "indolocarbazole": "C1=CC=C2C(=C1)C1=CC3=C(C=C1N2)C1=CC=CC=C1N3",
    "imidazole": "C1=CNC=N1",
    "pyrazole": "C1=CNN=C1",
    "triazole": "C1=NC=NN1",
    "tetrazole": "C1=NN=NN1",
    "benzimidazole": "C1=CC=C2NC=NC2=C1",
    "indazole": "C1=CC=C2NN=CC2=C1",
    "benzotriazole": "C1=CC=C2NN=NC2=C1",
    "purine": "C1=NC=C2NC=NC2=N1",
    "7-azaindole": "C1=CN=C2NC=CC2=C1",
    "beta-carboline": "C1=CC=C2C(=C1)NC1=CN=CC=C12",
    "pyrrolopyrrole": "C1=CC2=C(N1)C=CN2",
    "uracil": "O=C1C=CNC(=O)N1",
    "thymine": "CC1=CNC(=O)NC1=O",
    "2-pyridone": "O=C1C=CC=CN1",
    "4-quinolone": "O=C1C=CNC2=CC=CC=C12",
    "hypoxanthine": "O=C1NC=NC2=C1NC=N2",
    "guanine": "NC1=NC2=C(NC=N2)C(=O)N1",
    "xanthine": "O=C1NC(=O)C2=C(N1)N=CN2",
    "phosphole": "C1=CPC=C1",
    "phosphinine": "C1=CC=PC=C1",
    "1H-1,2-azaborine": "B1C=CC=CN1",
    "borazine": "B1NBNBN1",
    "1,3,2-benzodiazaborole": "B1NC2=CC=CC=C2N1",
    "borepin": "B1C=CC=CC=C1",
    "1,2-azaborine, B-methyl": "CB1C=CC=CN1",
    "pyridinium": "C1=CC=[NH+]C=C1",
    "1-methylpyridinium": "C[N+]1=CC=CC=C1",
    "imidazolium": "C1=C[NH+]=CN1",
    "1,3-dimethylimidazolium": "CN1C=C[N+](C)=C1",
    "thiazolium": "C[N+]1=CSC=C1",
    "pyrylium": "C1=CC=[O+]C=C1",
    "cyclopentadienide": "[CH-]1C=CC=C1",
    "tropylium": "[CH+]1C=CC=CC=C1",
    "pyrrolide": "[N-]1C=CC=C1",
    "imidazolide": "[N-]1C=CN=C1",
    "porphine": "C1=CC2=CC3=CC=C(N3)C=C3C=CC(=N3)C=C3C=CC(=N3)C=C1N2",
    "porphyrazine": "C1=CC2=NC3=CC=C(N3)N=C3C=CC(=N3)N=C3C=CC(=N3)N=C1N2",
    "5,15-diphenylporphyrin": "C1=CC=C(C=C1)C1=C2C=CC(=N2)C=C2C=CC(N2)=C(C2=CC=CC=C2)C2=NC(C=C2)"
                              "=CC2=CC=C1N2",
    "tetraphenylporphyrin": "C1=CC=C(C=C1)C1=C2C=CC(=N2)C(C2=CC=CC=C2)=C2C=CC(N2)=C(C2=CC=CC=C2)"
                            "C2=NC(C=C2)=C(C2=CC=CC=C2)C2=CC=C1N2",
    "octaethylporphyrin": "CCC1=C(CC)C2=CC3=C(CC)C(CC)=C(N3)C=C3N=C(C=C4NC(=CC1=N2)C(CC)=C4CC)"
                          "C(CC)=C3CC",
    "phthalocyanine": "C1=CC=C2C(=C1)C1=NC3=C4C=CC=CC4=C(N3)N=C3N=C(N=C4NC(=NC2=N1)C1=CC=CC=C41)"
                      "C1=CC=CC=C31",
}

# Conjugated molecules drawn with their chain bonds aromatic (type 4): every double bond off a
# ring and every single bond between two double-bonded atoms, a ring's aromatic bonds with
# them ("chain"), and the same with one more bond to a saturated atom or a hydroxyl typed 4
# too ("odd": toolkits read those differently). Where RDKit and Open Babel read a file as one
# compound its key is theirs; where they differ or either refuses it, the file must be refused.
CHAINS = {
    "ethene": "C=C",
    "propene": "C=CC",
    "buta-1,3-diene": "C=CC=C",
    "(E)-hexa-1,3,5-triene": "C=C/C=C/C=C",
    "(E)-penta-1,3-diene": "C/C=C/C=C",
    "isoprene": "C=CC(=C)C",
    "acrolein": "C=CC=O",
    "(E)-crotonaldehyde": "C/C=C/C=O",
    "methyl vinyl ketone": "CC(=O)C=C",
    "acrylic acid": "C=CC(=O)O",
    "acrylonitrile": "C=CC#N",
    "(E)-penta-2,4-dienal": "C=C/C=C/C=O",
    "(2E,4E)-muconic acid": "OC(=O)/C=C/C=C/C(=O)O",
    "prop-2-en-1-imine": "C=CC=N",
    "(E)-N-methylprop-2-en-1-imine": "CN=C/C=C",
    "propenethial": "C=CC=S",
    "styrene": "C=CC1=CC=CC=C1",
    "(E)-stilbene": "C(=C/C1=CC=CC=C1)\\C1=CC=CC=C1",
    "(E)-cinnamaldehyde": "O=C/C=C/C1=CC=CC=C1",
    "4-vinylpyridine": "C=CC1=CC=NC=C1",
    "biphenyl": "C1=CC=C(C=C1)C1=CC=CC=C1",
    "benzaldehyde": "O=CC1=CC=CC=C1",
    "acetophenone": "CC(=O)C1=CC=CC=C1",
    "(E)-1-nitrobuta-1,3-diene": "C=C/C=C/[N+](=O)[O-]",
    "2-vinylfuran": "C=CC1=CC=CO1",
    "1-phenylbuta-1,3-diene": "C=C/C=C/C1=CC=CC=C1",
    "(E)-azobenzene": "C1=CC=C(C=C1)/N=N/C1=CC=CC=C1",
    "nitrosoethene": "C=CN=O",
    "methyl acrylate": "C=CC(=O)OC",
    "acetone": "CC(C)=O",
    "acetic acid": "CC(=O)O",
    "formamide": "NC=O",
    "urea": "NC(N)=O",
    "dimethyl sulfoxide": "CS(C)=O",
    "methyl vinyl sulfone": "C=CS(=O)(=O)C",
    "vinylphosphonic acid": "C=CP(=O)(O)O",
    "vinylboronic acid": "C=CB(O)O",
    "(E)-acetaldoxime": "C/C=N/O",
    "ketene": "C=C=O",
    "allene": "C=C=C",
    "(E)-buta-1,3-dien-1-olate": "[O-]/C=C/C=C",
    "carbonate": "O=C([O-])[O-]",
    "nitroethene": "C=C[N+](=O)[O-]",
    "nitrobenzene": "[O-][N+](=O)C1=CC=CC=C1",
    "N,N-dimethylprop-2-en-1-iminium": "C=CC=[N+](C)C",
    "1-methyl-4-vinylpyridinium": "C=CC1=CC=[N+](C)C=C1",
    "diazomethane": "C=[N+]=[N-]",
    "p-benzoquinone": "O=C1C=CC(=O)C=C1",
    "fulvene": "C=C1C=CC=C1",
}

# Groups put on a CH of the core ("" leaves the core as it is).
GROUPS = ["", "C", "F", "Cl", "OC", "C(=O)O", "N(C)C", "C#N", "CC"]

# The fewest keyed files of each kind that the stage accepts (today 374 of RDKit; 402 of
# Open Babel, with 123 more whose bonds to B and N it writes single; 55 macrocycles typed as
# RDKit perceives them; 49 chains drawn aromatic and 21 odd twins): what a lost core or a
# toolkit's changed output could cost is small beside them, a lost kind is not.
FLOOR = {"rdkit": 300, "obabel": 320, "macrocycle": 40, "chain": 30}


def with_group(core, group, turn):
    """The core with the group on one of its carbon atoms that carry hydrogen (chosen by turn)."""
    if not group:
        return Chem.Mol(core)
    places = [a.GetIdx() for a in core.GetAtoms()
              if a.GetSymbol() == "C" and a.GetTotalNumHs() > 0 and a.GetFormalCharge() == 0]
    if not places:
        return None
    at = places[turn % len(places)]
    g = Chem.MolFromSmiles(group)
    both = Chem.RWMol(Chem.CombineMols(core, g))
    both.AddBond(at, core.GetNumAtoms(), Chem.BondType.SINGLE)
    a = both.GetAtomWithIdx(at)
    if a.GetNumExplicitHs() > 0:
        a.SetNumExplicitHs(a.GetNumExplicitHs() - 1)
    try:
        m = both.GetMol()
        Chem.SanitizeMol(m)
        return m
    except Exception:
        return None


def add_aromatic(m, symbol, h=0):
    """A new aromatic atom of m with h hydrogens; its index."""
    a = Chem.Atom(symbol)
    a.SetIsAromatic(True)
    a.SetNumExplicitHs(h)
    return m.AddAtom(a)


def ladder(pyrroles):
    """A linear ladder of benzene rings joined by pyrrole rings, each with its N-H."""
    m = Chem.RWMol()

    rings = []
    for r in range(pyrroles + 1):
        rings.append([add_aromatic(m, "C") for _ in range(6)])
        for k in range(6):
            m.AddBond(rings[r][k], rings[r][(k + 1) % 6], Chem.BondType.AROMATIC)
    for r in range(pyrroles):
        a, b, n = rings[r], rings[r + 1], add_aromatic(m, "N", 1)
        m.AddBond(a[4], b[0], Chem.BondType.AROMATIC)
        m.AddBond(n, a[3], Chem.BondType.AROMATIC)
        m.AddBond(n, b[1], Chem.BondType.AROMATIC)
    mol = m.GetMol()
    Chem.SanitizeMol(mol)
    return mol


def hexaphyrin():
    """Hexaphyrin(1.1.1.1.1.1) with its six N-H: six pyrroles joined by methine bridges."""
    m = Chem.RWMol()

    rings = []
    for _ in range(6):
        ring = [add_aromatic(m, "N", 1)] + [add_aromatic(m, "C") for _ in range(4)]
        for k in range(5):
            m.AddBond(ring[k], ring[(k + 1) % 5], Chem.BondType.AROMATIC)
        rings.append(ring)
    for r in range(6):
        c = add_aromatic(m, "C")
        m.AddBond(rings[r][4], c, Chem.BondType.AROMATIC)
        m.AddBond(c, rings[(r + 1) % 6][1], Chem.BondType.AROMATIC)
    mol = m.GetMol()
    Chem.SanitizeMol(mol)
    return mol


def amylose(units):
    """Amylose (alpha-1,4-glucan) of the given units, drawn with every hydrogen as an atom and
    its centres wedged on bonds between heavy atoms (V3000: past 999 atoms), and the same
    drawing without the hydrogen atoms (V2000) for the reference key."""
    inner = "[C@H]1O[C@H](CO)[C@@H](O{next})[C@H](O)[C@H]1O"
    last = "[C@H]1O[C@H](CO)[C@@H](O)[C@H](O)[C@H]1O"
    smiles = "O{next}"
    for u in range(units):
        smiles = smiles.replace("{next}", inner if u < units - 1 else last, 1)
    m = Chem.MolFromSmiles(smiles)
    rdDepictor.Compute2DCoords(m)
    m.SetProp("_Name", "amylose-%d" % units)
    heavy = Chem.MolToMolBlock(m)
    block = Chem.MolToV3KMolBlock(m).splitlines()
    conf = m.GetConformer()
    atoms, bonds = [], []
    n, nb = m.GetNumAtoms(), m.GetNumBonds()
    for a in m.GetAtoms():
        p = conf.GetAtomPosition(a.GetIdx())
        for k in range(a.GetTotalNumHs()):
            n += 1
            nb += 1
            atoms.append("M  V30 %d H %.4f %.4f 0 0" % (n, p.x + 0.3 * (k + 1), p.y + 0.4))
            bonds.append("M  V30 %d 1 %d %d" % (nb, a.GetIdx() + 1, n))
    out = []
    for line in block:
        if line.startswith("M  V30 COUNTS"):
            f = line.split()
            line = "M  V30 COUNTS %d %d %s" % (n, nb, " ".join(f[5:]))
        if line == "M  V30 END ATOM":
            out.extend(atoms)
        if line == "M  V30 END BOND":
            out.extend(bonds)
        out.append(line)
    return "\n".join(out) + "\n", heavy, smiles, n


def molecules():
    for pyrroles in (4, 8, 12, 20, 40):
        m = ladder(pyrroles)
        yield "ladder_%02d_NH" % pyrroles, Chem.MolToSmiles(m), m
    m = hexaphyrin()
    yield "hexaphyrin_6_NH", Chem.MolToSmiles(m), m
    yield from with_groups()


def with_groups():
    seen = set()
    turn = 0
    for core_name, smiles in CORES.items():
        core = Chem.MolFromSmiles(smiles)
        if core is None:
            continue
        for group in GROUPS:
            turn += 1
            m = with_group(core, group, turn)
            if m is None:
                continue
            key = Chem.MolToSmiles(m)
            if key in seen:
                continue
            seen.add(key)
            name = "%03d_%s" % (len(seen), "".join(c if c.isalnum() else "_" for c in core_name))
            yield name, key, m


def run(args, text=None):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=False).stdout


def records(text):
    """SD records of a text, each with its $$$$ line."""
    out, cur = [], []
    for line in text.splitlines(keepends=True):
        cur.append(line)
        if line.startswith("$$$$"):
            out.append("".join(cur))
            cur = []
    return out


def mol2_aromatic_bonds(text):
    """The aromatic bonds of each Tripos record by the record's name, as pairs of atom numbers
    (a carboxylate's, which the format also types "ar", left out)."""
    result, bonds, section, co2, name = {}, None, "", set(), None
    for line in text.splitlines():
        if line.startswith("@<TRIPOS>MOLECULE"):
            if bonds is not None:
                result[name] = bonds
            bonds, co2, name = set(), set(), None
        if line.startswith("@<TRIPOS>"):
            section = line[9:].strip()
        elif section == "MOLECULE" and name is None:
            name = line.strip()
        elif section == "ATOM" and line.strip():
            f = line.split()
            if f[5] == "O.co2":
                co2.add(int(f[0]))
        elif section == "BOND" and line.strip():
            f = line.split()
            a, b = int(f[1]), int(f[2])
            if f[3] == "ar" and a not in co2 and b not in co2:
                bonds.add((a, b))
    if bonds is not None:
        result[name] = bonds
    return result


def open_path(text):
    """The file with its aromatic bonds to B and N written single, as Open Babel writes some
    boron and nitrogen rings: the carbons an open aromatic path; None where nothing changes."""
    lines = text.splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    element = [lines[4 + i][31:34].strip() for i in range(atoms)]
    changed = False
    for k in range(4 + atoms, 4 + atoms + nbonds):
        a, b, t = int(lines[k][0:3]), int(lines[k][3:6]), int(lines[k][6:9])
        if t == 4 and (element[a - 1] in ("B", "N") or element[b - 1] in ("B", "N")):
            lines[k] = lines[k][:6] + "  1" + lines[k][9:]
            changed = True
    return "".join(lines) if changed else None


def closes_like_a_ring(m):
    """Whether every ring N of the molecule carries a hydrogen or a third bond and is
    uncharged: its rings read the same with the bonds to B and N single."""
    return all(a.GetSymbol() != "N" or not a.IsInRing() or
               (a.GetFormalCharge() == 0 and (a.GetTotalNumHs() > 0 or a.GetDegree() == 3))
               for a in m.GetAtoms())


def aromatic_typed(record, aromatic):
    """The V2000 record with the given bonds typed 4."""
    lines = record.splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + atoms, 4 + atoms + nbonds):
        a, b = int(lines[k][0:3]), int(lines[k][3:6])
        if (a, b) in aromatic or (b, a) in aromatic:
            lines[k] = lines[k][:6] + "  4" + lines[k][9:]
    # One record: the MOL file ends at M  END.
    text = "".join(lines)
    return text[: text.index("M  END") + len("M  END")] + "\n"


def has_macrocycle(m):
    """Whether the molecule has a ring of more than eight atoms (a porphyrin's)."""
    return any(len(r) > 8 for r in m.GetRingInfo().AtomRings())


def macrocycle_typed(record):
    """Open Babel's drawing in Kekule form (its double bonds of unknown E or Z crossed) with
    every bond RDKit perceives aromatic typed 4, the crossed ones keeping their mark: the
    file and its Kekule twin."""
    kekule = record[: record.index("M  END") + len("M  END")] + "\n"
    m = Chem.MolFromMolBlock(kekule)
    aromatic = {(b.GetBeginAtomIdx() + 1, b.GetEndAtomIdx() + 1)
                for b in m.GetBonds() if b.GetIsAromatic()} if m else set()
    return aromatic_typed(record, aromatic), kekule


def conjugated_bonds(m):
    """The bonds of a Kekule molecule to draw aromatic: its aromatic ring bonds (as RDKit
    perceives them), its double bonds off rings, and the single bonds between two atoms with
    such bonds; as pairs of atom indexes."""
    aromatic = {b.GetIdx() for b in m.GetBonds() if b.GetIsAromatic()}
    k = Chem.Mol(m)
    Chem.Kekulize(k, clearAromaticFlags=True)
    chosen = {b.GetIdx() for b in k.GetBonds()
              if b.GetIdx() in aromatic or
              (b.GetBondType() == Chem.BondType.DOUBLE and not b.IsInRing())}
    ends = {a for b in k.GetBonds() if b.GetIdx() in chosen
            for a in (b.GetBeginAtomIdx(), b.GetEndAtomIdx())}
    chosen |= {b.GetIdx() for b in k.GetBonds()
               if b.GetBondType() == Chem.BondType.SINGLE and not b.IsInRing() and
               b.GetBeginAtomIdx() in ends and b.GetEndAtomIdx() in ends}
    return {(k.GetBondWithIdx(i).GetBeginAtomIdx(), k.GetBondWithIdx(i).GetEndAtomIdx())
            for i in chosen}


def odd_bond(m, chosen):
    """A single bond from an atom of the chosen bonds to an atom outside them that carries
    hydrogens (a methyl, a hydroxyl): typed 4 too, it asks that atom for a double bond."""
    ends = {a for pair in chosen for a in pair}
    for b in m.GetBonds():
        a, c = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if b.GetBondType() != Chem.BondType.SINGLE or (a in ends) == (c in ends):
            continue
        outer = m.GetAtomWithIdx(c if a in ends else a)
        if outer.GetTotalNumHs() > 0:
            return (a, c)
    return None


def chain_typed(block, pairs):
    """The V2000 block with the bonds between the given atom indexes typed 4, their stereo
    field cleared."""
    lines = block.splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + atoms, 4 + atoms + nbonds):
        a, b = int(lines[k][0:3]) - 1, int(lines[k][3:6]) - 1
        if (a, b) in pairs or (b, a) in pairs:
            lines[k] = lines[k][:6] + "  4  0" + lines[k][12:]
    return "".join(lines)


def toolkits_key(text):
    """The standard InChIKey of the compound RDKit and Open Babel both read a MOL file as;
    None where they differ or either refuses the file. RDKit leaves bonds off rings aromatic
    and keys nothing here: the two readings are one compound where each atom has the same
    hydrogens, charge and unpaired electrons in RDKit's reading and in Open Babel's (written
    in Kekule form and read back), and the key is Open Babel's."""
    ours = Chem.MolFromMolBlock(text)
    kekule = run(["obabel", "-imol", "-omol"], text)
    theirs = Chem.MolFromMolBlock(kekule) if kekule else None
    if ours is None or theirs is None or ours.GetNumAtoms() != theirs.GetNumAtoms():
        return None
    for a, b in zip(ours.GetAtoms(), theirs.GetAtoms()):
        if (a.GetTotalNumHs(), a.GetFormalCharge(), a.GetNumRadicalElectrons()) != \
                (b.GetTotalNumHs(), b.GetFormalCharge(), b.GetNumRadicalElectrons()):
            return None
    return run(["obabel", "-imol", "-oinchikey"], text).strip() or None


def chain_files():
    """(file name, text, expected key, SMILES) of each CHAINS molecule drawn with its chain
    bonds aromatic, and of its odd twin; the key "refused" where the toolkits differ."""
    files = []
    for name, smiles in CHAINS.items():
        m = Chem.MolFromSmiles(smiles)
        chosen = conjugated_bonds(m)
        k = Chem.Mol(m)
        Chem.Kekulize(k, clearAromaticFlags=True)
        rdDepictor.Compute2DCoords(k)
        k.SetProp("_Name", name)
        block = Chem.MolToMolBlock(k)
        base = "".join(c if c.isalnum() else "_" for c in name)
        odd = odd_bond(k, chosen)
        for kind, pairs in (("chain", chosen), ("odd", chosen | {odd} if odd else None)):
            if pairs is None:
                continue
            text = chain_typed(block, pairs)
            text = text[: text.index("M  END") + len("M  END")] + "\n"
            files.append(("%s.%s.mol" % (base, kind), text, toolkits_key(text) or "refused",
                          smiles))
    return files


def main():
    if len(sys.argv) != 2:
        print("usage: kekule_differential.py FOLDER")
        return 2
    if subprocess.run(["sh", "-c", "command -v obabel"], capture_output=True).returncode:
        print("kekule_differential: Open Babel is missing (scripts/setup tests installs it)")
        return 1
    RDLogger.DisableLog("rdApp.*")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    mols = list(molecules())
    smi = "".join("%s %s\n" % (s, n) for n, s, _ in mols)
    sdf = run(["obabel", "-ismi", "-osdf", "--gen2d", "-d"], smi)
    sd = records(sdf)
    mol2 = mol2_aromatic_bonds(run(["obabel", "-isdf", "-omol2"], sdf))
    # name -> (aromatic file, its drawing in Kekule form). Each SD record meets its Tripos
    # twin by name: a record Open Babel wrote one way only is left out alone, and said.
    ob_files, untwinned, drawn = {}, [], {}
    for rec in sd:
        name = rec.splitlines()[0].strip()
        drawn[name] = rec
        if name not in mol2:
            untwinned.append(name)
            continue
        if mol2[name]:
            kekule = rec[: rec.index("M  END") + len("M  END")] + "\n"
            ob_files[name] = (aromatic_typed(rec, mol2[name]), kekule)
    if len(sd) != len(mols) or untwinned:
        print("kekule_differential: Open Babel wrote %d SD records and %d Tripos records of %d "
              "molecules; %d without their twin left out: %s"
              % (len(sd), len(mol2), len(mols), len(untwinned), " ".join(untwinned[:20])))
    files = []  # (file name, text, Kekule twin, SMILES)
    for name, smiles, m in mols:
        if any(b.GetIsAromatic() for b in m.GetBonds()):
            d = Chem.Mol(m)
            rdDepictor.Compute2DCoords(d)
            d.SetProp("_Name", name)
            files.append((name + ".rdkit.mol", Chem.MolToMolBlock(d, kekulize=False),
                          Chem.MolToMolBlock(d), smiles))
        if name in ob_files:
            files.append((name + ".obabel.mol",) + ob_files[name] + (smiles,))
            opened = open_path(ob_files[name][0]) if closes_like_a_ring(m) else None
            if opened:
                files.append((name + ".openpath.mol", opened, ob_files[name][1], smiles))
        if name in drawn and has_macrocycle(m):
            files.append((name + ".macrocycle.mol",) + macrocycle_typed(drawn[name]) + (smiles,))
    big, heavy, smiles, atoms = amylose(75)
    files.append(("amylose_75_with_H.mol", big, heavy, "%d atoms" % atoms))
    twins = "".join("%s\n%s$$$$\n" % (f[0], f[2].split("\n", 1)[1]) for f in files)
    keys = {}
    for line in run(["obabel", "-isdf", "-oinchikey", "-xt"], twins).splitlines():
        f = line.split()
        if len(f) == 2:
            keys[f[1]] = f[0]
    rows, unkeyed = [], 0
    for file, text, _, smiles in files:
        if file not in keys:
            unkeyed += 1
            continue
        with open(os.path.join(folder, file), "w") as f:
            f.write(text)
        rows.append((file, keys[file], smiles))
    for file, text, key, smiles in chain_files():
        with open(os.path.join(folder, file), "w") as f:
            f.write(text)
        rows.append((file, key, smiles))
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for r in rows:
            f.write("\t".join(r) + "\n")
    kinds = {}
    for file, _, _ in rows:
        kind = file.rsplit(".", 2)[-2] if file.count(".") >= 2 else "other"
        kinds[kind] = kinds.get(kind, 0) + 1
    refused = sum(1 for r in rows if r[1] == "refused")
    print("kekule_differential: %d molecules, %d files keyed: %d RDKit, %d Open Babel, %d Open "
          "Babel with open paths, %d macrocycles typed as RDKit perceives them, %d with aromatic "
          "chains (%d to be refused), %d other (%d left out: no key)"
          % (len(mols) + len(CHAINS), len(rows), kinds.get("rdkit", 0), kinds.get("obabel", 0),
             kinds.get("openpath", 0), kinds.get("macrocycle", 0),
             kinds.get("chain", 0) + kinds.get("odd", 0), refused, kinds.get("other", 0),
             unkeyed))
    short = ["%s %d, below its floor of %d" % (kind, kinds.get(kind, 0), floor)
             for kind, floor in FLOOR.items() if kinds.get(kind, 0) < floor]
    if short:
        print("kekule_differential: a toolkit's half is short: " + "; ".join(short))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
