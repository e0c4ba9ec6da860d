/* Resource identifiers: addon. */
#ifndef TBX_ADDON_IDS_H
#define TBX_ADDON_IDS_H

/* The bitmap the host shows for the search command; its number is in the command table. */
#define IDB_SEARCH_DASHBOARD 102

#endif
