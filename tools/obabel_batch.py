"""Open Babel (its obabel program) run once over many molecules, each answer by its molecule.

A start of obabel costs more than reading one small molecule, so the differential scripts hand
it all their molecules at once. Each input carries a title of its own; obabel reads past a
record it refuses (-e), and every answer is taken by its title, in input order. A title that
does not come back, or comes back out of order, is run again alone, as it would be on its own:
a refused or swallowed record never shifts its neighbours' answers.
"""
import subprocess
import tempfile


def obabel(args, text=None):
    """obabel's standard output for the given arguments and standard input (none: empty), its
    messages dropped. Both pass through files: obabel writes a line at a time, and a pipe read
    as it writes costs a wakeup of each side per line."""
    with tempfile.TemporaryFile("w+") as given, tempfile.TemporaryFile("w+") as out:
        given.write(text or "")
        given.seek(0)
        subprocess.run(["obabel"] + args, stdin=given, stdout=out, stderr=subprocess.DEVNULL,
                       check=False)
        out.seek(0)
        return out.read()


def _record(form, title, text):
    """One input record of the form: a SMILES line "SMILES TITLE", or an SD record (the MOL
    file with its first line, its title, the given one)."""
    if form == "smi":
        return "%s %s\n" % (text, title)
    record = title + "\n" + text.split("\n", 1)[1]
    return record[: record.index("M  END") + len("M  END")] + "\n$$$$\n"


def _answers(out, output):
    """(title, answer) of each molecule of obabel's output, in order: an InChIKey (with -xt its
    title follows it), or a MOL file without its $$$$ line."""
    if output == "inchikey":
        pairs = []
        for line in out.splitlines():
            f = line.split()
            if len(f) == 2:
                pairs.append((f[1], f[0]))
        return pairs
    return [(r.split("\n", 1)[0], r) for r in out.split("$$$$\n") if r.strip()]


def each(form, output, named):
    """obabel's answer for each (title, input) of named, reading form ("smi": a SMILES; "mol":
    a MOL file, cut at M  END, the inputs joined as SD records) and writing output ("inchikey"
    or "mol"): by title, "" where it gives none. Titles are unique and hold no blank."""
    if len({t for t, _ in named}) != len(named):
        raise ValueError("obabel_batch: titles repeat")
    args = ["-i" + form, "-o" + output] + (["-xt"] if output == "inchikey" else [])
    got = _answers(obabel(args + ["-e"], "".join(_record(form, t, x) for t, x in named)), output)
    answers, k = {}, 0
    for title, _ in named:
        if k < len(got) and got[k][0] == title:
            answers[title] = got[k][1]
            k += 1
    for title, text in named:
        if title not in answers:
            alone = _answers(obabel(args, _record(form, title, text)), output)
            answers[title] = alone[0][1] if len(alone) == 1 and alone[0][0] == title else ""
    return answers
