// The invoices and payments of CoachBusinessRepository. Amounts are exact decimal texts: they are read, added and
// compared here, never summed, cast or ordered in SQL.

#include "data/repositories/coaching/coach_business_repository.h"

#include "data/database/tables/common.h"
#include "data/repositories/common/soft_delete.h"
#include "platform/sql/enum_names.h"

namespace tvl {

namespace {

// Creates invoices, records payments against them and adds up a coach's billing. createInvoice
// works out all figures first and then stores the invoice with its lines in one transaction. The
// amount paid is never adjusted by a difference: recordPayment and deletePayment change the
// payment row, then call settleInvoiceOn in the same transaction, which sums the live payments
// afresh and derives the status. setInvoiceStatus writes a status directly, and the next
// settlement starts from it. Deletions only set deletedAt, so each read decides for itself whether
// deleted rows count.
QString invoiceTableName(const char* name) { return QString::fromLatin1(name); }

// Zero and absent mean the same for the columns that use this, so a discount of 0 is stored as
// NULL while a discount of 5 is stored as text.
std::optional<QString> textUnlessZero(const Decimal& value) {
    if (value.isZero()) return std::nullopt;
    return value.toString();
}

// The numbers are texts, so the largest is picked by nextInvoiceNumberAfter and not by SQL. If a
// coach has 0001 and a deleted 0002, the next number follows 0002. Nothing is reserved: until an
// invoice is inserted, a second call gives the same answer.
QString nextInvoiceNumberOn(Connection& c, const TvlDatabase& db, const QString& coachUuid) {
    const InvoicesTable& t = db.invoices();
    QStringList numbers;
    // Deleted invoices too: a number once given is never given again.
    for (const Invoice& invoice : c.select(t).where(t.coachUuid.equals(coachUuid)).get())
        numbers << invoice.invoiceNumber;
    return nextInvoiceNumberAfter(numbers);
}

// The live payments of an invoice added up, amounts that are not numbers counting as zero.
Decimal paidTowards(Connection& c, const TvlDatabase& db, const QString& invoiceUuid) {
    const PaymentRecordsTable& p = db.paymentRecords();
    Decimal sum;
    // The deletedAt condition is what makes a removed payment drop out of the sum once its row has
    // been marked.
    for (const PaymentRecord& payment :
         c.select(p).where(p.invoiceUuid.equals(invoiceUuid) && p.deletedAt.isNull()).get())
        sum += Decimal::parseOrZero(payment.amount);
    return sum;
}

// Writes the invoice's amount paid and the status its payments give it; an unknown invoice is left alone.
void settleInvoiceOn(Connection& c, const TvlDatabase& db, const QString& invoiceUuid, PaymentChange change,
                     qint64 now) {
    const InvoicesTable& t = db.invoices();
    // The lookup does not exclude deleted invoices, so a payment change still settles an invoice
    // that has been deleted.
    const std::optional<Invoice> invoice = c.select(t).where(t.uuid.equals(invoiceUuid)).getSingleOrNull();
    if (!invoice) return;
    // The sum is rebuilt from the rows, so it must run after the payment row was written. With
    // live payments of 40 and 60, removing the 40 leaves 60, whatever amountPaid held before.
    const Decimal paid = paidTowards(c, db, invoiceUuid);
    InvoicesCompanion write;
    write.amountPaid = paid.toString();
    // The new status depends on the current one, the sum, the total and whether a payment was
    // added or removed. A total that cannot be read as a number counts as zero.
    write.status = statusAfterPayments(invoice->status, paid, Decimal::parseOrZero(invoice->total), change);
    write.updatedAt = now;
    c.update(t, t.uuid.equals(invoiceUuid), write);
}

}  // namespace

// The answer is only a preview, because createInvoice reads the number again for itself.
QFuture<QString> CoachBusinessRepository::nextInvoiceNumber(QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) { return nextInvoiceNumberOn(c, *db, coachUuid); });
}

