#pragma once

// How the coach screens open one another's pages without including each other: each target is a function that
// the composition root (or the area that owns the page) fills in once at start. An opener left empty does
// nothing, so a row whose page is not there yet simply stays put.
//
// Thread: the UI thread. `from` is a widget on the page that asks; the opener pushes the new page on the page stack
// that holds it, or shows over `from`'s window.

#include "coaching_tables.g.h"
#include "platform/reactive/provider_scope.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace tvl {

struct CoachOpeners {
    using ForUuid = std::function<void(QWidget* from, ProviderScope& scope, const QString& uuid)>;
    using Plain = std::function<void(QWidget* from, ProviderScope& scope)>;

    // A client's page, pushed over the page of `from` (uuid: the client).
    ForUuid openClient;
    // A check-in of the client with its form (the client page's check-in rows).
    std::function<void(QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn, const CheckInTemplate& form)>
        openCheckIn;
    // "Send one" of the client page's check-ins: the choice of form, then the new check-in (uuid: the client).
    ForUuid sendCheckIn;
    // A new invoice for the client (uuid: the client).
    ForUuid newInvoice;
    // An invoice's detail (uuid: the invoice).
    ForUuid openInvoice;
    // The record-payment dialog for the client, with no invoice, no suggested amount and "USD".
    ForUuid recordPayment;
    // The documents screen of one client (uuid: the client).
    ForUuid openClientDocuments;
    // A document's editor for the client.
    std::function<void(QWidget* from, ProviderScope& scope, const CoachDocument& document, const QString& clientUuid)>
        openDocument;
    // The feedback packages of one client.
    std::function<void(QWidget* from, ProviderScope& scope, const QString& clientUuid, const QString& displayName)>
        openClientFeedback;
    Plain openIntake;
    Plain openBulkAssign;
    Plain openCheckInForms;
};

// The one set of openers of the running program (tests fill in their own).
CoachOpeners& coachOpeners();

// Opens the client's page through coachOpeners().openClient, when one is set.
void openCoachClient(QWidget* from, ProviderScope& scope, const QString& clientUuid);

}  // namespace tvl
