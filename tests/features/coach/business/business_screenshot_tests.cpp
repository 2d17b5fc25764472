// Pictures of the documents (the destination with its two tabs, the list, the editor new and signed, the signing
// dialog), the enquiries (empty, listed, the dialog and a row's actions) and the schedule (the fortnight, a row's
// marks, the month with a day open), wide and narrow, dark and light, saved under the build tree
// (screenshots/coach/business/) for a person to look at.

#include "features/coach/documents/documents_screen.h"
#include "features/coach/leads/leads_screen.h"
#include "features/coach/schedule/schedule_screen.h"
#include "platform/ui/fab.h"
#include "platform/ui/row_list_view.h"
#include "state/coaching/coach_schedule_providers.h"

#include "../check_ins/check_in_fixture.h"
#include "support/test_folders.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::waitUntil;

// Each test fills the database step by step and takes pictures between the steps, so the order of
// the statements decides what a picture contains. A page is described by a function that builds
// it, a condition that says it has loaded, and optionally an action that opens a dialog or menu
// before the picture. Changes to the wording or row counts of the screens can break the
// conditions, though the pictures themselves are compared with nothing.
class BusinessScreenshots : public test::CheckInWindowTest {
protected:
    void SetUp() override {
        // The base class has to set up first, because the window and the scope used from here on
        // come from it.
        CheckInWindowTest::SetUp();
        // An empty widget serves as the base page, so that a window exists before the first real
        // page is made. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(showBase(new QWidget, 1440, 900));
    }
    // The page comes as a factory and not as a finished widget, which leaves its creation to the
    // shooting helper. An empty last argument means the page is pictured just as it loaded.
    void shoot(const QString& name, const std::function<QWidget*()>& make, const std::function<bool(QWidget*)>& ready,
               const std::function<void(QWidget*)>& then = {}) {
        shootEverySize(test::screenshotDir(QStringLiteral("coach/business")), name, make, ready, then);
    }
    // The rows are read inside run, which hands the connection to the callback. The lambda needs
    // the database pointer as well, to name the table it selects from.
    QList<CoachDocument> documents() {
        TvlDatabase* d = &db();
        return await(d->run([d](Connection& c) { return c.select(d->coachDocuments()).get(); }));
    }
    // Menus appear as modal layers of the host, so one layer being present is taken as the menu
    // being open.
    bool menuOpen() {
        return waitUntil([&] { return !host().modalLayers().isEmpty(); });
    }
};

