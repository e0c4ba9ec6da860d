/* Resource identifiers: str. */
#ifndef TBX_STR_IDS_H
#define TBX_STR_IDS_H
#endif
