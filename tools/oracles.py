"""Four independent readers of molecules, asked alike, and the answer most of them give.

The readers: Debian's RDKit (python3-rdkit), Open Babel (its obabel program), and, run by
node from tools/oracle (scripts/setup installs them from the lock file there), the current
RDKit release and Indigo. Each answers a molecule (a MOL file's text, or a SMILES) with its
standard InChIKey and Hill formula, or refuses it. A differential table counts a row only
where at least three readers agree (`majority`), so that no one reader's habit, nor an old
release's, becomes ours; rows without such a majority are for the search to refuse.
"""
import atexit
import json
import os
import re
import shutil
import subprocess
import tempfile

import obabel_batch

HERE = os.path.dirname(os.path.abspath(__file__))
ORACLE = os.path.join(HERE, "oracle", "oracle.js")
READERS = ("rdkit_debian", "openbabel", "rdkit_current", "indigo")
# The readers node runs: their key in tools/oracle/oracle.js's answers, and their name here.
NODE_READERS = (("rdkit", "rdkit_current"), ("indigo", "indigo"))


class Missing(Exception):
    """A reader is not installed: the message says which and how to install it."""


# The node process of this program, started at its first question and kept to its end: node's
# readers cost seconds to start (Indigo's first answer most), and a table asks them many times.
_node = None


def _stop_node():
    global _node
    if _node is not None:
        _node.stdin.close()
        _node.wait()
        _node = None


# A program whose first set of questions is smaller than this has V8 compile the readers with
# its baseline compiler alone: Indigo's first answer then costs about 1 s, not 6 (the kekule
# table's script 15.5 s of processor time against 21.4). A larger set pays the optimising
# compiler back (the hydrogen table's 116,522 Indigo rows: 132 s with it, 146 s without).
BASELINE_ONLY_BELOW = 100000


def _compiler_flags(questions):
    """node's flags for a program whose first set holds so many questions."""
    # An older node that knows no such flag compiles as it always does.
    if questions < BASELINE_ONLY_BELOW and subprocess.run(
            ["node", "--liftoff-only", "-e", ""], capture_output=True).returncode == 0:
        return ["--liftoff-only"]
    return []