QFuture<QString> CoachBusinessRepository::createInvoice(QString clientUuid, QString coachUuid, QString currencyCode,
                                                        std::optional<QString> discount,
                                                        std::optional<QDateTime> dueDate, QDateTime issueDate,
                                                        QList<InvoiceLine> lines, std::optional<QString> notes,
                                                        std::optional<QString> taxRate) const {
    if (lines.isEmpty()) {
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(ArgumentError(QStringLiteral("An invoice needs at least one line"))));
    }
    // The totals and the line totals come from one calculation over the same lines.
    // figures.lineTotals runs parallel to lines, and the loop in the job relies on that when it
    // uses one index for both.
    const InvoiceFigures figures = invoiceFigures(lines, discount, taxRate);
    const std::optional<qint64> dueMs = dueDate ? std::optional<qint64>(dueDate->toMSecsSinceEpoch()) : std::nullopt;
    const qint64 issueMs = issueDate.toMSecsSinceEpoch();
    // One uuid per line is drawn here, before the job is queued, so that the job does not have to
    // reach for the generator, a member of the repository.
    QStringList lineUuids;
    for (qsizetype i = 0; i < lines.size(); ++i) lineUuids << uuids_();
    TvlDatabase* db = db_.get();
    return db_->run([=, uuid = uuids_()](Connection& c) {
        // The number is read before the transaction opens; the table's rule that a coach's numbers are unique is
        // what keeps two creations from sharing one.
        const QString number = nextInvoiceNumberOn(c, *db, coachUuid);
        const qint64 now = db->clock().nowMs();
        // Invoice and lines share this transaction, so a line that fails to insert takes the
        // invoice with it and its number stays free.
        c.transaction([&] {
            InvoicesCompanion row = InvoicesCompanion::insert(uuid, now, now, coachUuid, clientUuid, number, issueMs);
            row.searchText = normaliseForSearch(number);
            row.dueDate = dueMs;
            row.status = InvoiceStatus::draft;
            row.currencyCode = currencyCode;
            row.subtotal = figures.subtotal.toString();
            row.discountAmount = textUnlessZero(figures.discount);
            row.taxRate = textUnlessZero(figures.taxRate);
            row.taxAmount = textUnlessZero(figures.tax);
            row.total = figures.total.toString();
            row.notes = notes;
            row.terms = std::nullopt;
            // The invoice goes in before its lines, because each line refers to it by uuid.
            c.insert(db->invoices(), row);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                InvoiceItemsCompanion item =
                    InvoiceItemsCompanion::insert(lineUuids[i], now, now, uuid, lines[i].description);
                item.quantity = lines[i].quantity.toString();
                item.unitPrice = lines[i].unitPrice.toString();
                item.lineTotal = figures.lineTotals[i].toString();
                // The position in the given list is kept, as 0, 1, 2 for three lines, and
                // invoice() sorts by it to show the lines in the order they were entered.
                item.sortOrder = qint64(i);
                c.insert(db->invoiceItems(), item);
            }
        });
        return uuid;
    });
}

QFuture<std::optional<InvoiceDetail>> CoachBusinessRepository::invoice(QString invoiceUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, invoiceUuid = std::move(invoiceUuid)](Connection& c) -> std::optional<InvoiceDetail> {
        const InvoicesTable& t = db->invoices();
        std::optional<Invoice> row = c.select(t).where(t.uuid.equals(invoiceUuid)).getSingleOrNull();
        if (!row) return std::nullopt;
        InvoiceDetail detail;
        const InvoiceItemsTable& items = db->invoiceItems();
        // deleteInvoice marks the lines as deleted too, so a deleted invoice comes back from here
        // without lines but still with its live payments.
        detail.items = c.select(items)
                           .where(items.invoiceUuid.equals(invoiceUuid) && items.deletedAt.isNull())
                           .orderBy({items.sortOrder.asc()})
                           .get();
        const PaymentRecordsTable& p = db->paymentRecords();
        detail.payments = c.select(p)
                              .where(p.invoiceUuid.equals(invoiceUuid) && p.deletedAt.isNull())
                              .orderBy({p.receivedAt.desc()})
                              .get();
        const ClientsTable& clients = db->clients();
        // The client is looked up whether deleted or not, so an old invoice keeps its client's
        // name. The fallback applies only when no row has the uuid.
        const std::optional<Client> client =
            c.select(clients).where(clients.uuid.equals(row->clientUuid)).getSingleOrNull();
        detail.clientName = client ? client->displayName : QStringLiteral("Unknown client");
        // The row is moved last, since the client lookup above still reads its clientUuid.
        detail.invoice = std::move(*row);
        return detail;
    });
}

