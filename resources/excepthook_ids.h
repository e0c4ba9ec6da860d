/* Resource identifiers: excepthook. */
#ifndef TBX_EXCEPTHOOK_IDS_H
#define TBX_EXCEPTHOOK_IDS_H
#endif
