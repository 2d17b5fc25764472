#pragma once

// How the coach screens open one another's pages without including each other: each target is a function that
// the composition root fills in once at start. An opener left empty does nothing, so a row whose page is not there
// yet simply stays put.
//
// Thread: the UI thread. `from` is a widget on the page that asks; the opener pushes the new page on the page stack
// that holds it.

#include "coaching_tables.g.h"

#include <QString>

#include <functional>

class QWidget;

namespace tvl {

class ProviderScope;

struct CoachOpeners {
    using ForUuid = std::function<void(QWidget* from, ProviderScope& scope, const QString& uuid)>;
    using Plain = std::function<void(QWidget* from, ProviderScope& scope)>;

    // A client's page, pushed over the page of `from`.
    std::function<void(QWidget* from, ProviderScope& scope, const QString& clientUuid)> openClient;

    // From a client's page and the clients screen:
    // a check-in of the client with its form, for the answers and the reply;
    std::function<void(QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn, const CheckInTemplate& form)>
        openCheckIn;
    // a new invoice for the client (uuid: the client), and an invoice's detail (uuid: the invoice);
    ForUuid newInvoice;
    ForUuid openInvoice;
    // the record-payment dialog for the client, with no invoice, no suggested amount and "USD";
    ForUuid recordPayment;
    // the documents screen of one client (uuid: the client), and one document's editor for the client;
    ForUuid openClientDocuments;
    std::function<void(QWidget* from, ProviderScope& scope, const CoachDocument& document, const QString& clientUuid)>
        openDocument;
    // the feedback packages of one client;
    std::function<void(QWidget* from, ProviderScope& scope, const QString& clientUuid, const QString& displayName)>
        openClientFeedback;
    // the intake, bulk assignment and the check-in forms.
    Plain openIntake;
    Plain openBulkAssign;
    Plain openCheckInForms;
};

// The one set of openers of the running program (tests fill in their own).
CoachOpeners& coachOpeners();

// Opens the client's page through coachOpeners().openClient, when one is set.
void openCoachClient(QWidget* from, ProviderScope& scope, const QString& clientUuid);

}  // namespace tvl
