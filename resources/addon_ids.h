/* Resource identifiers: addon. */
#ifndef TBX_ADDON_IDS_H
#define TBX_ADDON_IDS_H
#endif
