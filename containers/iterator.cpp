#include "containers/iterator.h"

// The instances the containers hand out.
template class TIterator<void*>;
template class TIterator<std::u16string>;
template class TIterator<int32_t>;
