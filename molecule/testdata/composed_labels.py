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

Each row also says how its text is written: "from" its atom (the first text of a unit, as a
chemist writes it drawn to the right), "towards" it (as one writes it drawn to the left), or
"both" where the two texts are one. The rows written as they are drawn (from or both, right;
towards or both, left) give the figures per side.

A unit whose text means several structures (a heteroaryl formula that names no ring position)
or none (an element symbol after O that names no group), or a text its units spell as several
groups from its own end, has the group "-": only a refusal is right for it.

  composed_labels.py --units --run build/native/bin/tbx_molecule_tests --by-class
      (each unit alone, the figures by the class of units added for the labels chemists write)

  composed_labels.py --seed 96 --count 750 --and-units --inc composed_labels.inc
      (the committed table: each unit alone, then the composed labels)
  composed_labels.py --seed 7 --count 10000 --run build/native/bin/tbx_molecule_tests
  composed_labels.py --units-inc composed_units.inc
      (the units the label fuzz target composes its labels from)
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

# Units of the classes chemists write that a reader easily takes for another group, by class.
# A SMILES given as a tuple lists every structure the text may mean: where it holds several
# (a heteroaryl formula names no ring position) or none (an element symbol after O or S that
# names no group), only a refusal is right for every label holding the unit.
NEW_ENDS = {
    # Sulfonates, sulfamates and sulfates written towards their atom: the O beyond the two an
    # S keeps double-bonded is the attachment (CF3SO3 is the triflate CF3SO2O-).
    "turned-round sulfonates and sulfates": [
        ("OSO2CF3", "CF3SO3", "OS(=O)(=O)C(F)(F)F"), ("OTf", "TfO", "OS(=O)(=O)C(F)(F)F"),
        ("OSO2CH3", "CH3SO3", "OS(C)(=O)=O"), ("OMs", "MsO", "OS(C)(=O)=O"),
        ("OSO2Me", "MeSO3", "OS(C)(=O)=O"), ("OSO2Et", "EtSO3", "OS(=O)(=O)CC"),
        ("OSO2Tol", "TolSO3", "OS(=O)(=O)c1ccc(C)cc1"), ("OTs", "TsO", "OS(=O)(=O)c1ccc(C)cc1"),
        ("OSO2Ph", "PhSO3", "OS(=O)(=O)c1ccccc1"), ("OSO2NH2", "H2NSO3", "OS(N)(=O)=O"),
        ("OSO2NHMe", "MeNHSO3", "OS(=O)(=O)NC"), ("OSO2NMe2", "Me2NSO3", "OS(=O)(=O)N(C)C"),
        ("OSO3H", "HOSO3", "OS(=O)(=O)O"), ("OSO2OMe", "MeOSO3", "OS(=O)(=O)OC"),
        ("OSO2OEt", "EtOSO3", "OS(=O)(=O)OCC"), ("OSO2Cl", "ClSO3", "OS(=O)(=O)Cl"),
        ("OSO2F", "FSO3", "OS(=O)(=O)F"), ("OSO2CCl3", "Cl3CSO3", "OS(=O)(=O)C(Cl)(Cl)Cl"),
        ("OSO2C4F9", "C4F9SO3", "OS(=O)(=O)C(F)(F)C(F)(F)C(F)(F)C(F)(F)F"),
        ("OSO3-", "-O3SO", "OS(=O)(=O)[O-]"),
        ("OP(O)(OMe)2", "(MeO)2PO2", "OP(=O)(OC)OC"),
        ("OP(O)(OEt)2", "(EtO)2PO2", "OP(=O)(OCC)OCC"),
    ],
    # Ring formulas that name no ring position: 2- or 3-thienyl, -furyl, 2-, 3- or 4-pyridyl.
    "heteroaryl formulas": [
        ("C4H3S", "C4H3S", ("c1cccs1", "c1ccsc1")), ("C4H3O", "C4H3O", ("c1ccco1", "c1ccoc1")),
        ("C5H4N", "C5H4N", ("c1ccccn1", "c1cccnc1", "c1ccncc1")),
        ("C4H4N", "C4H4N", ("n1cccc1", "c1ccc[nH]1", "c1cc[nH]c1")),
        ("C10H7", "C10H7", ("c1cccc2ccccc12", "c1ccc2ccccc2c1")),
        ("C4H3N2", "C4H3N2", ("c1ncccn1", "c1ccncn1", "c1cncnc1", "c1cnccn1")),
    ],
    # O or S before a symbol that is also an element of the f-block or a metal: the ester or
    # ether of the group the symbol names (Np p-nitrophenyl, Am amyl, Pr propyl, Ac acetyl),
    # or, where it names none, a refusal, never a compound of the element.
    "O/S before f-block and metal symbols": [
        ("ONp", "NpO", "Oc1ccc(cc1)[N+](=O)[O-]"), ("SNp", "NpS", "Sc1ccc(cc1)[N+](=O)[O-]"),
        ("CO2Np", "NpO2C", "C(=O)Oc1ccc(cc1)[N+](=O)[O-]"),
        ("OTb", "TbO", ()), ("OPu", "PuO", ()), ("SPu", "PuS", ()), ("OCm", "CmO", ()),
        ("OAm", "AmO", "OCCCCC"), ("SAm", "AmS", "SCCCCC"), ("OPr", "PrO", "OCCC"),
        ("SPr", "PrS", "SCCC"), ("SAc", "AcS", "SC(C)=O"), ("CO2Pr", "PrO2C", "C(=O)OCCC"),
    ],
    # (Their texts written towards the atom, drawn to its right, spell the element at the
    # attachment: PLAIN_ELEMENT_READINGS.)
    "deuterated": [
        ("CD3", "D3C", "C([2H])([2H])[2H]"), ("OCD3", "CD3O", "OC([2H])([2H])[2H]"),
        ("OCD3", "D3CO", "OC([2H])([2H])[2H]"), ("SCD3", "D3CS", "SC([2H])([2H])[2H]"),
        ("CD2CD3", "CD3CD2", "C([2H])([2H])C([2H])([2H])[2H]"),
        ("C2D5", "C2D5", "C([2H])([2H])C([2H])([2H])[2H]"), ("CT3", "T3C", "C([3H])([3H])[3H]"),
        ("CH2D", "DH2C", "C[2H]"), ("CHD2", "D2HC", "C([2H])[2H]"),
        ("NHCD3", "D3CNH", "NC([2H])([2H])[2H]"),
        ("N(CD3)2", "(D3C)2N", "N(C([2H])([2H])[2H])C([2H])([2H])[2H]"),
        ("COCD3", "D3CCO", "C(=O)C([2H])([2H])[2H]"), ("OD", "DO", "O[2H]"),
        ("ND2", "D2N", "N([2H])[2H]"), ("C6D5", "C6D5", "c1c([2H])c([2H])c([2H])c([2H])c1[2H]"),
    ],
    # A sign at the end of the label the charged atom's text stands at.
    "onium": [
        ("NMe3+", "+Me3N", "[N+](C)(C)C"), ("NEt3+", "+Et3N", "[N+](CC)(CC)CC"),
        ("N(CH3)3+", "+(CH3)3N", "[N+](C)(C)C"),
        ("PPh3+", "+Ph3P", "[P+](c1ccccc1)(c1ccccc1)c1ccccc1"),
        ("PBu3+", "+Bu3P", "[P+](CCCC)(CCCC)CCCC"), ("SMe2+", "+Me2S", "[S+](C)C"),
    ],
    "amidines and guanidines": [
        ("C(=NH)NH2", "H2NC(=NH)", "C(=N)N"), ("C(NH2)=NH", "HN=C(NH2)", "C(N)=N"),
        ("NHC(=NH)NH2", "H2NC(=NH)NH", "NC(=N)N"), ("C(=NH)NHMe", "MeNHC(=NH)", "C(=N)NC"),
        ("C(=NOH)NH2", "H2NC(=NOH)", "C(N)=NO"), ("C(=NH)OMe", "MeOC(=NH)", "C(=N)OC"),
        ("N=C(NH2)2", "(H2N)2C=N", "N=C(N)N"), ("NHC(=NH)CH3", "CH3C(=NH)NH", "NC(C)=N"),
        ("C(=S)NH2", "H2NC(=S)", "C(N)=S"), ("C(=O)OMe", "MeOC(=O)", "C(=O)OC"),
        ("CH=NOMe", "MeON=CH", "C=NOC"), ("CH=NOH", "HON=CH", "C=NO"),
        ("CH=NMe", "MeN=CH", "C=NC"), ("CH=NPh", "PhN=CH", "C=Nc1ccccc1"),
    ],
    "perfluoro counts": [
        ("C2F5", "F5C2", "C(F)(F)C(F)(F)F"), ("CF2CF3", "CF3CF2", "C(F)(F)C(F)(F)F"),
        ("C3F7", "F7C3", "C(F)(F)C(F)(F)C(F)(F)F"),
        ("C4F9", "F9C4", "C(F)(F)C(F)(F)C(F)(F)C(F)(F)F"),
        ("(CF2)2CF3", "CF3(CF2)2", "C(F)(F)C(F)(F)C(F)(F)F"),
        ("(CF2)5CF3", "CF3(CF2)5", "C(F)(F)C(F)(F)C(F)(F)C(F)(F)C(F)(F)C(F)(F)F"),
        ("C6F13", "F13C6", "C(F)(F)C(F)(F)C(F)(F)C(F)(F)C(F)(F)C(F)(F)F"),
        ("C2Cl5", "Cl5C2", "C(Cl)(Cl)C(Cl)(Cl)Cl"), ("C6F5", "C6F5", "c1c(F)c(F)c(F)c(F)c1F"),
        ("CH2CF3", "CF3CH2", "CC(F)(F)F"), ("OCH2CF3", "CF3CH2O", "OCC(F)(F)F"),
        ("CF2CF2H", "HCF2CF2", "C(F)(F)C(F)F"), ("OCHF2", "F2HCO", "OC(F)F"),
    ],
    "trifluoroacetyl and mesityl": [
        ("Tfa", "Tfa", "C(=O)C(F)(F)F"), ("NHTfa", "TfaNH", "NC(=O)C(F)(F)F"),
        ("OTfa", "TfaO", "OC(=O)C(F)(F)F"), ("Mes", "Mes", "c1c(C)cc(C)cc1C"),
        ("OMes", "MesO", "Oc1c(C)cc(C)cc1C"), ("SMes", "MesS", "Sc1c(C)cc(C)cc1C"),
        ("NHMes", "MesNH", "Nc1c(C)cc(C)cc1C"),
    ],
    # Texts every chemist reads one way, written towards their atom (acyloxy, formyloxy,
    # alkoxycarbonylalkyl, amido, hydroxyalkyl) or from it.
    "written towards their atom": [
        ("OC(O)CH3", "CH3CO2", "OC(C)=O"), ("OC(O)CF3", "CF3CO2", "OC(=O)C(F)(F)F"),
        ("OC(O)Ph", "PhCO2", "OC(=O)c1ccccc1"), ("OCHO", "HCOO", "OC=O"),
        ("OC(O)H", "HCO2", "OC=O"), ("CH2CO2Me", "CH3OCOCH2", "CC(=O)OC"),
        ("CH2CO2Et", "EtOCOCH2", "CC(=O)OCC"), ("NHCHO", "HCONH", "NC=O"),
        ("COCH2OH", "HOCH2CO", "C(=O)CO"), ("CH(OH)CH3", "CH3CHOH", "C(C)O"),
        ("CHOHCH3", "CH3CH(OH)", "C(C)O"), ("CH2CHCH2", "CH2=CHCH2", "CC=C"),
        ("PO3Me2", "(MeO)2P(O)", "P(=O)(OC)OC"), ("P(=S)(OMe)2", "(MeO)2P(=S)", "P(=S)(OC)OC"),
        ("S(O)(O)CH3", "CH3S(O)(O)", "S(C)(=O)=O"), ("CMe2OH", "HOCMe2", "C(C)(C)O"),
    ],
    # Formulas of saturated heterocycles (and of amides and oximes): each names several
    # structures, so only a refusal is right; read as a chain their N and O would be a nitroso.
    "saturated ring formulas": [
        ("C4H8NO", "C4H8NO", ("N1CCOCC1", "C1CNCCO1", "C1COCCN1")),
        ("C4H8NS", "C4H8NS", ("N1CCSCC1", "C1CNCCS1", "C1CSCCN1")),
        ("C4H8NSe", "C4H8NSe", ("N1CC[Se]CC1", "C1CNCC[Se]1")),
        ("C5H10N", "C5H10N", ("N1CCCCC1", "C1CCCCN1", "C1CCNCC1")),
        ("C4H8N", "C4H8N", ("N1CCCC1", "C1CCCN1", "C1CCNC1")),
        ("C4H9N2", "C4H9N2", ("N1CCNCC1", "C1CNCCN1")),
        ("C5H10NO", "C5H10NO", ("N1CCCOCC1", "C1CNCCCO1", "C1COCCNC1")),
        ("CH2NO", "CH2NO", ("C(N)=O", "NC=O", "C=NO")),
        ("C2H4NO", "C2H4NO", ("NC(C)=O", "C(=O)NC", "CC(N)=O")),
    ],
    "other groups": [
        ("CH2CH2OH", "HOCH2CH2", "CCO"), ("CH2NH2", "H2NCH2", "CN"), ("NHNH2", "H2NNH", "NN"),
        ("CO2tBu", "tBuO2C", "C(=O)OC(C)(C)C"), ("CO2Bn", "BnO2C", "C(=O)OCc1ccccc1"),
        ("SO2Me", "MeSO2", "S(C)(=O)=O"), ("SO2Et", "EtSO2", "S(=O)(=O)CC"),
        ("SO2CF3", "CF3SO2", "S(=O)(=O)C(F)(F)F"),
    ],
}

