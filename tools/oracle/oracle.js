#!/usr/bin/env node
// The current RDKit release and Indigo as readers of molecules, one JSON line in, one out.
//
// Each input line is an object {"id": ..., "mol": "<MOL or SD record text>"} or
// {"id": ..., "smiles": "..."} (either with "canonical": true for Indigo's canonical SMILES too);
// each output line answers it in the same order:
//   {"id": ..., "rdkit": ANSWER, "indigo": ANSWER[, "indigo_canonical": SMILES or ""]}
// where ANSWER is {"error": "..."} for a refusal, else
//   {"inchikey": standard InChIKey or "", "smiles": canonical SMILES,
//    "formula": Hill formula of the whole input (no isotopes, no charge), "charge": total,
//    "h": hydrogens on each atom of the input, by its index (implicit and drawn)}.
// Optional keys of an input: "readers" (["rdkit"] or ["indigo"]: only those answer, the
// others' keys are left out), "counts" (true: no "inchikey" and no "smiles", which cost the
// most: tables of many rows that compare hydrogens ask so) and "keys" (true: the "inchikey"
// alone; Indigo's hydrogens of a ladder of pyrroles take it minutes).
// An input with "indigo_writes" (["2000"], ["3000"], ["ket"], any of them) also gets Indigo's
// molfile of it in each of those forms (its KET document for "ket"): "indigo_writes": {"3000": TEXT or {"error": "..."}}; with
// "readers": [] it gets nothing else (tools/biopolymers.py has Indigo write templates so).
// A line that is no JSON gets {"id": null, "error": "..."}.
//
// A line {"batch": IN, "answers": OUT} names two files: every line of IN is answered as above
// into OUT (written whole once all are answered), then {"batch": IN, "answered": N} is the
// line's answer here. A program that asks many questions keeps one process and hands it its
// questions so, batch after batch (tools/oracles.py): each reader is started once, when it is
// first asked (Indigo's first answer costs seconds of compiling), and one file read and one
// written spare a wakeup of both sides per molecule.
'use strict';

const fs = require('fs');
const readline = require('readline');
const initRDKit = require('@rdkit/rdkit');
const initIndigo = require('indigo-ketcher/jsNoRender');

const SYMBOLS = [
  'H', 'He', 'Li', 'Be', 'B', 'C', 'N', 'O', 'F', 'Ne', 'Na', 'Mg', 'Al', 'Si', 'P', 'S', 'Cl',
  'Ar', 'K', 'Ca', 'Sc', 'Ti', 'V', 'Cr', 'Mn', 'Fe', 'Co', 'Ni', 'Cu', 'Zn', 'Ga', 'Ge', 'As',
  'Se', 'Br', 'Kr', 'Rb', 'Sr', 'Y', 'Zr', 'Nb', 'Mo', 'Tc', 'Ru', 'Rh', 'Pd', 'Ag', 'Cd', 'In',
  'Sn', 'Sb', 'Te', 'I', 'Xe', 'Cs', 'Ba', 'La', 'Ce', 'Pr', 'Nd', 'Pm', 'Sm', 'Eu', 'Gd', 'Tb',
  'Dy', 'Ho', 'Er', 'Tm', 'Yb', 'Lu', 'Hf', 'Ta', 'W', 'Re', 'Os', 'Ir', 'Pt', 'Au', 'Hg', 'Tl',
  'Pb', 'Bi', 'Po', 'At', 'Rn', 'Fr', 'Ra', 'Ac', 'Th', 'Pa', 'U', 'Np', 'Pu', 'Am', 'Cm', 'Bk',
  'Cf', 'Es', 'Fm', 'Md', 'No', 'Lr', 'Rf', 'Db', 'Sg', 'Bh', 'Hs', 'Mt', 'Ds', 'Rg', 'Cn', 'Nh',
  'Fl', 'Mc', 'Lv', 'Ts', 'Og'];

// Hill order: C, then H, then the rest alphabetically; without carbon, all alphabetically.
function hill(counts) {
  const keys = Object.keys(counts).filter((k) => counts[k] > 0);
  const hasC = keys.includes('C');
  keys.sort((a, b) => {
    if (hasC) {
      for (const first of ['C', 'H']) {
        if (a === first) return -1;
        if (b === first) return 1;
      }
    }
    return a < b ? -1 : a > b ? 1 : 0;
  });
  return keys.map((k) => k + (counts[k] > 1 ? counts[k] : '')).join('');
}

// The capture of RDKit's errors, made once: each answer clears it before it reads.
let rdkitLog = null;

