/* Resource identifiers: vectors. */
#ifndef TBX_VECTORS_IDS_H
#define TBX_VECTORS_IDS_H
#endif