# Texts written towards their atom that, drawn to its right and so read from their first
# character, spell an element's oxide or sulfide as drawn: the group read from the drawn side's
# end. Drawn elsewhere only the unit's group or a refusal is right.
PLAIN_ELEMENT_READINGS = {
    "NpO": "*[Np]=O", "NpS": "*[Np]=S", "TbO": "*[Tb]=O", "PuO": "*[Pu]=O", "PuS": "*[Pu]=S",
    "CmO": "*[Cm]=O",
}

NEW_LINKS = {
    "turned-round sulfonates and sulfates": [("OSO2", "SO3", "OS(=O)(=O){}")],
    "deuterated": [
        ("CD2", "CD2", "C([2H])([2H]){}"), ("CD2CD2", "CD2CD2", "C([2H])([2H])C([2H])([2H]){}"),
    ],
    "amidines and guanidines": [
        ("C(=NH)", "C(=NH)", "C(=N){}"), ("C(=NH)NH", "NHC(=NH)", "C(=N)N{}"),
        ("NHC(=NH)NH", "NHC(=NH)NH", "NC(=N)N{}"), ("CH=N", "N=CH", "C=N{}"),
        ("N=CH", "CH=N", "N=C{}"), ("C(=O)", "C(=O)", "C(=O){}"), ("C(=S)", "C(=S)", "C(=S){}"),
        ("CH=NO", "ON=CH", "C=NO{}"),
    ],
    "perfluoro counts": [
        ("CF2CF2", "CF2CF2", "C(F)(F)C(F)(F){}"), ("(CF2)2", "(CF2)2", "C(F)(F)C(F)(F){}"),
        ("(CH2)2", "(CH2)2", "CC{}"), ("(CH2)3", "(CH2)3", "CCC{}"),
    ],
}

