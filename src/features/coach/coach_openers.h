#pragma once

// The screens a coach page opens that live elsewhere in the coach workspace (the check-in screen, the invoice
// editor and detail, the record-payment dialog, the documents screens, the feedback composer, the intake, bulk
// assignment and the check-in forms). A page calls through this registry instead of including them, so each can
// be written on its own; the application fills it once at start. An opener left empty does nothing.
//
// Thread: the UI thread. Each opener pushes onto the page stack `from` is on, or shows over `from`'s window.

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

    // A check-in of the client with its form (the client page's check-in rows).
    std::function<void(QWidget* from, ProviderScope& scope, const ClientCheckIn& checkIn, const CheckInTemplate& form)>
        openCheckIn;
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

// The one registry; the application sets its members at start, tests set the ones they check.
CoachOpeners& coachOpeners();

}  // namespace tvl
