#pragma once

// What the clients screen and a client's page read beside the coach providers: the clients screen's "Show former"
// choice, which lasts until the program ends and is never stored, and one client's medical record.

#include "data/repositories/health/health_repository.h"
#include "platform/reactive/provider_scope.h"

namespace tvl {

// Whether the clients screen lists every client or only the active ones; off when the program starts.
class ShowFormerClients final : public Notifier<bool> {
public:
    bool build(Ref&) override { return false; }
    void set(bool on) { setState(on); }
};

extern const NotifierProvider<ShowFormerClients> showFormerClientsProvider;

// One client's live health entries, current ones first, then by name without regard to case. It does not depend
// on the coach.
extern const ProviderFamily<QString, StreamProvider<QList<HealthEntry>>> clientHealthEntriesProvider;

}  // namespace tvl