// The status is stored as asked, without looking at the payments or the amount paid. The answer is
// the number of rows changed, which is 0 for an unknown uuid.
QFuture<int> CoachBusinessRepository::setInvoiceStatus(QString invoiceUuid, InvoiceStatus status) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, invoiceUuid = std::move(invoiceUuid), status](Connection& c) {
        const InvoicesTable& t = db->invoices();
        InvoicesCompanion write;
        write.status = status;
        write.updatedAt = db->clock().nowMs();
        return c.update(t, t.uuid.equals(invoiceUuid), write);
    });
}

QFuture<void> CoachBusinessRepository::deleteInvoice(QString invoiceUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, invoiceUuid = std::move(invoiceUuid)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // Lines and invoice are marked in one transaction with the same time, so no reader finds a
        // deleted invoice with live lines or the reverse.
        c.transaction([&] {
            const InvoiceItemsTable& items = db->invoiceItems();
            InvoiceItemsCompanion gone;
            gone.deletedAt = now;
            gone.updatedAt = now;
            c.update(items, items.invoiceUuid.equals(invoiceUuid), gone);
            InvoicesCompanion write;
            write.deletedAt = now;
            write.updatedAt = now;
            c.update(db->invoices(), db->invoices().uuid.equals(invoiceUuid), write);
        });
    });
}

QFuture<QString> CoachBusinessRepository::recordPayment(QString amount, QString clientUuid, QString currencyCode,
                                                        std::optional<QString> invoiceUuid,
                                                        std::optional<QString> reference) const {
    // The input is judged before any job is queued: "0", "-5" and "abc" are refused, while " 25 "
    // passes. What gets stored is the parsed value written out again, not the typed text.
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    if (!value || !value->isPositive()) {
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(
            ArgumentError(QStringLiteral("A payment has to be an amount greater than zero"))));
    }
    TvlDatabase* db = db_.get();
    return db_->run([=, uuid = uuids_(), text = value->toString()](Connection& c) {
        const qint64 now = db->clock().nowMs();
        c.transaction([&] {
            PaymentRecordsCompanion row = PaymentRecordsCompanion::insert(uuid, now, now, clientUuid, text, now);
            row.invoiceUuid = invoiceUuid;
            row.currencyCode = currencyCode;
            row.paymentMethodUuid = std::nullopt;
            row.reference = reference;
            row.notes = std::nullopt;
            c.insert(db->paymentRecords(), row);
            // Settling comes after the insert so that the sum includes the new payment: with 60
            // already paid, a payment of 40 makes amountPaid 100. A payment without an invoice is
            // stored on its own and settles nothing.
            if (invoiceUuid) settleInvoiceOn(c, *db, *invoiceUuid, PaymentChange::recorded, now);
        });
        return uuid;
    });
}

QFuture<void> CoachBusinessRepository::deletePayment(QString paymentUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, paymentUuid = std::move(paymentUuid)](Connection& c) {
        // One transaction, so the invoice never shows a sum that counts a payment already removed, or the reverse.
        c.transaction([&] {
            const PaymentRecordsTable& p = db->paymentRecords();
            const std::optional<PaymentRecord> payment = c.select(p).where(p.uuid.equals(paymentUuid)).getSingleOrNull();
            // This leaves only the transaction's lambda; an unknown payment writes nothing and the
            // job still completes normally.
            if (!payment) return;
            const qint64 now = db->clock().nowMs();
            PaymentRecordsCompanion gone;
            gone.deletedAt = now;
            gone.updatedAt = now;
            // The payment must be marked before the invoice is settled, otherwise it would still
            // be counted in the new sum.
            c.update(p, p.uuid.equals(paymentUuid), gone);
            if (payment->invoiceUuid) settleInvoiceOn(c, *db, *payment->invoiceUuid, PaymentChange::removed, now);
        });
    });
}

