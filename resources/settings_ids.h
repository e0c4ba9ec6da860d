/* Resource identifiers: settings. */
#ifndef TBX_SETTINGS_IDS_H
#define TBX_SETTINGS_IDS_H
#endif