# Every unit with the class it was added for; the first units have none.
CLASS_OF = {}
for kind, table, new in (("end", ENDS, NEW_ENDS), ("link", LINKS, NEW_LINKS)):
    for cls, units in new.items():
        for u in units:
            CLASS_OF[(kind,) + u[:2]] = cls
        table.extend(units)
FIRST_UNITS = "the first units"
CLASSES = list(NEW_ENDS) + [c for c in NEW_LINKS if c not in NEW_ENDS]

# The group of a label only a refusal answers rightly: its text means several groups or none.
REFUSED = "-"

SIDES = ("right", "left")  # drawn to the right of its atom (read as written only), or not


def atom_text(a):
    s = "R" if a.GetAtomicNum() == 0 else a.GetSymbol().upper()
    if a.GetAtomicNum() == 1 and a.GetIsotope() in (2, 3):
        s = "D" if a.GetIsotope() == 2 else "T"
    elif a.GetAtomicNum() > 1 and a.GetIsotope():
        s = str(a.GetIsotope()) + s
    if a.GetFormalCharge() > 0:
        s += "(+)"
    elif a.GetFormalCharge() < 0:
        s += "(-)"
    h = a.GetTotalNumHs()
    if h:
        s += "H" + (str(h) if h > 1 else "")
    return s


