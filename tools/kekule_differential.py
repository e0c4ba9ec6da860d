#!/usr/bin/python3
"""Files of aromatic rings whose ring hydrogens or bond orders the writer left open, with the
keys they stand for and the Kekule forms of their molecules.

Writes into FOLDER MOL files of aromatic systems with N-H and P-H atoms, ring ions and
boron-nitrogen rings, each as two common toolkits write them aromatic:
  NAME.rdkit.mol   RDKit, aromatic bonds as type 4, no hydrogen on any ring atom;
  NAME.obabel.mol  Open Babel's drawing without hydrogens, the bonds its perception calls
                   aromatic written as type 4;
  NAME.openpath.mol the same with the aromatic bonds to B and N written single (an open
                   aromatic path of the ring's carbons), where the ring reads the same so;
  NAME.macrocycle.mol a porphyrin's or another macrocycle's drawing by Open Babel in Kekule
                   form (its double bonds of unknown E or Z crossed) with the bonds RDKit
                   perceives aromatic typed 4.
Beside them, families (LACTAMS, ARYL_GROUPS on ARYL_RINGS, macrocycles() below):
  NAME.exo.mol, NAME.exoall.mol, NAME.exoob.mol  a lactam's RDKit drawing with its C=O (and,
                   exoall, its single bonds to O, N and S) out of the ring typed 4 too, and Open
                   Babel's with its C=O typed 4; NAME.lactam.mol, NAME.oblactam.mol as they
                   write them;
  NAME.aryl.mol    a group on an aryl ring, the bond between them typed 4;
  NAME.rdkitnh.mol a macrocycle of RDKit's with its N-H hydrogens drawn as atoms;
  NAME.mol2.mol    Open Babel's macrocycle with the bonds its Tripos file marks "ar" typed 4
                   and no bond crossed (as a drawing made from that file is).
FOLDER/expected.tsv: file name; the standard InChIKey at least three of four readers
(tools/oracles.py: Debian's RDKit, Open Babel, the current RDKit release, Indigo) give the same
drawing in Kekule form (where every ring hydrogen follows from the bonds), or for the files
whose bonds out of rings are typed 4 (exo, exoall, exoob, aryl) the key three of them give
reading the file itself, "refused" where no three agree; RDKit's SMILES of the molecule; its
family; and the files of FOLDER/forms/ that hold every Kekule form of its molecule as RDKit
perceives its aromatic bonds, with the file's atoms and coordinates (at most MAX_FORMS). A file
whose Kekule drawing no three key alike is "refused" too. The molecules are cores
chosen here with small groups put on one of their CH atoms, and the families' molecules, not
rows of a public data set. Beside them, conjugated molecules drawn with their chain bonds
aromatic (NAME.chain.mol, NAME.odd.mol: CHAINS below), each with the key three readers read it
as, or "refused" where no three agree: the search must refuse those.

Says how many files of each kind and family it keyed and how many forms it wrote, and fails
(exit status 1) where a reader is missing or a kind, a family or the forms are below their
floor: a stage that lost one kind would otherwise pass on the others alone.
"""
import os
import subprocess
import sys

import obabel_batch
import oracles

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
# too ("odd": toolkits read those differently). Where three of the four readers read a file as
# one compound its key is theirs; where no three agree, the file must be refused.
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
# The fewest drawings of each family of ring systems the stage accepts, and of Kekule forms
# written of all drawings.
FAMILY_FLOOR = {"lactams": 150, "aryl-heteroatom": 200, "porphyrins": 150, "corroles": 60,
                "chlorins": 50, "phthalocyanines": 20}
FORMS_FLOOR = 2000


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


def typed_bonds(block, pairs):
    """The V2000 block with the bonds between the given atom indexes typed 4, their stereo
    field cleared; the block cut at M  END."""
    lines = block.splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + atoms, 4 + atoms + nbonds):
        a, b = int(lines[k][0:3]) - 1, int(lines[k][3:6]) - 1
        if (a, b) in pairs or (b, a) in pairs:
            lines[k] = lines[k][:6] + "  4  0" + lines[k][12:]
    text = "".join(lines)
    return text[: text.index("M  END") + len("M  END")] + "\n"


def shared_keys(named):
    """The standard InChIKey at least three of the four readers of tools/oracles.py give each
    (name, MOL file) read as it stands, by name; None where no three give one key, or three
    refuse it."""
    found = oracles.answers([{"id": name, "mol": text} for name, text in named], keys_only=True)
    keys = {}
    for name, _ in named:
        key = oracles.majority(found[name])
        keys[name] = key if key and key != oracles.REFUSED else None
    return keys