function rdkitAnswer(RDKit, input, countsOnly, keysOnly) {
  const text = input.mol !== undefined ? input.mol : input.smiles;
  if (!rdkitLog) rdkitLog = RDKit.set_log_capture('rdApp.error');
  const log = rdkitLog;
  log.clear_buffer();
  let mol = null;
  try {
    mol = RDKit.get_mol(text, JSON.stringify({ removeHs: false }));
    if (!mol || !mol.is_valid()) {
      const said = log.get_buffer().trim().split('\n').pop() || 'not read';
      return { error: said.replace(/^\[[0-9:]+\] /, '') };
    }
    if (keysOnly) {
      const inchi = mol.get_inchi();
      return { inchikey: inchi ? RDKit.get_inchikey_for_inchi(inchi) : '' };
    }
    const json = JSON.parse(mol.get_json()).molecules[0];
    const defaults = { z: 6, impHs: 0, chg: 0 };
    const atoms = json.atoms.map((a) => Object.assign({}, defaults, a));
    const h = atoms.map((a) => a.impHs);
    for (const b of json.bonds || []) {
      const [i, j] = b.atoms;
      if (atoms[i].z === 1) h[j] += 1;
      if (atoms[j].z === 1) h[i] += 1;
    }
    const counts = {};
    let charge = 0;
    for (const a of atoms) {
      if (a.z === 0) return { error: 'atom of no element' };
      const s = SYMBOLS[a.z - 1];
      counts[s] = (counts[s] || 0) + 1;
      counts.H = (counts.H || 0) + a.impHs;
      charge += a.chg;
    }
    if (countsOnly) return { formula: hill(counts), charge, h };
    const inchi = mol.get_inchi();
    const inchikey = inchi ? RDKit.get_inchikey_for_inchi(inchi) : '';
    return { inchikey, smiles: mol.get_smiles(), formula: hill(counts), charge, h };
  } catch (e) {
    return { error: String(e && e.message ? e.message : e) };
  } finally {
    if (mol) mol.delete();
  }
}

// Atoms (symbol, charge) and bonds (index pairs) of a MOL file Indigo wrote, V2000 or V3000.
function parseMolfile(text) {
  const lines = text.split('\n');
  const atoms = [];
  const bonds = [];
  if (lines[3] && lines[3].includes('V3000')) {
    let block = '';
    for (const line of lines) {
      const f = line.trim().split(/\s+/);
      if (f[0] !== 'M' || f[1] !== 'V30') continue;
      if (f[2] === 'BEGIN' || f[2] === 'END') {
        block = f[2] === 'BEGIN' ? f[3] : '';
      } else if (block === 'ATOM') {
        const chg = f.slice(8).find((x) => x.startsWith('CHG='));
        atoms.push({ label: f[3], charge: chg ? Number(chg.slice(4)) : 0 });
      } else if (block === 'BOND') {
        bonds.push([Number(f[4]) - 1, Number(f[5]) - 1]);
      }
    }
    return { atoms, bonds };
  }
  const na = Number(lines[3].slice(0, 3));
  const nb = Number(lines[3].slice(3, 6));
  const codes = { 1: 3, 2: 2, 3: 1, 5: -1, 6: -2, 7: -3 };
  for (let k = 0; k < na; k++) {
    const l = lines[4 + k];
    atoms.push({ label: l.slice(31, 34).trim(), charge: codes[Number(l.slice(36, 39))] || 0 });
  }
  for (let k = 0; k < nb; k++) {
    const l = lines[4 + na + k];
    bonds.push([Number(l.slice(0, 3)) - 1, Number(l.slice(3, 6)) - 1]);
  }
  let chargeLines = false;
  for (const l of lines.slice(4 + na + nb)) {
    if (!l.startsWith('M  CHG')) continue;
    if (!chargeLines) for (const a of atoms) a.charge = 0;
    chargeLines = true;
    const f = l.slice(6).trim().split(/\s+/).map(Number);
    for (let k = 1; k + 1 < f.length; k += 2) atoms[f[k] - 1].charge = f[k + 1];
  }
  return { atoms, bonds };
}

// The atoms of a MOL text as Indigo reads them: the text's own where its labels begin the
// unfolded atoms (so that no call is spent on it), else Indigo's own writing of it.
function givenAtoms(indigo, input, text, unfolded, options) {
  if (input.mol !== undefined) {
    try {
      const own = parseMolfile(text).atoms;
      if (own.length <= unfolded.length &&
          own.every((a, i) => a.label === unfolded[i].label)) return own.length;
    } catch (e) {
      // Indigo's writing below.
    }
  }
  return parseMolfile(indigo.convert(text, 'molfile',
    options([['molfile-saving-mode', '2000']]))).atoms.length;
}

// Indigo's standard InChIKey of an input; "" where it gives none.
function indigoKey(indigo, text, options) {
  try {
    return JSON.parse(indigo.convert(text, 'inchi-key',
      options([['output-content-type', 'application/json']]))).struct;
  } catch (e) {
    return '';
  }
}