def group_of(smiles, kekule_as_written=False):
    """The group of a SMILES as the label tests write it: its bonds, and each atom bonded to
    none alone (the ion of a salt). kekule_as_written: the double bonds as the SMILES writes
    them (a ring in one Kekule form), not as RDKit places them."""
    if kekule_as_written:
        m = Chem.MolFromSmiles(smiles, sanitize=False)
        if m is None:
            return None
        Chem.SanitizeMol(m, Chem.SanitizeFlags.SANITIZE_ALL ^ Chem.SanitizeFlags.SANITIZE_SETAROMATICITY)
    else:
        m = Chem.MolFromSmiles(smiles)
        if m is None:
            return None
        Chem.Kekulize(m, clearAromaticFlags=True)
    bonds = [atom_text(a) for a in m.GetAtoms() if a.GetDegree() == 0]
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
        # An S written with three O after it keeps two: the third is the attachment, and the
        # O before it is no S's ("MeOSO3" is MeOSO2O-).
        if a and b and a[-1] == "O" and b[0] in "SP" and not b.startswith("Sn") \
                and not b.startswith("Si") and not b.startswith("Ph") and not b.startswith("SO3"):
            return True
    return False


def structures(unit):
    """The SMILES a unit's text may mean: one for most, several or none for some."""
    return unit[2] if isinstance(unit[2], tuple) else (unit[2],)


