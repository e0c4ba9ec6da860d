/* Resource identifiers: the key names of the drawing program's view preferences. */
#ifndef TBX_VIEWPREF_IDS_H
#define TBX_VIEWPREF_IDS_H

#define IDS_VP_BORDER 12700
#define IDS_VP_RULLER 12701
#define IDS_VP_PALETTE 12702
#define IDS_VP_UNITS 12703
#define IDS_VP_SHOWGRID 12704
#define IDS_VP_SNAPGRID 12705
#define IDS_VP_GRIDMODE 12706
#define IDS_VP_GRIDSIZE 12707
#define IDS_VP_KEEPTOOLACTIVE 12708
/* Kept in the table, read by nothing. */
#define IDS_VP_RBUTTONACT 12709
#define IDS_VP_INFOCURSOR 12710
#define IDS_VP_HLCOLOR 12711
#define IDS_VP_RSS 12712
#define IDS_VP_ANTIALIASING 12713
#define IDS_VP_USEDEFDIR 12714
#define IDS_VP_GLOBAL 12750
#define IDS_VP_PRIVATEDIR 12751
#define IDS_VP_DEFAULTDIR 12752

#endif
