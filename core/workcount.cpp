/*
 * Keeps a thread's live counts chained, so they must end innermost first.
 */
#include "core/workcount.h"

thread_local TWorkCount* TWorkCount::FActive = nullptr;

TWorkCount::TWorkCount() : FOuter(FActive) { FActive = this; }

TWorkCount::~TWorkCount() { FActive = FOuter; }