def chain_files():
    """(file name, text, expected key, SMILES, the molecule in Kekule form) of each CHAINS
    molecule drawn with its chain bonds aromatic, and of its odd twin; the key "refused" where
    no three readers agree."""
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
            files.append(("%s.%s.mol" % (base, kind), typed_bonds(block, pairs), smiles, block))
    # The readers read every file in one run each.
    keys = reading_keys([(f[0], f[1]) for f in files])
    return [(file, text, keys[file], smiles, block) for file, text, smiles, block in files]


# Fused lactams, purinones and their kin, written in Kekule form with their N-H (families'
# names and SMILES chosen here). Each is drawn aromatic by RDKit with its C=O, C=S or C=N out
# of the ring typed 4 too ("exo"), with its single bonds from ring atoms to O, S and N typed 4
# as well ("exoall"), and by Open Babel with the bonds its perception calls aromatic and those
# double bonds typed 4 ("exoob"); and plain as each writes it (its C=O drawn double).
LACTAMS = {
    "lumazine": "O=C1NC(=O)C2=NC=CN=C2N1",
    "pterin": "NC1=NC2=NC=CN=C2C(=O)N1",
    "6,7-dimethylpterin": "CC1=NC2=C(N=C1C)N=C(N)NC2=O",
    "alloxazine": "O=C1NC(=O)C2=NC3=CC=CC=C3N=C2N1",
    "lumichrome": "CC1=CC2=C(C=C1C)N=C1C(=N2)C(=O)NC(=O)N1",
    "lumiflavin": "CC1=CC2=C(C=C1C)N(C)C1=NC(=O)NC(=O)C1=N2",
    "xanthine": "O=C1NC(=O)C2=C(N1)N=CN2",
    "theophylline": "CN1C2=C(NC=N2)C(=O)N(C)C1=O",
    "caffeine": "CN1C=NC2=C1C(=O)N(C)C(=O)N2C",
    "uric acid": "O=C1NC(=O)C2=C(N1)NC(=O)N2",
    "hypoxanthine": "O=C1NC=NC2=C1NC=N2",
    "guanine": "NC1=NC2=C(NC=N2)C(=O)N1",
    "8-oxoguanine": "NC1=NC2=C(NC(=O)N2)C(=O)N1",
    "6-thioguanine": "NC1=NC2=C(NC=N2)C(=S)N1",
    "6-mercaptopurine": "S=C1NC=NC2=C1NC=N2",
    "isoguanine": "NC1=C2NC=NC2=NC(=O)N1",
    "allopurinol": "O=C1N=CNC2=C1C=NN2",
    "quinoxaline-2,3-dione": "O=C1NC2=CC=CC=C2NC1=O",
    "quinoxalin-2-one": "O=C1C=NC2=CC=CC=C2N1",
    "pteridin-2-one": "O=C1N=CC2=NC=CN=C2N1",
    "pteridin-4-one": "O=C1NC=NC2=NC=CN=C12",
    "pteridin-7-one": "O=C1C=NC2=CN=CN=C2N1",
    "pteridine-2,4,7-trione": "O=C1NC(=O)C2=NC=C(O)N=C2N1",
    "uracil": "O=C1C=CNC(=O)N1",
    "thymine": "CC1=CNC(=O)NC1=O",
    "cytosine": "NC1=NC(=O)NC=C1",
    "2-thiouracil": "O=C1C=CNC(=S)N1",
    "cyanuric acid": "O=C1NC(=O)NC(=O)N1",
    "2-pyridone": "O=C1C=CC=CN1",
    "4-pyridone": "O=C1C=CNC=C1",
    "2-pyridinethione": "S=C1C=CC=CN1",
    "1-methyl-2-pyridone": "CN1C=CC=CC1=O",
    "2-quinolone": "O=C1C=CC2=CC=CC=C2N1",
    "4-quinolone": "O=C1C=CNC2=CC=CC=C12",
    "isocarbostyril": "O=C1NC=CC2=CC=CC=C12",
    "phthalazin-1-one": "O=C1NN=CC2=CC=CC=C12",
    "9-acridone": "O=C1C2=CC=CC=C2NC2=CC=CC=C12",
    "maleic hydrazide": "O=C1C=CC(=O)NN1",
    "2-aminopyridine": "NC1=CC=CC=N1",
    "2-iminopyridine": "N=C1C=CC=CN1",
}

