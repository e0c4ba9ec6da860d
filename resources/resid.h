/* Identifiers of the library's resources, shared by the resource script and the code. */
#ifndef TBX_RESID_H
#define TBX_RESID_H

/* Messages of the core exception family. */
#define IDS_EFAIL_CREATING 61000
#define IDS_EABSTRACT_CALL 61001
#define IDS_ECOLL_INDEX 61010
#define IDS_ECOLL_OVERFLOW 61011
#define IDS_ECOLL_CANNOT_LOAD 61012
#define IDS_ECOLL_TOO_BIG 61013
#define IDS_ECOLL_UNKNOWN 61014
#define IDS_EBS_ACCESS 61020
#define IDS_EBS_INIT 61021
#define IDS_EBS_READ_BEYOND 61022
#define IDS_EBS_EXPAND 61023
#define IDS_EBS_PUT_UNREG 61024
#define IDS_EBS_GET_UNREG 61025
#define IDS_EBS_STR_LENGTH 61026
#define IDS_EBS_ENDLOAD 61027
#define IDS_EBS_ENDSTORE 61028
#define IDS_EBS_GETSTREAM 61029
#define IDS_EBS_READ4 61030
#define IDS_EBS_LOAD_COLL 61031
#define IDS_EBS_COLL_TOO_BIG 61032
#define IDS_EBS_ENDSTORE_FLAG 61033
#define IDS_EBS_AREDATA 61034
#define IDS_EBS_STR_EXCEEDS 61035
#define IDS_EBS_2GB 61036
#define IDS_EBS_FILESIZE 61037
#define IDS_EBS_UNKNOWN 61038
#define IDS_NOT_IMPLEMENTED 61040
#define IDS_UNKNOWN_CLASS 61041

/* A fixed entry that tests read back to prove both builds see the same resources. */
#include "platform/resprobe.h"

/* Each topic keeps its identifiers in its own header and range. */
#include "resources/coll_ids.h" /* collections and string collections: 61100.. */
#include "resources/str_ids.h" /* string utilities and code pages: 61200.. */
#include "resources/winutils_ids.h" /* Windows utilities: 61300.. */
#include "resources/settings_ids.h" /* registry settings, params.ini, COM objects: 61400.. */
#include "resources/stream_ids.h" /* streams: 61500.. */
#include "resources/dates_ids.h" /* dates, geometry, cache ageing: 61600.. */
#include "resources/excepthook_ids.h" /* exception hook and error reports: 61700.. */
#include "resources/vectors_ids.h" /* vectors and block operations: 62000.. */
#include "resources/trees_ids.h" /* dictionaries, ordered sets and maps, iterators: 62200.. */
#include "resources/locks_ids.h" /* locks, named locks, per-thread stores: 62400.. */
#include "resources/addon_ids.h" /* the add-on: 63000.. */
#include "resources/molecule_ids.h" /* the molecule model: 64000.. */

#endif
