/* Resource identifiers: styling. */
#ifndef TBX_STYLING_IDS_H
#define TBX_STYLING_IDS_H

/* Style sheets (colours and gradients of a look), found by name. */
#define RT_TBX_STYLE 12006

#endif