# Groups on an aromatic ring by a single bond (on a heteroatom, a full carbon, a halogen), and
# rings they sit on: the bond from the ring to the group is typed 4 ("aryl"), as some writers
# do.
ARYL_GROUPS = {
    "B(OH)2": "B(O)O", "BMe2": "B(C)C", "NMe2": "N(C)C", "NHMe": "NC", "NH2": "N",
    "morpholino": "N1CCOCC1", "NMe3+": "[N+](C)(C)C", "OMe": "OC", "OPh": "Oc1ccccc1",
    "OH": "O", "OCF3": "OC(F)(F)F", "OAc": "OC(C)=O", "PMe2": "P(C)C", "PPh2": "P(c1ccccc1)c1ccccc1",
    "PH2": "P", "AsMe2": "[As](C)C", "SMe": "SC", "SH": "S", "SO2Me": "S(C)(=O)=O",
    "SeMe": "[Se]C", "TeMe": "[Te]C", "SiMe3": "[Si](C)(C)C", "SnMe3": "[Sn](C)(C)C",
    "tBu": "C(C)(C)C", "CF3": "C(F)(F)F", "Me": "C", "CN": "C#N", "CHO": "C=O", "Ac": "C(C)=O",
    "CO2Me": "C(=O)OC", "F": "F", "Cl": "Cl", "Br": "Br", "I": "I",
}
ARYL_RINGS = {
    "benzene": "c1ccccc1", "pyridin-2-yl": "c1ccccn1", "pyridin-3-yl": "c1cnccc1",
    "pyridin-4-yl": "c1ccncc1", "thiophen-2-yl": "s1cccc1", "naphthalen-2-yl": "c1ccc2ccccc2c1",
    "1-methylpyrrol-2-yl": "c1cccn1C", "1-methylindol-5-yl": "c1ccc2n(C)ccc2c1",
    "benzofuran-5-yl": "c1ccc2occc2c1", "quinolin-6-yl": "c1ccc2ncccc2c1",
}

# Macrocycles: porphyrins with groups on their meso carbons, corroles, chlorins and
# phthalocyanines, with and without a metal (an ion beside the ring's anion, or bonded to its
# nitrogens). Templates in Kekule form with their N-H; {a}..{d} the meso carbons' groups.
PORPHYRIN = "C1=CC2=C{a}C3=CC=C(N3)C{b}=C3C=CC(=N3)C{c}=C3C=CC(=N3)C{d}=C1N2"
CHLORIN = "C1=CC2=C{a}C3=CC=C(N3)C{b}=C3C=CC(=N3)C{c}=C3CCC(=N3)C{d}=C1N2"
CORROLE = "C1=CC2=NC1=C{a}C3=CC=C(N3)C4=CC=C(N4)C{b}=C5C=CC(=C2{c})N5"
PHTHALOCYANINE = ("C1=CC=C2C(=C1)C1=NC3=C4C=CC=CC4=C(N3)N=C3N=C(N=C4NC(=NC2=N1)C1=CC=CC=C41)"
                  "C1=CC=CC=C31")
MESO = {"Ph": "c%{n}ccccc%{n}", "tolyl": "c%{n}ccc(C)cc%{n}", "pyridyl": "c%{n}ccncc%{n}",
        "C6F5": "c%{n}c(F)c(F)c(F)c(F)c%{n}F", "mesityl": "c%{n}c(C)cc(C)cc%{n}C", "Me": "C"}


def meso(template, groups):
    """The template with the named groups on its meso carbons (a, b, c, d in turn)."""
    subs = {}
    for k, key in enumerate("abcd"):
        g = groups[k] if k < len(groups) else ""
        subs[key] = "(%s)" % MESO[g].replace("{n}", str(11 + k)) if g else ""
    return template.format(**subs)


def with_metal(smiles, nh, metal, charge, bonded):
    """The ring's anion beside the metal ion, or the ring with the metal bonded to the
    nitrogens whose hydrogens it takes (nh: the N-H as they stand in the SMILES)."""
    if bonded:
        for k, n in enumerate(nh):
            smiles = smiles.replace(n, n.replace("N", "N%%%d" % (90 + k)), 1)
        return smiles + ".[%s]%s" % (metal, "".join("%%%d" % (90 + k) for k in range(len(nh))))
    for n in nh:
        smiles = smiles.replace(n, n.replace("N", "[N-]"), 1)
    return smiles + ".[%s+%d]" % (metal, charge)


