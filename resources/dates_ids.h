/* Resource identifiers: dates. */
#ifndef TBX_DATES_IDS_H
#define TBX_DATES_IDS_H
#endif
