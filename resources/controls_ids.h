/* Resource identifiers: the dialog controls. */
#ifndef TBX_CONTROLS_IDS_H
#define TBX_CONTROLS_IDS_H

/* The value names of a combo box's item list in the registry: "Item0", "Item1", ... and
   "Count". */
#define IDS_REG_ITEM 64990
#define IDS_REG_COUNT 64991

#endif
