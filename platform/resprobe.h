/* The fixed entry every module's resource script carries, which the platform's tests read
   back to prove that both builds see the same resources. Plain C: resource scripts include it. */
#ifndef TBX_RESPROBE_H
#define TBX_RESPROBE_H

#define IDS_RESOURCE_PROBE 61099

#endif