def smiles_of(links, end):
    """The SMILES of linkers (the attachment's first) and an end group, "*" the attachment:
    one for each structure the end group's text may mean."""
    out = []
    for smiles in structures(end):
        for k, l in enumerate(reversed(links)):
            # A ring of a linker closes with a number of its own: the rest sits inside it.
            smiles = l[2].replace("c1", f"c%{10 + k}").format(smiles)
        out.append("*" + smiles)
    return out


def groups_of(links, end):
    """The groups the composed units may mean (None among them where RDKit takes none)."""
    return {group_of(s) for s in smiles_of(links, end)}


def class_of(links, end):
    """The class of the units added for the classes a label holds, FIRST_UNITS where it holds
    none of them, "mixed" where it holds several."""
    found = {CLASS_OF[("link",) + l[:2]] for l in links if ("link",) + l[:2] in CLASS_OF}
    if ("end",) + end[:2] in CLASS_OF:
        found.add(CLASS_OF[("end",) + end[:2]])
    return FIRST_UNITS if not found else found.pop() if len(found) == 1 else "mixed"


def sign_inside(text):
    return any(c in "+-" for c in text[1:-1])


def compose(rng):
    links = [rng.choice(LINKS) for _ in range(rng.randint(1, 3))]
    end = rng.choice(ENDS)
    if meets_convention([l[0] for l in links] + [end[0]]) or \
            meets_convention([end[1]] + [l[1] for l in reversed(links)]):
        return None
    right = "".join(l[0] for l in links) + end[0]
    left = end[1] + "".join(l[1] for l in reversed(links))
    return right, left, links, end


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
    groups = set()
    for l, e in found:
        g = groups_of(l, e)
        if len(g) != 1:
            return None  # a unit that means several structures or none: read no one way
        groups |= g
    return {g for g in groups if g is not None}


def unit_rows():
    """Each unit alone: every end group, and every linker with a methyl at its far end."""
    me = next(e for e in ENDS if e[0] == "Me")
    labels = [([], e) for e in ENDS] + [([l], me) for l in LINKS]
    out, seen = [], set()
    for links, end in labels:
        right = "".join(l[0] for l in links) + end[0]
        left = end[1] + "".join(l[1] for l in reversed(links))
        out.extend(label_rows(right, left, links, end, seen))
    return out