// The empty picture has to come before anything is saved, since later steps add to the same
// database.
TEST_F(BusinessScreenshots, DocumentsEditorAndSigning) {
    // The destination is a wrapper with tabs, so the documents screen is looked up inside it; a
    // cast of the page itself would be wrong here.
    shoot(QStringLiteral("documents-empty"), [this] { return makeDocumentsDestination(*scope_, nullptr); },
          [](QWidget* p) { return p->findChild<DocumentsScreen*>()->shownState() == QStringLiteral("empty"); });
    // Body comes first and title last in this call. The returned id is kept for signing the waiver
    // and for finding its row again later.
    const QString waiver = await(business().saveDocument(
        QStringLiteral("I take part in the sessions at my own risk and will tell my coach of any injury, illness or "
                       "medicine that could matter.\nSigned on the first session."),
        QStringLiteral("waiver"), std::nullopt, QStringLiteral("Liability waiver")));
    // The hash is handed in by the caller and here is not computed from the waiver's text, which
    // is what gives the picture of a signed document whose text has changed.
    await(business().signDocument(waiver, QStringLiteral("Ann Lee"), QStringLiteral("0000")));
    // Only a title is given: this entry has no body and stays unsigned, so the list shows signed
    // and unsigned documents side by side.
    await(business().saveDocument(std::nullopt, std::nullopt, std::nullopt,
                                  QStringLiteral("Cancellation policy for sessions missed without a day's notice")));
    const QString welcome = await(business().saveDocument(QStringLiteral("Welcome aboard."), QStringLiteral("welcome"),
                                                          std::nullopt, QStringLiteral("Welcome pack")));
    await(business().signDocument(welcome, QStringLiteral("Sam Reed"),
                                  QStringLiteral("0f1c5e9e0e7d2d4e0c6c1e5b8d4a76a5b5b1b0d8cf0f1f7f2a3b1c5d6e7f8091")));
    // Three rows are the waiver, the policy and the welcome pack. Waiting for all of them avoids a
    // picture of a half-filled list.
    shoot(QStringLiteral("documents-list"), [this] { return makeDocumentsDestination(*scope_, nullptr); },
          [](QWidget* p) { return p->findChild<DocumentsScreen*>()->model()->rowCount() == 3; });
    // With no document passed in, the editor opens as a new one.
    shoot(QStringLiteral("document-new"), [this] { return new DocumentEditorScreen(*scope_, std::nullopt, std::nullopt); },
          [](QWidget* p) { return p->isVisible(); });
    CoachDocument signedDoc;
    // The waiver is picked by its id, so the order in which the table returns its rows does not
    // matter. Reading after the signing means the copy carries the signature fields.
    for (const CoachDocument& d : documents()) {
        if (d.uuid == waiver) signedDoc = d;
    }
    shoot(QStringLiteral("document-signed-changed"),
          [this, signedDoc] { return new DocumentEditorScreen(*scope_, signedDoc, std::nullopt); },
          [](QWidget* p) { return p->isVisible(); });
    // The signature is removed from a copy in memory only; the stored waiver stays signed. Without
    // this the editor would have no sign button to click, since it offers none for a signed
    // document.
    CoachDocument unsignedDoc = signedDoc;
    unsignedDoc.signedAt.reset();
    unsignedDoc.signedByName.reset();
    unsignedDoc.signedDocumentHash.reset();
    shoot(QStringLiteral("sign-dialog"),
          [this, unsignedDoc] { return new DocumentEditorScreen(*scope_, unsignedDoc, std::nullopt); },
          [](QWidget* p) { return p->isVisible(); },
          [this](QWidget* p) {
              // Clicking the button brings up the dialog, and nothing is confirmed in it, so no
              // second signature is written.
              test::click(test::byName(p, QStringLiteral("documentSign")));
              dialog();
          });
}

// As with the documents, the empty list is pictured first, then two enquiries are saved for the
// remaining pictures.
TEST_F(BusinessScreenshots, EnquiriesListDialogAndActions) {
    shoot(QStringLiteral("leads-empty"), [this] { return new LeadsScreen(*scope_); },
          [](QWidget* p) { return static_cast<LeadsScreen*>(p)->shownState() == QStringLiteral("empty"); });
    LeadDraft sam;
    sam.name = QStringLiteral("Sam Reed");
    sam.email = QStringLiteral("sam.reed@example.com");
    sam.phone = QStringLiteral("07700 900123");
    sam.source = QStringLiteral("Referral from Ann");
    sam.interest = QStringLiteral("Getting back to running after a knee operation, twice a week");
    // Two days before the clock's today with a status that is still open makes this enquiry
    // overdue.
    sam.followUpAt = clock_->today().addDays(-2).startOfDay();
    sam.status = LeadStatus::contacted;
    await(business().saveLead(sam, std::nullopt));
    LeadDraft jo;
    jo.name = QStringLiteral("Jo Park");
    jo.source = QStringLiteral("Walk-in");
    // Three days ahead is not yet due, so the list shows both kinds of follow-up line. The status
    // is left at the draft's default.
    jo.followUpAt = clock_->today().addDays(3).startOfDay();
    await(business().saveLead(jo, std::nullopt));
    shoot(QStringLiteral("leads-list"), [this] { return new LeadsScreen(*scope_); },
          [](QWidget* p) { return static_cast<LeadsScreen*>(p)->model()->rowCount() == 2; });
    shoot(QStringLiteral("lead-dialog"), [this] { return new LeadsScreen(*scope_); },
          [](QWidget* p) { return static_cast<LeadsScreen*>(p)->model()->rowCount() == 2; },
          [this](QWidget* p) {
              // The cast is sound because the factory just above makes a LeadsScreen and nothing
              // wraps it.
              auto* screen = static_cast<LeadsScreen*>(p);
              // The dialog is opened on a stored enquiry, so its fields are pictured filled in.
              screen->edit(screen->model()->at(0));
              dialog();
          });
    shoot(QStringLiteral("lead-actions"), [this] { return new LeadsScreen(*scope_); },
          [](QWidget* p) { return static_cast<LeadsScreen*>(p)->model()->rowCount() == 2; },
          [this](QWidget* p) {
              // Row 0 exists by now because the condition before it waited for both enquiries.
              static_cast<LeadsScreen*>(p)->openActions(0);
              menuOpen();
          });
}

