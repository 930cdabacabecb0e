// Processor checks: CPUID availability (the EFLAGS ID bit) and MMX.
#include <cpuid.h>
#include <x86intrin.h>

#include "lumolut.h"

namespace {

constexpr unsigned long long kIdFlag = 1ull << 21;

}  // namespace

LUMO_API BOOL WINAPI IsSupportCPUID(void) {
  const unsigned long long original = __readeflags();
  __writeeflags(original ^ kIdFlag);
  const unsigned long long toggled = __readeflags();
  __writeeflags(original);
  return ((original ^ toggled) & kIdFlag) != 0 ? 1 : 0;
}

LUMO_API BOOL WINAPI IsSupportMMX(void) {
  if (!IsSupportCPUID()) return 0;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
  return (edx & bit_MMX) != 0 ? 1 : 0;
}
