/* Resource identifiers: molecule. */
#ifndef TBX_MOLECULE_IDS_H
#define TBX_MOLECULE_IDS_H

/* Data resources of type RT_TBX_DATA. */
#define RT_TBX_DATA 12004
#define IDR_ELEMENT_TABLE 106
#define IDR_EXPAND_RULES 107

/* Messages: 64100.. */
#define IDS_BIOSEQ_CANNOT_READ 64100

#endif
