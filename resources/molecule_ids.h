/* Resource identifiers: molecule. */
#ifndef TBX_MOLECULE_IDS_H
#define TBX_MOLECULE_IDS_H
#endif
