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

// A new object of the concrete type filled by copy_from(source); null with the code on failure.
template <typename T, typename Source>
T* CloneThrough(const Source* source, ECode* code) {
  auto* copy = NewObject<T>();
  if (copy == nullptr) {
    SetCode(code, NPmcResult::eOutOfMemory);
    return nullptr;
  }
  ECode rc = copy->copy_from(source);
  if (rc != NPmcResult::eSuccess) {
    copy->release();
    SetCode(code, rc);
    return nullptr;
  }
  SetCode(code, NPmcResult::eSuccess);
  return copy;
}

// Objects this library creates for itself.
IPmsVarBind* NewVarBind();
IPmsVarBindList* NewVarBindList();
IPmsPdu* NewPdu();

}  // namespace lumo::snmp::detail