TEST_F(BusinessScreenshots, ScheduleFortnightMarksAndMonth) {
    const QString ann = *await(coach().addClient(QStringLiteral("Ann Lee"), std::nullopt, std::nullopt));
    const QString sam = *await(coach().addClient(QStringLiteral("Sam Reed"), std::nullopt, std::nullopt));
    const QDate today = clock_->today();
    // Four sessions fall on three days: one today, two tomorrow and one four days on. The row
    // count and the month's total below are both worked out from these.
    await(coach().book(ann, QDateTime(today, QTime(18, 0))));
    await(coach().book(sam, QDateTime(today.addDays(1), QTime(7, 0))));
    await(coach().book(ann, QDateTime(today.addDays(1), QTime(9, 0))));
    await(coach().book(sam, QDateTime(today.addDays(4), QTime(12, 30))));
    const auto fortnight = [this] { return new CoachScheduleScreen(*scope_); };
    const auto listed = [](QWidget* p) {
        // The list mixes headings and sessions: three day headings plus four sessions make seven
        // rows.
        return static_cast<CoachScheduleScreen*>(p)->upcoming()->model()->rowCount() == 7;
    };
    shoot(QStringLiteral("schedule-fortnight"), fortnight, listed);
    shoot(QStringLiteral("schedule-marks"), fortnight, listed, [this](QWidget* p) {
        // Row 0 is today's heading, which opens nothing, so the first session is row 1.
        static_cast<CoachScheduleScreen*>(p)->openActions(1);
        menuOpen();
    });
    // The choice between fortnight and month lives in a provider in the scope, not in the screen.
    // Setting it here makes the screens built afterwards open on the month.
    scope_->notifier(scheduleShowsMonthProvider).set(true);
    shoot(QStringLiteral("schedule-month"), fortnight,
          [](QWidget* p) {
              // The total is four because today and the fourth day after it lie in the same month
              // under the test's clock.
              return static_cast<CoachScheduleScreen*>(p)->countLine()->text() == QStringLiteral("4 booked this month");
          },
          [](QWidget* p) {
              auto* screen = static_cast<CoachScheduleScreen*>(p);
              // The grid is worked from the keyboard, so it needs the focus before the keys are
              // sent.
              screen->grid()->setFocus(Qt::TabFocusReason);
              // The cursor starts on today, so one step right lands on tomorrow, the day with two
              // sessions, and Return opens it.
              test::pressKey(screen->grid(), Qt::Key_Right);
              test::pressKey(screen->grid(), Qt::Key_Return);
              // The day's list fills after the key press; waiting for its two rows keeps an empty
              // panel out of the picture.
              waitUntil([&] { return screen->daySessions()->model()->rowCount() == 2; });
          });
    scope_->notifier(scheduleShowsMonthProvider).set(false);
}

}  // namespace
}  // namespace tvl