Watched<QList<Invoice>> CoachBusinessRepository::watchInvoices(QString coachUuid,
                                                               std::optional<QString> clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<Invoice>>(
        {invoiceTableName(InvoicesTable::kName)},
        [db, coachUuid = std::move(coachUuid), clientUuid = std::move(clientUuid)](Connection& c) {
            const InvoicesTable& t = db->invoices();
            auto query = c.select(t);
            query.where(t.coachUuid.equals(coachUuid) && t.deletedAt.isNull());
            // Without a client the condition is left off and the invoices of all the coach's
            // clients are listed.
            if (clientUuid) query.where(t.clientUuid.equals(*clientUuid));
            return query.orderBy({t.issueDate.desc()}).get();
        });
}

Watched<QList<PaymentRecord>> CoachBusinessRepository::watchPayments(QString clientUuid) const {
    TvlDatabase* db = db_.get();
    return db_->watch<QList<PaymentRecord>>(
        {invoiceTableName(PaymentRecordsTable::kName)}, [db, clientUuid = std::move(clientUuid)](Connection& c) {
            const PaymentRecordsTable& p = db->paymentRecords();
            return c.select(p)
                .where(p.clientUuid.equals(clientUuid) && p.deletedAt.isNull())
                .orderBy({p.receivedAt.desc()})
                .limit(100)
                .get();
        });
}

// Invoices and payments are reduced to the few values the totals need and handed to
// billingTotalsOf. Amounts are passed on as texts with their currency, and no adding is done in
// the queries.
QFuture<BillingTotals> CoachBusinessRepository::billingTotals(QString coachUuid) const {
    TvlDatabase* db = db_.get();
    return db_->run([db, coachUuid = std::move(coachUuid)](Connection& c) {
        const qint64 now = db->clock().nowMs();
        // The month begins at the start of its first day in local time: for 17 May at 15:00 this
        // gives 1 May at 00:00. It is worked out from the same clock reading that is passed to the
        // totals.
        const qint64 monthStart = [&] {
            const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
            return QDate(today.year(), today.month(), 1).startOfDay().toMSecsSinceEpoch();
        }();
        // Only the columns the totals need: the coach's invoices are read whole on every change of the list.
        QList<BilledInvoice> invoices;
        // The table and column names are plain text here, so a change to the schema has to be
        // carried over by hand.
        for (const ResultRow& row : c.customSelect(
                 QStringLiteral("SELECT status, currency_code, total, amount_paid, due_date FROM invoices "
                                "WHERE coach_uuid = ? AND deleted_at IS NULL"),
                 {SqlValue(coachUuid)})) {
            const QList<SqlValue>& v = row.values();
            // Values are taken by position and must follow the order of the SELECT list. Only the
            // due date is tested for NULL, and an invoice without one gets none.
            invoices.append(BilledInvoice{enumFromName<InvoiceStatus>(v[0].toText()), v[1].toText(), v[2].toText(),
                                          v[3].toText(), v[4].isNull() ? std::nullopt : std::optional(v[4].toInteger())});
        }
        // The coach's clients, deleted ones included, as a subquery rather than a list of bound uuids.
        QList<ReceivedAmount> payments;
        // The lower bound is inclusive, so a payment received exactly at the start of the month
        // counts. Payments of deleted clients count as well, while deleted payments do not.
        for (const ResultRow& row : c.customSelect(
                 QStringLiteral("SELECT currency_code, amount FROM payment_records WHERE client_uuid IN (SELECT uuid "
                                "FROM clients WHERE coach_uuid = ?) AND deleted_at IS NULL AND received_at >= ?"),
                 {SqlValue(coachUuid), SqlValue(monthStart)}))
            payments.append(ReceivedAmount{row.values()[0].toText(), row.values()[1].toText()});
        return billingTotalsOf(invoices, payments, now);
    });
}

}  // namespace tvl
