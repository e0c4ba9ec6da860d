/* Resource identifiers: stream. */
#ifndef TBX_STREAM_IDS_H
#define TBX_STREAM_IDS_H
#endif
