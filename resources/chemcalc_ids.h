/* Resource identifiers: chemical calculations. */
#ifndef TBX_CHEMCALC_IDS_H
#define TBX_CHEMCALC_IDS_H

/* Data resources of type RT_TBX_DATA (resources/molecule_ids.h). */
#define IDR_ISOTOPE_TABLE 115

/* Messages: 64700.. */
#define IDS_ISOTOPES_NO_ELEMENTS 64700
#define IDS_INCHI_TOO_MANY_ATOMS 64701
#define IDS_INCHI_NOT_SUPPORTED 64702
#define IDS_INCHI_NON_WEDGE_STEREO 64703
#define IDS_INCHI_CHIRAL_NEIGHBOURS 64704
#define IDS_INCHI_LIBRARY_EXCEPTION 64705
#define IDS_INCHI_CANNOT_OPEN_MOLFILE 64706

/* Naming preferences. */
#define IDS_NAMEPREF_IMPORTED_WITHOUT_NAME 64928

#endif
