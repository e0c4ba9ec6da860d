/* Resource identifiers: the window-object framework. */
#ifndef TBX_WINOBJ_IDS_H
#define TBX_WINOBJ_IDS_H

/* Texts of the creation errors. */
#define IDS_WO_NO_CREATED_PARENT 64960
#define IDS_WO_NO_CHILD_WITH_ID 64961
#define IDS_WO_ALREADY_ATTACHED 64962
/* Texts of picking a dialog's control by its ID. */
#define IDS_WO_CONTROL_NO_PARENT 64963
#define IDS_WO_INVALID_DIALOG_ID 64964
#define IDS_WO_INVALID_CLASS_NAME 64965

/* Captions of the list box's copy menu. */
#define IDS_WO_COPY_ITEM 64970
#define IDS_WO_COPY_ALL_ITEMS 64971

#endif
