/* Resource identifiers: locks. */
#ifndef TBX_LOCKS_IDS_H
#define TBX_LOCKS_IDS_H
#endif