def _node_batch(given, answers, questions):
    """Has node answer every line of the file given (so many questions) into the file
    answers."""
    global _node
    if _node is None:
        _node = subprocess.Popen(["node"] + _compiler_flags(questions) + [ORACLE],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        atexit.register(_stop_node)
    _node.stdin.write(json.dumps({"batch": given, "answers": answers}) + "\n")
    _node.stdin.flush()
    said = _node.stdout.readline()
    if not said:
        code = _node.wait()
        _node = None
        raise subprocess.CalledProcessError(code, ["node", ORACLE])
    return json.loads(said)


def current(items):
    """The current RDKit release's and Indigo's answers to each item, by its id: items are
    dicts {"id": unique text, "mol": MOL text} or {"id", "smiles"}; the answer of each reader is
    {"error": why} or {"inchikey", "smiles", "formula", "charge", "h": hydrogens per atom}.
    An item may name its "readers" (["rdkit"] or ["indigo"]: the others do not answer it), ask
    for "counts" only (True: no "inchikey", no "smiles", a fraction of the time) or for "keys"
    only (True: the "inchikey" alone); one with "canonical": True also gets "indigo_canonical",
    Indigo's canonical SMILES, and one with "indigo_writes" (["2000"], ["3000"]) Indigo's
    molfiles of it, by form. One node process, the program's, reads them all."""
    if not shutil.which("node"):
        raise Missing("oracles: node is missing (scripts/setup oracles installs it)")
    if not os.path.isdir(os.path.join(HERE, "oracle", "node_modules", "@rdkit", "rdkit")):
        raise Missing("oracles: tools/oracle/node_modules is missing (scripts/setup oracles)")
    ids = [item["id"] for item in items]
    if len(set(ids)) != len(ids):
        raise ValueError("oracles: ids repeat")
    with tempfile.TemporaryDirectory() as folder:
        given, out = os.path.join(folder, "given.jsonl"), os.path.join(folder, "answers.jsonl")
        with open(given, "w") as f:
            f.write("".join(json.dumps(item) + "\n" for item in items))
        _node_batch(given, out, len(items))
        with open(out) as f:
            lines = f.read().splitlines()
        answers = {}
        for line in lines:
            answer = json.loads(line)
            answers[answer["id"]] = {name: answer[key] for key, name in NODE_READERS
                                     if key in answer}
            for extra in ("indigo_canonical", "indigo_writes"):
                if extra in answer:
                    answers[answer["id"]][extra] = answer[extra]
    missing = [i for i in ids if i not in answers]
    if missing:
        raise RuntimeError("oracles: no answer for %d items (first: %s)" % (len(missing),
                                                                          missing[0]))
    return answers


def debian_rdkit(text, smiles=False):
    """Debian's RDKit's answer to a MOL text (or a SMILES), in the form `current` gives but
    for the key: that release has no InChI (`answers` keys its SMILES)."""
    from rdkit import Chem, RDLogger
    from rdkit.Chem import rdMolDescriptors
    RDLogger.DisableLog("rdApp.*")
    mol = Chem.MolFromSmiles(text) if smiles else Chem.MolFromMolBlock(text, removeHs=False)
    if mol is None:
        return {"error": "not read"}
    if any(a.GetAtomicNum() == 0 for a in mol.GetAtoms()):
        return {"error": "atom of no element"}
    h = [a.GetTotalNumHs(includeNeighbors=True) for a in mol.GetAtoms()]
    plain = Chem.Mol(mol)
    for a in plain.GetAtoms():
        a.SetIsotope(0)
    formula = re.sub(r"[+-][0-9]*$", "", rdMolDescriptors.CalcMolFormula(plain))
    return {"smiles": Chem.MolToSmiles(mol), "formula": formula,
            "charge": Chem.GetFormalCharge(mol), "h": h}


def answers(items, keys_only=False):
    """Every reader's answer to each item, by id: {id: {reader: answer}}. Open Babel answers
    only with an InChIKey (or an error where it gives none); Debian's RDKit's molecule is
    keyed through its SMILES, read by the current release. With keys_only the node readers
    give their keys alone (a table that compares keys asks so)."""
    found = current([dict(item, keys=True) for item in items] if keys_only else items)
    keys = obabel_batch.each("mol", "inchikey",
                             [(item["id"], item["mol"]) for item in items if "mol" in item])
    keys.update(obabel_batch.each("smi", "inchikey",
                                  [(item["id"], item["smiles"]) for item in items
                                   if "smiles" in item]))
    for item in items:
        text, is_smiles = (item["smiles"], True) if "smiles" in item else (item["mol"], False)
        found[item["id"]]["rdkit_debian"] = debian_rdkit(text, is_smiles)
        key = keys.get(item["id"], "")
        found[item["id"]]["openbabel"] = {"inchikey": key} if key else {"error": "no key"}
    read = {i: a["rdkit_debian"]["smiles"] for i, a in found.items()
            if "error" not in a["rdkit_debian"]}
    keyed = current([{"id": i, "smiles": s, "readers": ["rdkit"], "keys": True}
                     for i, s in read.items()])
    for i in read:
        key = keyed[i]["rdkit_current"].get("inchikey", "")
        found[i]["rdkit_debian"]["inchikey"] = key
    return found


REFUSED = "(refused)"


def majority(by_reader, field="inchikey", at_least=3):
    """The value of field that at least at_least readers give (REFUSED where they refuse the
    molecule), or None where no value has such a majority. A reader that does not give the
    field (Open Babel gives no formula) is not counted."""
    tally = {}
    for answer in by_reader.values():
        value = REFUSED if "error" in answer else answer.get(field)
        if value is not None:
            tally[value] = tally.get(value, 0) + 1
    best = [v for v, n in tally.items() if n >= at_least]
    return best[0] if len(best) == 1 else None


def _self_test():
    """Each reader gives the published key of a few molecules, and a refusal is a refusal."""
    known = {"benzene": ("c1ccccc1", "UHOVQNZJYSORNB-UHFFFAOYSA-N", "C6H6"),
             "ethanol": ("CCO", "LFQSCWFLJHTTHZ-UHFFFAOYSA-N", "C2H6O"),
             "trimethylsilylium": ("C[Si+](C)C", "VOYMPSZBODLRKS-UHFFFAOYSA-N", "C3H9Si")}
    items = [{"id": name, "smiles": smiles} for name, (smiles, _, _) in known.items()]
    items.append({"id": "pseudo", "smiles": "*C"})
    found = answers(items)
    bad = []
    for name, (_, key, formula) in known.items():
        for reader in READERS:
            got = found[name][reader]
            if got.get("inchikey") != key or got.get("formula", formula) != formula:
                bad.append("%s by %s: %s" % (name, reader, got))
    if majority(found["pseudo"]) != REFUSED:
        bad.append("an atom of no element is not refused: %s" % found["pseudo"])
    for line in bad:
        print("oracles:", line)
    print("oracles: %d readers, %d molecules, %s" % (len(READERS), len(items),
                                                     "wrong" if bad else "right"))
    return 1 if bad else 0


if __name__ == "__main__":
    import sys
    try:
        sys.exit(_self_test())
    except Missing as e:
        print(e)
        sys.exit(1)