PORPHYRIN_NH = ["(N3)", "N2"]
CORROLE_NH = ["(N3)", "(N4)", "N5"]
PHTHALOCYANINE_NH = ["(N3)", "4NC"]


def macrocycles():
    """(name, family, SMILES) of each macrocycle of the families."""
    out = []
    for name, groups in [("porphine", []), ("5-phenylporphyrin", ["Ph"]),
                         ("5,10-diphenylporphyrin", ["Ph", "Ph"]),
                         ("5,15-diphenylporphyrin", ["Ph", "", "Ph"]),
                         ("5,10,15-triphenylporphyrin", ["Ph", "Ph", "Ph"]),
                         ("tetraphenylporphyrin", ["Ph"] * 4),
                         ("tetra(p-tolyl)porphyrin", ["tolyl"] * 4),
                         ("tetra(4-pyridyl)porphyrin", ["pyridyl"] * 4),
                         ("tetrakis(pentafluorophenyl)porphyrin", ["C6F5"] * 4),
                         ("tetramesitylporphyrin", ["mesityl"] * 4),
                         ("tetramethylporphyrin", ["Me"] * 4),
                         ("5,15-dimethylporphyrin", ["Me", "", "Me"])]:
        out.append((name, "porphyrins", meso(PORPHYRIN, groups)))
    for name, groups in [("porphine", []), ("tetraphenylporphyrin", ["Ph"] * 4),
                         ("5,15-diphenylporphyrin", ["Ph", "", "Ph"]),
                         ("tetra(p-tolyl)porphyrin", ["tolyl"] * 4)]:
        for metal in ("Zn", "Ni", "Cu", "Mg", "Pd"):
            out.append(("%s %s ion" % (metal, name), "porphyrins",
                        with_metal(meso(PORPHYRIN, groups), PORPHYRIN_NH, metal, 2, False)))
        for metal in ("Zn", "Ni"):
            out.append(("%s %s bonded" % (metal, name), "porphyrins",
                        with_metal(meso(PORPHYRIN, groups), PORPHYRIN_NH, metal, 2, True)))
    for name, groups in [("corrole", []), ("5,10,15-triphenylcorrole", ["Ph"] * 3),
                         ("tris(pentafluorophenyl)corrole", ["C6F5"] * 3),
                         ("5,15-diphenylcorrole", ["Ph", "", "Ph"])]:
        smiles = meso(CORROLE, groups)
        out.append((name, "corroles", smiles))
        for metal in ("Ga", "Cu", "Co", "Al"):
            out.append(("%s(III) %s salt" % (metal, name), "corroles",
                        with_metal(smiles, CORROLE_NH, metal, 3, False)))
        for metal in ("Ga", "Al"):
            out.append(("%s %s bonded" % (metal, name), "corroles",
                        with_metal(smiles, CORROLE_NH, metal, 3, True)))
    for name, groups in [("chlorin", []), ("tetraphenylchlorin", ["Ph"] * 4),
                         ("5,15-diphenylchlorin", ["Ph", "", "Ph"]),
                         ("5,10-diphenylchlorin", ["Ph", "Ph"])]:
        smiles = meso(CHLORIN, groups)
        out.append((name, "chlorins", smiles))
        for metal in ("Zn", "Mg", "Ni"):
            out.append(("%s %s ion" % (metal, name), "chlorins",
                        with_metal(smiles, PORPHYRIN_NH, metal, 2, False)))
        out.append(("Zn %s bonded" % name, "chlorins",
                    with_metal(smiles, PORPHYRIN_NH, "Zn", 2, True)))
    out.append(("phthalocyanine", "phthalocyanines", PHTHALOCYANINE))
    for metal in ("Zn", "Cu", "Ni", "Co"):
        out.append(("%s phthalocyanine ion" % metal, "phthalocyanines",
                    with_metal(PHTHALOCYANINE, PHTHALOCYANINE_NH, metal, 2, False)))
    for metal in ("Zn", "Cu"):
        out.append(("%s phthalocyanine bonded" % metal, "phthalocyanines",
                    with_metal(PHTHALOCYANINE, PHTHALOCYANINE_NH, metal, 2, True)))
    return out


def file_name(name):
    return "".join(c if c.isalnum() else "_" for c in name)


def drawn_rdkit(m, name):
    """m with RDKit's coordinates and name."""
    d = Chem.Mol(m)
    rdDepictor.Compute2DCoords(d)
    d.SetProp("_Name", name)
    return d


