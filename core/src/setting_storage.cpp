// The two setting stores: where the private part of a DEVMODE begins and how large it is.
#include "lumo/core/devmode.h"

namespace lumo::core {

PrivateDevmode* GetPrivateDevmode(DEVMODEW* devmode) {
  if (devmode == nullptr) return nullptr;
  return reinterpret_cast<PrivateDevmode*>(reinterpret_cast<BYTE*>(devmode) + kPublicDevmodeSize);
}

const PrivateDevmode* GetPrivateDevmode(const DEVMODEW* devmode) {
  if (devmode == nullptr) return nullptr;
  return reinterpret_cast<const PrivateDevmode*>(reinterpret_cast<const BYTE*>(devmode) + kPublicDevmodeSize);
}

WORD GetPrivateDevmodeSize() { return static_cast<WORD>(kPrivateDevmodeSize); }

}  // namespace lumo::core
