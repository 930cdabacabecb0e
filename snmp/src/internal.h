// Private helpers shared across the library.
#pragma once

#include <new>
#include <utility>

#include "dvs/snmp.h"

namespace lumo::snmp::detail {

using ECode = NPmcResult::ECode;

inline void SetCode(ECode* code, ECode value) {
  if (code != nullptr) *code = value;
}

// Allocates without throwing; a null result means out of memory.
template <typename T, typename... Args>
T* NewObject(Args&&... args) {
  try {
    return new T(std::forward<Args>(args)...);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

template <typename T>
void Release(T*& object) {
  if (object != nullptr) {
    object->release();
    object = nullptr;
  }
}

// Objects this library creates for itself.
IPmsVarBind* NewVarBind();
IPmsVarBindList* NewVarBindList();
IPmsPdu* NewPdu();

}  // namespace lumo::snmp::detail
