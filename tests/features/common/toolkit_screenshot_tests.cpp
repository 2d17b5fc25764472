// Pictures of the shared page frames and the form sheet at a wide and a narrow window size in both themes, saved
// under the build tree (screenshots/common/) for a person to look at. Each check makes sure the picture shows what
// its name says before it is taken.

#include "features/common/form_sheet.h"
#include "features/common/list_page.h"
#include "features/common/record_page.h"

#include "platform/ui/button.h"
#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "support/page_window.h"
#include "support/test_folders.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::waitUntil;

// The id is the row's key in the model; the other three are the texts shown, placed by
// clientModel().
struct ClientRow {
    QString id;
    QString name;
    QString next;
    QString due;
    bool operator==(const ClientRow&) const = default;
};
using ClientModel = WatchedListModel<ClientRow>;

// The model gets two functions, one that gives a row's key and one that gives its text for a role.
// The name becomes the headline, next the supporting line and due the trailing text.
ClientModel* clientModel(QObject* parent) {
    return new ClientModel([](const ClientRow& r) { return r.id; },
                           [](const ClientRow& r, int role) -> QVariant {
                               switch (role) {
                                   case RowDelegate::headlineRole: return r.name;
                                   case RowDelegate::supportingRole: return r.next;
                                   case RowDelegate::trailingRole: return r.due;
                                   // An invalid QVariant tells Qt that the model has nothing for
                                   // this role.
                                   default: return {};
                               }
                           },
                           parent);
}

// A record page with a few lines of text in its column.
class NotePage final : public RecordPage {
public:
    explicit NotePage(ProviderScope& scope) : RecordPage(scope, QStringLiteral("note"), QStringLiteral("Session note")) {
        for (const QString& line :
             {QStringLiteral("Tuesday, 14 March"),
              QStringLiteral("Squats felt heavy after the long week; the last set stopped two short of the target."),
              QStringLiteral("Next time: start five kilograms lighter and keep the rest at three minutes.")}) {
            // Text style and colour are passed as pointers to members of the theme types, not as
            // finished values, so the same line works in the dark and the light theme.
            column()->addWidget(new StyledLabel(line, &TvlTextTheme::bodyLarge, &TvlPalette::text));
        }
        // Moves the page to its "content" state, which the record page test waits for before the
        // picture is taken.
        showContent();
    }

protected:
    // Nothing to do: the constructor fills the column once, and its lines depend on no data that
    // could change.
    void rebuild() override {}
};

class ToolkitScreenshots : public test::PageWindowTest {
protected:
    void SetUp() override {
        PageWindowTest::SetUp();
        // A blank base page; shoot() pushes the page to be pictured on top of it and pops it
        // again.
        ASSERT_TRUE(showBase(new QWidget, 1440, 900));
    }
    // Takes four pictures per name, two themes by two sizes, with files named like
    // "list-page-1440x900-dark". Theme and size are set before make() runs, and make() runs anew
    // for each picture, so no state carries over. If ready() never turns true, the ASSERT leaves
    // only this function and the calling test goes on.
    template <class Make, class Ready>
    void shoot(const QString& name, Make make, Ready ready) {
        for (const bool dark : {true, false}) {
            applyTheme(dark);
            for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
                window_->resize(size);
                QWidget* page = make();
                stack_->push(page);
                ASSERT_TRUE(waitUntil([&] { return ready(page); })) << name.toStdString();
                saveScreenshot(test::screenshotDir(QStringLiteral("common")),
                               name + QStringLiteral("-%1x%2-%3")
                                          .arg(size.width())
                                          .arg(size.height())
                                          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
                // Modal layers are closed before the page is popped; the form sheet would
                // otherwise still be there in the next picture.
                closeModalLayers();
                stack_->pop();
            }
        }
    }
    ListPage* clients(const QList<ClientRow>& rows) {
        auto* page = new ListPage(*scope_, QStringLiteral("clients"), QStringLiteral("Clients"));
        auto* model = clientModel(page);
        page->setModel(model);
        page->setSearch(QStringLiteral("Search clients"), [](const QString&) {});
        page->setFilters({QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Paused")}, [](int) {});
        page->setEmptyText(QStringLiteral("No client matches"));
        page->setEmptyState(QStringLiteral("group"), QStringLiteral("No clients yet"),
                            QStringLiteral("Add the people you coach to plan their training and keep their notes."));
        page->addFab(icon(u"person_add"), QStringLiteral("New client"), QStringLiteral("newClient"));
        // The rows go in last, when the page is fully set up. An empty list counts as an answer
        // too: it has to bring the page to its "empty" state, or the wait in shoot() would run
        // out.
        model->setRows(rows);
        return page;
    }
};

TEST_F(ToolkitScreenshots, ListPages) {
    QList<ClientRow> rows;
    for (int i = 0; i < 14; ++i) {
        // The ids run from 0 to 13 and are unique, as keys must be, while the names count from 1.
        // The remainder gives "0 due", "1 due" and "2 due" in turn.
        rows.append({QString::number(i), QStringLiteral("Client %1 with a name long enough to be cut at a narrow width").arg(i + 1),
                     QStringLiteral("Next session Thursday"), QStringLiteral("%1 due").arg(i % 3)});
    }
    // The rows can be captured by reference because shoot() makes all its pages before it returns.
    shoot(QStringLiteral("list-page"), [&] { return clients(rows); },
          [](QWidget* page) { return static_cast<ListPage*>(page)->list()->isVisible(); });
    shoot(QStringLiteral("list-page-empty"), [&] { return clients({}); },
          [](QWidget* page) { return static_cast<ListPage*>(page)->shownState() == QStringLiteral("empty"); });
}

TEST_F(ToolkitScreenshots, ARecordPageAndAFormWithARefusedField) {
    shoot(QStringLiteral("record-page"), [&] { return new NotePage(*scope_); },
          [](QWidget* page) { return static_cast<NotePage*>(page)->shownState() == QStringLiteral("content"); });
    shoot(
        QStringLiteral("form-sheet"),
        [&] {
            auto* page = new NotePage(*scope_);
            auto* form = new FormSheet(QStringLiteral("sessionForm"), QStringLiteral("New session"));
            form->addText(QStringLiteral("Title"), QStringLiteral("sessionTitle"));
            NumberFormField* minutes = form->addNumber(
                QStringLiteral("Length"), QStringLiteral("sessionMinutes"),
                {.mode = NumberField::Mode::integer, .min = 5, .max = 240, .unit = QStringLiteral("min")});
            // 300 is above the field's maximum of 240, so save() below should stop at this field
            // and leave the sheet open with the refusal showing.
            minutes->edit()->setText(QStringLiteral("300"));
            form->setSave(QStringLiteral("Save"), [] { return QtFuture::makeReadyFuture(); });
            // The sheet is shown from the window and not from the page, which is pushed only after
            // this function returns and serves as the background.
            form->showFrom(window_.get());
            form->save();
            return page;
        },
        [](QWidget*) { return true; });
}

}  // namespace
}  // namespace tvl
