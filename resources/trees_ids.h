/* Resource identifiers: trees. */
#ifndef TBX_TREES_IDS_H
#define TBX_TREES_IDS_H
#endif
