/* Resource identifiers: coll. */
#ifndef TBX_COLL_IDS_H
#define TBX_COLL_IDS_H
#endif
