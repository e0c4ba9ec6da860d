#include "core/workcount.h"

std::atomic<TWorkCount*> TWorkCount::FActive{nullptr};

TWorkCount::TWorkCount() : FOuter(FActive.exchange(this)) {}

TWorkCount::~TWorkCount() { FActive.store(FOuter); }