function indigoAnswer(indigo, input, countsOnly, keysOnly) {
  const text = input.mol !== undefined ? input.mol : input.smiles;
  const options = (pairs) => {
    const o = new indigo.MapStringString();
    for (const [k, v] of pairs || []) o.set(k, v);
    return o;
  };
  try {
    if (keysOnly) {
      // A structure Indigo cannot read is no answer.
      indigo.convert(text, 'ket', options());
      return { inchikey: indigoKey(indigo, text, options) };
    }
    // Unfolded, the input's atoms keep their places and their hydrogens follow them.
    const { atoms, bonds } = parseMolfile(indigo.convert_explicit_hydrogens(
      text, 'unfold', 'molfile', options([['molfile-saving-mode', '2000']])));
    const given = givenAtoms(indigo, input, text, atoms, options);
    const counts = {};
    let charge = 0;
    for (const a of atoms) {
      const s = a.label === 'D' || a.label === 'T' ? 'H' : a.label;
      if (!SYMBOLS.includes(s)) return { error: 'atom of no element: ' + a.label };
      counts[s] = (counts[s] || 0) + 1;
      charge += a.charge;
    }
    const h = new Array(given).fill(0);
    for (const [i, j] of bonds) {
      if (atoms[i].label === 'H' && j < given) h[j] += 1;
      if (atoms[j].label === 'H' && i < given) h[i] += 1;
    }
    if (countsOnly) return { formula: hill(counts), charge, h };
    const inchikey = indigoKey(indigo, text, options);
    const smiles = indigo.convert(text, 'smiles', options());
    return { inchikey, smiles, formula: hill(counts), charge, h };
  } catch (e) {
    return { error: String(e && e.message ? e.message : e) };
  }
}

// The readers, each started when first asked.
let rdkitLib = null;
let indigoLib = null;

async function rdkitReader() {
  if (!rdkitLib) {
    rdkitLib = await initRDKit();
    // Warnings of the inputs read (thousands in a table) stay out of the output; an error is
    // still captured for its answer.
    rdkitLib.disable_logging();
  }
  return rdkitLib;
}

async function indigoReader() {
  if (!indigoLib) indigoLib = await initIndigo();
  return indigoLib;
}

// The answer line of one input line.
async function answerLine(line) {
  let input;
  try {
    input = JSON.parse(line);
  } catch (e) {
    return JSON.stringify({ id: null, error: 'no JSON: ' + e.message });
  }
  const readers = Array.isArray(input.readers) ? input.readers : ['rdkit', 'indigo'];
  const countsOnly = input.counts === true;
  const keysOnly = input.keys === true;
  const answer = { id: input.id === undefined ? null : input.id };
  if (readers.includes('rdkit')) {
    answer.rdkit = rdkitAnswer(await rdkitReader(), input, countsOnly, keysOnly);
  }
  if (readers.includes('indigo')) {
    answer.indigo = indigoAnswer(await indigoReader(), input, countsOnly, keysOnly);
  }
  if (Array.isArray(input.indigo_writes)) {
    const indigo = await indigoReader();
    answer.indigo_writes = {};
    for (const mode of input.indigo_writes) {
      try {
        const o = new indigo.MapStringString();
        if (mode !== 'ket') o.set('molfile-saving-mode', String(mode));
        answer.indigo_writes[mode] = indigo.convert(input.mol, mode === 'ket' ? 'ket' : 'molfile', o);
      } catch (e) {
        answer.indigo_writes[mode] = { error: String(e && e.message ? e.message : e) };
      }
    }
  }
  // Indigo's canonical SMILES of the input, where asked: the order in which its writer lists
  // the atoms (tools/group_orders.py draws a molecule in it).
  if (input.canonical) {
    const indigo = await indigoReader();
    try {
      const canonical = new indigo.MapStringString();
      canonical.set('smiles', 'canonical');
      answer.indigo_canonical = indigo.convert(input.mol !== undefined ? input.mol : input.smiles,
        'chemical/x-daylight-smiles', canonical);
    } catch (e) {
      answer.indigo_canonical = '';
    }
  }
  return JSON.stringify(answer);
}

async function main() {
  const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
  for await (const line of lines) {
    if (!line.trim()) continue;
    let batch = null;
    try {
      const given = JSON.parse(line);
      if (given && typeof given.batch === 'string') batch = given;
    } catch (e) {
      // answerLine says so.
    }
    if (!batch) {
      process.stdout.write((await answerLine(line)) + '\n');
      continue;
    }
    const answers = [];
    for (const each of fs.readFileSync(batch.batch, 'utf8').split('\n')) {
      if (each.trim()) answers.push(await answerLine(each));
    }
    fs.writeFileSync(batch.answers, answers.length ? answers.join('\n') + '\n' : '');
    process.stdout.write(JSON.stringify({ batch: batch.batch, answered: answers.length }) + '\n');
  }
}

main().catch((e) => {
  process.stderr.write('oracle: ' + (e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
