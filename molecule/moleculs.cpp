#include "molecule/moleculs.h"

#include "molecule/threadobjects.h"

TGlobalMolParams& GlobalMolParams() {
  return ThreadParamObject<TGlobalMolParams>(u"moleculs.GlobalMolParams");
}
