// Re-entrant critical section.
#include "pmc/comn.h"

CPmcCriticalSection::CPmcCriticalSection() = default;
CPmcCriticalSection::~CPmcCriticalSection() = default;

void CPmcCriticalSection::enter() { mutex_.lock(); }
bool CPmcCriticalSection::try_enter() { return mutex_.try_lock(); }
// The owning thread must leave once per successful enter; only the last leave frees the section.
void CPmcCriticalSection::leave() { mutex_.unlock(); }
