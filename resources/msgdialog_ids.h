/* Resource identifiers: the message dialog. */
#ifndef TBX_MSGDIALOG_IDS_H
#define TBX_MSGDIALOG_IDS_H

/* The don't-show-again check box and the two copy commands of the system menu. */
#define IDS_MD_DONT_SHOW_AGAIN 64948
#define IDS_MD_DONT_ASK_AGAIN 64949
#define IDS_MD_IN_THIS_SESSION 64950
#define IDS_MD_COPY_WHOLE 64951
#define IDS_MD_COPY_SELECTED 64952

#endif