def label_rows(right, left, links, end, seen):
    """The four rows of a label, none where it is seen already or RDKit takes no group."""
    groups = groups_of(links, end)
    if None in groups or (right, left) in seen:
        return []
    seen.add((right, left))
    group = groups.pop() if len(groups) == 1 else REFUSED
    cls = class_of(links, end)
    out = []
    # A text written alike both ways is one text, written as drawn on either side.
    for text in (right, left) if right != left else (right,):
        # A text its units spell as two groups from its own end means two molecules (one
        # with more cuts than the search keeps is left to the composed group).
        own = drawn_side_groups(text, "right" if text == right else "left")
        if own is not None and len(own) > 1:
            SEVERAL_FROM_OWN_END[0] += 1
            row_group = REFUSED
        else:
            row_group = group
        written = "both" if right == left else "from" if text == right else "towards"
        for side in SIDES:
            out.append(((text, side, written, row_group,
                         drawn_side_group(text, side, right, left, row_group)), cls))
    return out


def rows(seed, count):
    rng = random.Random(seed)
    out, seen, tries = [], set(), 0
    while len(out) < 4 * count and tries < 50 * count:
        tries += 1
        composed = compose(rng)
        if composed is None:
            continue
        right, left, links, end = composed
        if sign_inside(right) or sign_inside(left):
            continue  # a sign belongs at an end of the whole label
        out.extend(label_rows(right, left, links, end, seen))
    return out


# Texts their units spell as several groups from the end they are written from.
SEVERAL_FROM_OWN_END = [0]


# Rows whose text is read more than one way from the drawn side's end (counted per run).
AMBIGUOUS = [0]


def drawn_side_group(text, side, right, left, group):
    """The group a row may also be read as: where its text is written from the end opposite
    to the one its side reads from, the one group the text spells read from that end. None
    where the text is written from that end, spells no group or the composed one from it, or
    spells several (two readings that differ: only a refusal is right there)."""
    if side == "right" and text in PLAIN_ELEMENT_READINGS:
        plain = group_of(PLAIN_ELEMENT_READINGS[text])
        return None if plain == group else plain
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
    """label, side, how it is written, group and, where there is one, the group read from the
    drawn side's end."""
    return "\t".join(x for x in row if x is not None) + "\n"


def write_units_inc(path):
    # The units for the label fuzz target, which composes labels from them as compose() does.
    with open(path, "w") as f:
        f.write("// Generated by composed_labels.py --units-inc: each unit's kind (end or link), its\n"
                "// text written from its atom and its text written towards it. Do not edit.\n")
        rows = [f"{kind}\t{u[0]}\t{u[1]}\n" for kind, table in (("end", ENDS), ("link", LINKS))
                for u in table]
        for k in range(0, len(rows), 60):
            f.write('R"TBL(\n' + "".join(rows[k:k + 60]) + ')TBL"\n')


def write_inc(path, table):
    # Raw string pieces of at most 60 rows each (compilers limit one literal's length).
    with open(path, "w") as f:
        f.write("// Generated by composed_labels.py: label, side, written from or towards its atom,\n"
                "// group (RDKit; \"-\" where only a refusal is right) and where there is one, the\n"
                "// group read from the drawn side's end. Do not edit.\n")
        for k in range(0, len(table), 60):
            f.write('R"TBL(\n')
            for row in table[k:k + 60]:
                f.write(tsv(row))
            f.write(')TBL"\n')


TEST = "ShippedExpandRules.ComposedLabelsReadAsTheirGroupsOrAreRefused"
FIGURES = re.compile(r"^composed labels: (\d+) rows, (\d+) read as their group \((\d+) of them "
                     r"[^)]*\), (\d+) refused .*, (\d+) another group;(?: [^;]*;)? as drawn: "
                     r"right (\d+) of "
                     r"(\d+) refused, left (\d+) of (\d+) refused(?:; [^\n]*)?$", re.M)


