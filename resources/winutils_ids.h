/* Resource identifiers: winutils. */
#ifndef TBX_WINUTILS_IDS_H
#define TBX_WINUTILS_IDS_H
#endif
