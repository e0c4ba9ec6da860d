/* Resource identifiers: addon. */
#ifndef TBX_ADDON_IDS_H
#define TBX_ADDON_IDS_H

/* The bitmap the host shows for the search command; its number is in the command table. */
#define IDB_SEARCH_DASHBOARD 102

/* The controls of the search options form "korvexoptformForm". The three search-mode
   buttons are numbered in the order of the modes. */
#define IDC_OPTIONS_PANEL 63010
#define IDC_SEARCH_FOR 63011
#define IDC_MODE_EXACT 63012
#define IDC_MODE_FORMULA 63013
#define IDC_MODE_ISOTOPES 63014
#define IDC_ASK_EVERY_TIME 63015

#endif
