/* Resource identifiers: chemical calculations. */
#ifndef TBX_CHEMCALC_IDS_H
#define TBX_CHEMCALC_IDS_H

/* Data resources of type RT_TBX_DATA (resources/molecule_ids.h). */
#define IDR_ISOTOPE_TABLE 115

/* Messages: 64700.. */
#define IDS_ISOTOPES_NO_ELEMENTS 64700
#define IDS_BRUTTO_INVALID_ATOM_NAME 64701
#define IDS_BRUTTO_INVALID_ATOM_COUNTER 64702
#define IDS_BRUTTO_INVALID_ISOTOPE_LABEL 64703
#define IDS_BRUTTO_INVALID_CHARGE_LABEL 64704
#define IDS_BRUTTO_CANNOT_PARSE 64705

#endif
