/* Resource identifiers: chemical calculations. */
#ifndef TBX_CHEMCALC_IDS_H
#define TBX_CHEMCALC_IDS_H

/* Data resources of type RT_TBX_DATA (resources/molecule_ids.h). */
#define IDR_ISOTOPE_TABLE 115

/* Messages: 64700.. */
#define IDS_ISOTOPES_NO_ELEMENTS 64700

#endif
