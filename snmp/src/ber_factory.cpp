// CPmsTransStreamFactory: the "TransStream" factory, registered and selected when the library loads.
#include "ber_coder.h"

namespace lumo::snmp::detail {
namespace {

class CPmsTransStreamFactory final : public IPmsTranslatorFactory {
 public:
  const char* get_name() const override { return "TransStream"; }
  IPmsSnmpVisitor* create_encoder(ECode* code) override { return Made(NewBerEncoder(), code); }
  IPmsSnmpVisitor* create_decoder(ECode* code) override { return Made(NewBerDecoder(), code); }

 private:
  static IPmsSnmpVisitor* Made(IPmsSnmpVisitor* visitor, ECode* code) {
    SetCode(code, visitor != nullptr ? NPmcResult::eSuccess : NPmcResult::eOutOfMemory);
    return visitor;
  }
};

CPmsTransStreamFactory g_trans_stream;

// Registers the factory at load time and selects it when that succeeded.
struct Registrar {
  Registrar() {
    IPmsSnmpTranslator* translator = pms_get_snmp_translator();
    if (translator->register_factory(&g_trans_stream) == NPmcResult::eSuccess) translator->select("TransStream");
  }
};

Registrar g_registrar;

}  // namespace
}  // namespace lumo::snmp::detail