# The most Kekule forms written of one drawing (past it, the first so many found), and the
# most steps spent finding them.
MAX_FORMS = 64
MAX_FORM_STEPS = 200000


def kekule_forms(m):
    """The Kekule forms of m (a molecule with coordinates) as RDKit perceives its aromatic bonds:
    every way of giving each atom that has a double bond among them in RDKit's Kekule form one
    such double bond, its charges and hydrogens kept, each written by RDKit as a V2000 block with
    m's atoms and coordinates and no double bond marked of either geometry; at most MAX_FORMS.
    (RDKit's own resonance enumeration also moves the charges of the metal complexes' anions,
    at a cost that grows with their rings.)"""
    if m is None or not any(b.GetIsAromatic() for b in m.GetBonds()):
        return []
    k = Chem.RWMol(m)
    try:
        Chem.Kekulize(k, clearAromaticFlags=True)
    except Exception:
        return []
    aromatic = [b.GetIdx() for b in m.GetBonds() if b.GetIsAromatic()]
    need = sorted({a for i in aromatic for a in (k.GetBondWithIdx(i).GetBeginAtomIdx(),
                                                 k.GetBondWithIdx(i).GetEndAtomIdx())
                   if k.GetBondWithIdx(i).GetBondType() == Chem.BondType.DOUBLE})
    needed = set(need)
    nbrs = {a: [] for a in need}
    for i in aromatic:
        b = k.GetBondWithIdx(i)
        x, y = b.GetBeginAtomIdx(), b.GetEndAtomIdx()
        if x in needed and y in needed:
            nbrs[x].append((y, i))
            nbrs[y].append((x, i))
    for a in need:
        nbrs[a].sort()
    found, mate, steps = [], {}, [0]

    def walk(at):
        while at < len(need) and need[at] in mate:
            at += 1
        if at == len(need):
            found.append(set(mate.values()))
            return
        a = need[at]
        for other, bond in nbrs[a]:
            if len(found) >= MAX_FORMS or steps[0] >= MAX_FORM_STEPS:
                return
            steps[0] += 1
            if other in mate:
                continue
            mate[a], mate[other] = bond, bond
            walk(at + 1)
            del mate[a], mate[other]

    walk(0)
    forms = []
    for doubles in found:
        f = Chem.RWMol(k)
        for i in aromatic:
            f.GetBondWithIdx(i).SetBondType(
                Chem.BondType.DOUBLE if i in doubles else Chem.BondType.SINGLE)
        for b in f.GetBonds():
            if b.GetStereo() == Chem.BondStereo.STEREOANY:
                b.SetStereo(Chem.BondStereo.STEREONONE)
            b.SetBondDir(Chem.BondDir.NONE)
        block = Chem.MolToMolBlock(f, kekulize=False)
        forms.append(block[: block.index("M  END") + len("M  END")] + "\n")
    return forms


def out_of_ring_bonds(m, singles, heteroatoms_only=False):
    """The bonds from an aromatic atom to an atom that is not: double and triple ones, and
    single ones too with singles (to O, N, S and such only with heteroatoms_only); as pairs of
    atom indexes."""
    pairs = set()
    for b in m.GetBonds():
        a, c = b.GetBeginAtom(), b.GetEndAtom()
        if b.GetIsAromatic() or a.GetIsAromatic() == c.GetIsAromatic():
            continue
        outer = c if a.GetIsAromatic() else a
        single = b.GetBondType() == Chem.BondType.SINGLE
        if single and (not singles or (heteroatoms_only and outer.GetSymbol() in ("C", "H"))):
            continue
        pairs.add((b.GetBeginAtomIdx(), b.GetEndAtomIdx()))
    return pairs