def start(program, table):
    """Starts the test program on the rows of table; finish() waits for it."""
    with tempfile.NamedTemporaryFile("w", suffix=".tsv", delete=False) as f:
        for row in table:
            f.write(tsv(row))
    env = dict(os.environ, TBX_COMPOSED_LABELS=f.name)
    try:
        proc = subprocess.Popen([program, "--gtest_filter=" + TEST], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    except OSError as e:
        os.unlink(f.name)
        sys.exit(f"composed_labels: {program} did not run: {e}")
    return proc, f.name, len(table)


def finish(started):
    """The figures of a run (rows, read, read from the drawn side's end, refused, another
    group) and its output; None for the figures where it did not read every row written."""
    proc, name, count = started
    out, err = proc.communicate()
    os.unlink(name)
    # The framework passes a filter that selects nothing, and the test a table it could not
    # read whole: it must have run and read every row written.
    m = FIGURES.search(out)
    ran = (f"[       OK ] {TEST}" in out or f"[  FAILED  ] {TEST}" in out) and m \
        and int(m.group(1)) == count
    return (tuple(int(x) for x in m.groups()) if ran else None), out, err


def share(n, d):
    return f"{100.0 * n / d:.1f}%" if d else "-"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, default=96)
    ap.add_argument("--count", type=int, default=750, help="labels composed (4 rows each)")
    ap.add_argument("--inc", help="write the table for the test program here")
    ap.add_argument("--run", help="a tbx_molecule_tests program to read the labels with")
    ap.add_argument("--by-class", action="store_true",
                    help="with --run: read the rows of each class of units apart, and count them")
    ap.add_argument("--units", action="store_true",
                    help="each unit alone (with a methyl after a linker), not composed labels")
    ap.add_argument("--and-units", action="store_true",
                    help="each unit alone first, then the composed labels")
    ap.add_argument("--jobs", type=int, default=1, help="with --by-class: programs run at once")
    ap.add_argument("--units-inc", help="write the units for the label fuzz target here")
    a = ap.parse_args()
    if a.units_inc:
        write_units_inc(a.units_inc)
        print(f"{len(ENDS)} end groups and {len(LINKS)} linkers written to {a.units_inc}",
              file=sys.stderr)
        return
    print(f"{len(ENDS)} end groups, {len(LINKS)} linkers: {len(ENDS) + len(LINKS)} units",
          file=sys.stderr)
    for cls in CLASSES:
        n = sum(1 for c in CLASS_OF.values() if c == cls)
        print(f"  {n:3} {cls}", file=sys.stderr)
    made = unit_rows() if a.units else rows(a.seed, a.count)
    if a.and_units and not a.units:
        units = unit_rows()
        texts = {r[0][0] for r in units}
        made = units + [r for r in made if r[0][0] not in texts]
    table = [r for r, _ in made]
    print(f"{sum(1 for r in table if r[4])} rows may also read as the group their text spells "
          f"from the drawn side's end; {AMBIGUOUS[0]} spell several groups from there; "
          f"{sum(1 for r in table if r[3] == REFUSED)} rows only a refusal answers "
          f"({SEVERAL_FROM_OWN_END[0]} texts spell several groups from their own end)",
          file=sys.stderr)
    if a.inc:
        write_inc(a.inc, table)
        print(f"{len(table)} rows written to {a.inc}", file=sys.stderr)
    if not a.run:
        return
    parts = {"all": table}
    if a.by_class:
        parts = {}
        for row, cls in made:
            parts.setdefault(cls, []).append(row)
    figures, failed, pending, running = {}, False, sorted(parts.items()), []
    while pending or running:
        while pending and len(running) < max(1, a.jobs):
            name, part = pending.pop(0)
            running.append((name, start(a.run, part)))
        done, started = running.pop(0)
        f, out, err = finish(started)
        if f is None or f[4]:
            sys.stdout.write(out)
            sys.stderr.write(err)
        if f is None:
            print(f"composed_labels: {a.run} did not run {TEST} on the rows of {done}",
                  file=sys.stderr)
            failed = True
            continue
        figures[done] = f
    total = [sum(f[k] for f in figures.values()) for k in range(9)]
    for name, f in sorted(figures.items()) + ([("total", total)] if a.by_class else []):
        print(f"{name}: {f[0]} rows, {f[1]} read as their group ({f[2]} from the drawn side's "
              f"end), {f[3]} refused ({share(f[3], f[0])}), {f[4]} another group; as drawn: "
              f"right {f[5]} of {f[6]} refused ({share(f[5], f[6])}), left {f[7]} of {f[8]} "
              f"refused ({share(f[7], f[8])})")
    if failed or total[4]:
        sys.exit(1)


if __name__ == "__main__":
    main()
