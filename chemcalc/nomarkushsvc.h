// The Markush enumeration's services from the chemical calculations: unique-molecule lists
// keyed by InChI, atom symmetry classes, formula mass sub-names and the query atoms of query
// molecules.
#pragma once

void InitNoMarkushServices();
void DoneNoMarkushServices();