def reading_keys(named):
    """The key of the compound at least three of the four readers read each (name, block) as,
    by name; "refused" where no three agree. RDKit leaves bonds off rings aromatic and keys
    nothing there, and Indigo keys what the InChI library makes of the file, so for a chain
    drawn aromatic the readings are compared, not keys: Open Babel's, written in Kekule form,
    is the compound, keyed by Open Babel, where two of the other readings (Debian's RDKit, the
    current RDKit release, Indigo) give each atom the same hydrogens and the molecule the same
    charge (Debian's RDKit each atom's charge and unpaired electrons too)."""
    kekule = obabel_batch.each("mol", "mol", named)
    ob_keys = obabel_batch.each("mol", "inchikey", named)
    found = oracles.current([{"id": name, "mol": text, "counts": True} for name, text in named])
    keys = {}
    for name, text in named:
        keys[name] = "refused"
        theirs = Chem.MolFromMolBlock(kekule[name]) if kekule[name] else None
        if theirs is None or not ob_keys[name]:
            continue
        ob = [a.GetTotalNumHs() for a in theirs.GetAtoms()]
        ours = Chem.MolFromMolBlock(text)
        same = 0
        if ours is not None and ours.GetNumAtoms() == theirs.GetNumAtoms() and all(
                (a.GetTotalNumHs(), a.GetFormalCharge(), a.GetNumRadicalElectrons()) ==
                (b.GetTotalNumHs(), b.GetFormalCharge(), b.GetNumRadicalElectrons())
                for a, b in zip(ours.GetAtoms(), theirs.GetAtoms())):
            same += 1
        for reader in ("rdkit_current", "indigo"):
            answer = found[name][reader]
            if "error" not in answer and answer["h"] == ob and \
                    answer["charge"] == Chem.GetFormalCharge(theirs):
                same += 1
        if same >= 2:
            keys[name] = ob_keys[name]
    return keys


def uncrossed(record):
    """Open Babel's drawing (its V2000 record) without the marks of either geometry on its
    double bonds, as a drawing made from its Tripos file reads."""
    lines = record[: record.index("M  END") + len("M  END")].splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    for k in range(4 + atoms, 4 + atoms + nbonds):
        lines[k] = lines[k][:9] + "  0" + lines[k][12:]
    return "".join(lines) + "\n"


def family_files():
    """(file, text, forms' set, family, expected: a key or "refused" or None for the Kekule
    twin's key, twin, SMILES) of every drawing of the lactam, aryl and macrocycle families, and
    the sets of forms: name -> (molecule with coordinates)."""
    drawings, form_mols = [], {}
    # Lactams drawn by RDKit.
    lactams = [(file_name(n), Chem.MolFromSmiles(s)) for n, s in LACTAMS.items()]
    for base, m in lactams:
        d = drawn_rdkit(m, base)
        block = Chem.MolToMolBlock(d, kekulize=False)
        form_mols[base + ".lactam"] = d
        for kind, pairs in (("exo", out_of_ring_bonds(d, False)),
                            ("exoall", out_of_ring_bonds(d, True, True))):
            drawings.append(("%s.%s.mol" % (base, kind), typed_bonds(block, pairs),
                             base + ".lactam", "lactams", "agreed", Chem.MolToMolBlock(d),
                             Chem.MolToSmiles(m)))
        drawings.append(("%s.lactam.mol" % base, block[: block.index("M  END") + 6] + "\n",
                         base + ".lactam", "lactams", None, Chem.MolToMolBlock(d),
                         Chem.MolToSmiles(m)))
    # Aryl groups drawn by RDKit.
    for ring_name, ring in ARYL_RINGS.items():
        for group_name, group in ARYL_GROUPS.items():
            m = Chem.MolFromSmiles(group + "." + ring)
            m = Chem.RWMol(m)
            at = m.GetNumAtoms() - Chem.MolFromSmiles(ring).GetNumAtoms()
            m.AddBond(0, at, Chem.BondType.SINGLE)
            m.GetAtomWithIdx(at).SetNoImplicit(False)
            try:
                mol = m.GetMol()
                Chem.SanitizeMol(mol)
            except Exception:
                continue
            base = file_name("%s_%s" % (group_name, ring_name))
            d = drawn_rdkit(mol, base)
            form_mols[base + ".aryl"] = d
            block = Chem.MolToMolBlock(d, kekulize=False)
            drawings.append(("%s.aryl.mol" % base, typed_bonds(block, {(0, at)}),
                             base + ".aryl", "aryl-heteroatom", "agreed", Chem.MolToMolBlock(d),
                             Chem.MolToSmiles(mol)))
    # Macrocycles, drawn by RDKit with their N-H left out and drawn, and by Open Babel.
    rings = [(file_name(n), f, Chem.MolFromSmiles(s)) for n, f, s in macrocycles()]
    for base, family, m in rings:
        d = drawn_rdkit(m, base)
        form_mols[base + ".rdkit"] = d
        smiles = Chem.MolToSmiles(m)
        drawings.append(("%s.rdkit.mol" % base, Chem.MolToMolBlock(d, kekulize=False),
                         base + ".rdkit", family, None, Chem.MolToMolBlock(d), smiles))
        nh = [a.GetIdx() for a in d.GetAtoms() if a.GetSymbol() == "N" and a.GetTotalNumHs() > 0]
        if nh:
            h = Chem.AddHs(d, onlyOnAtoms=nh, addCoords=True)
            form_mols[base + ".rdkitnh"] = h
            drawings.append(("%s.rdkitnh.mol" % base, Chem.MolToMolBlock(h, kekulize=False),
                             base + ".rdkitnh", family, None, Chem.MolToMolBlock(h), smiles))
    return drawings, form_mols, rings


