#pragma once

// The invoice, billing and payment method screens over a real database, in a window holding a page stack, with a
// manual clock and scripted platform services; clients are made through the coach actions as a coach would.

#include "data/repositories/coaching/coach_business_repository.h"
#include "state/coaching/coach_actions.h"
#include "state/coaching/coach_business_actions.h"
#include "state/coaching/coach_money_providers.h"
#include "state/coaching/coach_providers.h"
#include "support/local_time.h"
#include "support/page_window.h"
#include "support/test_folders.h"

#include <QDir>
#include <QProcess>

namespace tvl::test {

class BillingWindowTest : public PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        clock_->setNow(localTime(2025, 3, 6, 10, 0));
    }

    QString addClient(const QString& name) {
        const std::optional<QString> uuid =
            await(scope_->read(coachActionsProvider)->addClient(name, std::nullopt, std::nullopt));
        if (!uuid) throw WidgetProblem(QStringLiteral("No client made"));
        return *uuid;
    }
    CoachBusinessActions& business() { return *scope_->read(coachBusinessActionsProvider); }
    CoachBusinessRepository& repo() { return *scope_->read(coachBusinessRepositoryProvider); }
    // An invoice of one line made through the actions.
    QString invoiceFor(const QString& client, const char* price, std::optional<QDateTime> due = std::nullopt,
                       const QString& currency = QStringLiteral("USD")) {
        return await(business().createInvoice(client, currency, std::nullopt, due, localTime(2025, 3, 1),
                                              {{QStringLiteral("Coaching"), Decimal::fromInteger(1),
                                                *Decimal::parse(QString::fromLatin1(price))}},
                                              std::nullopt, std::nullopt));
    }
    std::optional<InvoiceDetail> stored(const QString& invoiceUuid) { return await(repo().invoice(invoiceUuid)); }
    template <class W = QWidget>
    W* inTopLayer(const QString& name) {
        if (host().modalLayers().isEmpty()) throw WidgetProblem(QStringLiteral("No dialog or sheet is open"));
        return byName<W>(host().modalLayers().last(), name);
    }
    bool layerOpen(const QString& name) {
        const QList<ModalLayer*> layers = host().modalLayers();
        return !layers.isEmpty() && layers.last()->objectName() == name && !layers.last()->isClosing();
    }
    bool noLayer() { return host().modalLayers().isEmpty(); }

    static QString screenshotFolder() {
        const QString dir = test::screenshotDir(QStringLiteral("coach/billing"));
        QDir().mkpath(dir);
        return dir;
    }
};

// What zbarimg reads from the picture at `path`: the payload of each code found, without a trailing line break.
inline QString decodeQr(const QString& path) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    if (!zbar.waitForFinished(30000)) throw WidgetProblem(QStringLiteral("zbarimg did not finish"));
    if (zbar.exitStatus() != QProcess::NormalExit)
        throw WidgetProblem(QStringLiteral("zbarimg failed: ") + QString::fromUtf8(zbar.readAllStandardError()));
    QString out = QString::fromUtf8(zbar.readAllStandardOutput());
    if (out.endsWith(QLatin1Char('\n'))) out.chop(1);
    return out;
}

}  // namespace tvl::test
