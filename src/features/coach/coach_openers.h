#pragma once

// How the coach screens open one another's pages without including each other: each target is a function that
// the composition root fills in once at start. An opener left empty does nothing, so a row whose page is not there
// yet simply stays put.
//
// Thread: the UI thread. `from` is a widget on the page that asks; the opener pushes the new page on the page stack
// that holds it.

#include <QString>

#include <functional>

class QWidget;

namespace tvl {

class ProviderScope;

struct CoachOpeners {
    // A client's page, pushed over the page of `from`.
    std::function<void(QWidget* from, ProviderScope& scope, const QString& clientUuid)> openClient;
};

// The one set of openers of the running program (tests fill in their own).
CoachOpeners& coachOpeners();

// Opens the client's page through coachOpeners().openClient, when one is set.
void openCoachClient(QWidget* from, ProviderScope& scope, const QString& clientUuid);

}  // namespace tvl