def exo_typed(record, aromatic):
    """Open Babel's record with its aromatic bonds typed 4, and its double bonds from an atom
    of those to an atom of none typed 4 too."""
    lines = record.splitlines(keepends=True)
    atoms, nbonds = int(lines[3][0:3]), int(lines[3][3:6])
    ends = {a for pair in aromatic for a in pair}
    more = set()
    for k in range(4 + atoms, 4 + atoms + nbonds):
        a, b, t = int(lines[k][0:3]), int(lines[k][3:6]), int(lines[k][6:9])
        if t == 2 and (a in ends) != (b in ends):
            more.add((a, b))
    return aromatic_typed(record, aromatic | more)


def main():
    if len(sys.argv) != 2:
        print("usage: kekule_differential.py FOLDER")
        return 2
    if subprocess.run(["sh", "-c", "command -v obabel"], capture_output=True).returncode:
        print("kekule_differential: Open Babel is missing (scripts/setup tests installs it)")
        return 1
    RDLogger.DisableLog("rdApp.*")
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "forms"), exist_ok=True)
    mols = list(molecules())
    fam_drawings, form_mols, rings = family_files()
    # Open Babel draws the cores, the lactams and the macrocycles alike.
    ob_mols = [(n, s) for n, s, _ in mols]
    ob_mols += [(file_name(n) + ".lactam", Chem.MolToSmiles(Chem.MolFromSmiles(s)))
                for n, s in LACTAMS.items()]
    ob_mols += [(base + ".macro", Chem.MolToSmiles(m)) for base, _, m in rings]
    smi = "".join("%s %s\n" % (s, n) for n, s in ob_mols)
    sdf = obabel_batch.obabel(["-ismi", "-osdf", "--gen2d", "-d"], smi)
    sd = records(sdf)
    mol2 = mol2_aromatic_bonds(obabel_batch.obabel(["-isdf", "-omol2"], sdf))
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
    if len(sd) != len(ob_mols) or untwinned:
        print("kekule_differential: Open Babel wrote %d SD records and %d Tripos records of %d "
              "molecules; %d without their twin left out: %s"
              % (len(sd), len(mol2), len(ob_mols), len(untwinned), " ".join(untwinned[:20])))

    def ob_forms(name):
        """The set of forms of Open Babel's drawing of name: RDKit's reading of it in Kekule
        form, its marks of either geometry dropped."""
        key = name + ".ob"
        if key not in form_mols and name in drawn:
            form_mols[key] = Chem.MolFromMolBlock(uncrossed(drawn[name]))
        return key

    # (file, text, forms' set, family, expected, Kekule twin, SMILES); expected None: the
    # twin's key.
    files = []
    for name, smiles, m in mols:
        if any(b.GetIsAromatic() for b in m.GetBonds()):
            d = drawn_rdkit(m, name)
            form_mols[name + ".rdkit"] = d
            files.append((name + ".rdkit.mol", Chem.MolToMolBlock(d, kekulize=False),
                          name + ".rdkit", "cores", None, Chem.MolToMolBlock(d), smiles))
        if name in ob_files:
            files.append((name + ".obabel.mol", ob_files[name][0], ob_forms(name), "cores", None,
                          ob_files[name][1], smiles))
            opened = open_path(ob_files[name][0]) if closes_like_a_ring(m) else None
            if opened:
                files.append((name + ".openpath.mol", opened, ob_forms(name), "cores", None,
                              ob_files[name][1], smiles))
        if name in drawn and has_macrocycle(m):
            text, twin = macrocycle_typed(drawn[name])
            files.append((name + ".macrocycle.mol", text, ob_forms(name), "cores", None, twin,
                          smiles))
    # 50 units: 1,053 atoms with their hydrogens (V3000); the current RDKit release keys 60
    # units only in minutes, and 75 not in twenty.
    big, heavy, smiles, atoms = amylose(50)
    files.append(("amylose_50_with_H.mol", big, "", "other", None, heavy, "%d atoms" % atoms))
    files += fam_drawings
    for n, s in LACTAMS.items():
        name = file_name(n) + ".lactam"
        if name in ob_files:
            record, twin = drawn[name], ob_files[name][1]
            files.append((file_name(n) + ".exoob.mol", exo_typed(record, mol2[name]),
                          ob_forms(name), "lactams", "agreed", twin, s))
            files.append((file_name(n) + ".oblactam.mol", ob_files[name][0], ob_forms(name),
                          "lactams", None, twin, s))
    for base, family, m in rings:
        name = base + ".macro"
        smiles = Chem.MolToSmiles(m)
        if name in ob_files:
            text, twin = ob_files[name]
            files.append((base + ".obabel.mol", text, ob_forms(name), family, None, twin, smiles))
            files.append((base + ".mol2.mol", aromatic_typed(uncrossed(drawn[name]),
                                                             mol2[name]),
                          ob_forms(name), family, None, uncrossed(drawn[name]), smiles))
        if name in drawn:
            text, twin = macrocycle_typed(drawn[name])
            files.append((base + ".macrocycle.mol", text, ob_forms(name), family, None, twin,
                          smiles))
    keys = {n: k or "refused" for n, k in
            shared_keys([(f[0], f[5]) for f in files if f[4] is None]).items()}
    # A ring's bond typed 4 out of it: RDKit reads a lactim where Open Babel reads the lactam,
    # one standard InChI, so the readers' keys are compared.
    agreed = {n: k or "refused" for n, k in
              shared_keys([(f[0], f[1]) for f in files if f[4] == "agreed"]).items()}
    # Every set of forms, written once.
    form_files = {}
    for key, mol in form_mols.items():
        blocks = kekule_forms(mol)
        names = []
        for k, block in enumerate(blocks):
            names.append("forms/%s.%d.mol" % (key, k + 1))
            with open(os.path.join(folder, names[-1]), "w") as f:
                f.write(block)
        form_files[key] = names
    rows = []
    for file, text, forms, family, expected, _, smiles in files:
        key = agreed[file] if expected == "agreed" else keys[file]
        with open(os.path.join(folder, file), "w") as f:
            f.write(text)
        rows.append((file, key, smiles, family, " ".join(form_files.get(forms, []))))
    for file, text, key, smiles, kekule in chain_files():
        with open(os.path.join(folder, file), "w") as f:
            f.write(text)
        base = file.rsplit(".", 2)[0]
        if base + ".chain" not in form_files:
            blocks = kekule_forms(Chem.MolFromMolBlock(kekule))
            form_files[base + ".chain"] = []
            for k, block in enumerate(blocks):
                form_files[base + ".chain"].append("forms/%s.chain.%d.mol" % (base, k + 1))
                with open(os.path.join(folder, form_files[base + ".chain"][-1]), "w") as f:
                    f.write(block)
        rows.append((file, key, smiles, "chains", " ".join(form_files[base + ".chain"])))
    with open(os.path.join(folder, "expected.tsv"), "w") as f:
        for r in rows:
            f.write("\t".join(r) + "\n")
    kinds, families, forms = {}, {}, 0
    for file, _, _, family, form_list in rows:
        kind = file.rsplit(".", 2)[-2] if file.count(".") >= 2 else "other"
        kinds[kind] = kinds.get(kind, 0) + 1
        families[family] = families.get(family, 0) + 1
    forms = sum(len(v) for v in form_files.values())
    refused = sum(1 for r in rows if r[1] == "refused")
    print("kekule_differential: %d files, %d Kekule forms of them written; %d to be refused "
          "as no three readers key them alike" % (len(rows), forms, refused))
    print("  by kind: " + ", ".join("%s %d" % kv for kv in sorted(kinds.items())))
    print("  by family: " + ", ".join("%s %d" % kv for kv in sorted(families.items())))
    short = ["%s %d, below its floor of %d" % (kind, kinds.get(kind, 0), floor)
             for kind, floor in FLOOR.items() if kinds.get(kind, 0) < floor]
    short += ["family %s %d, below its floor of %d" % (f, families.get(f, 0), floor)
              for f, floor in FAMILY_FLOOR.items() if families.get(f, 0) < floor]
    if forms < FORMS_FLOOR:
        short.append("%d Kekule forms, below their floor of %d" % (forms, FORMS_FLOOR))
    if short:
        print("kekule_differential: a kind or family is short: " + "; ".join(short))
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except oracles.Missing as e:
        print("kekule_differential:", e)
        sys.exit(1)
