/*
 * Drives the global search panel in a window over a database seeded with two exercises, a food and
 * a client, whose names begin with "Be". A test opens the panel, types through search(), which
 * returns once the view has stopped searching, and reads the outcome back as row titles or as the
 * view's message. Where a test depends on the workspace mode, it waits for the provider to show it
 * before opening the panel. The last test needs no window and checks the text that says where a
 * hit is found.
 */
#include "features/search/global_search.h"

#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "support/app_fixture.h"
#include "support/insert_row.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

class GlobalSearchScreen : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(app.settingsLoaded());
        await(app.db().run([](Connection& c) {
            // This row gets a known uuid because the opener test compares the uuid it is handed
            // with ex-bench.
            insertRow(c, QStringLiteral("exercises"), QStringLiteral("Bench press"),
                      {{QStringLiteral("uuid"), QStringLiteral("ex-bench")}});
            insertRow(c, QStringLiteral("exercises"), QStringLiteral("Bent-over row"));
            insertRow(c, QStringLiteral("foods"), QStringLiteral("Beetroot"), {{QStringLiteral("archived"), qint64{0}}});
            insertRow(c, QStringLiteral("clients"), QStringLiteral("Bella Client"),
                      {{QStringLiteral("display_name"), QStringLiteral("Bella Client")}});
        }));
        ASSERT_TRUE(showWindow(1000, 700, true));
    }
    void TearDown() override {
        // The opener outlives the view it was set for, and the lambda a test installs holds a
        // reference to a local of that test, so it must be cleared before the next test.
        setSearchHitOpener(SearchKind::exercise, {});
        WindowTest::TearDown();
    }

    GlobalSearchView* open() {
        return qobject_cast<GlobalSearchView*>(showGlobalSearch(window_.get(), app.scope())->content());
    }
    // Types `text` and waits for the search of it to answer.
    void search(GlobalSearchView* view, const QString& text) {
        typeText(view->field(), text);
        view->searchNow();
        // The assertion returns from this helper alone; after a timeout the calling test still
        // goes on.
        ASSERT_TRUE(waitUntil([view] { return !view->isSearching(); }));
    }
    static QStringList names(const GlobalSearchView* view) {
        QStringList out;
        // Titles keep the order of the rows, so comparing the list checks the order of the hits
        // too.
        for (const ListTile* row : view->hitRows()) out << row->title();
        return out;
    }
    bool panelOpen() { return !OverlayHost::of(window_.get()).modalLayers().isEmpty(); }

    AppScope app;
};

TEST_F(GlobalSearchScreen, SaysWhatItWaitsForAndListsHitsByKind) {
    await(app.settings().setWorkspaceMode(WorkspaceMode::both));
    // The write being done does not mean the provider has delivered it, and the hits depend on the
    // mode.
    ASSERT_TRUE(waitUntil([&] { return app.scope().read(storedWorkspaceModeProvider) == WorkspaceMode::both; }));
    GlobalSearchView* view = open();
    EXPECT_EQ(window_->focusWidget(), view->field());
    EXPECT_EQ(view->message(), QStringLiteral("Type at least two letters."));
    // The message keeps its distance from the panel's edge.
    QCoreApplication::processEvents();
    const auto* message = view->findChild<QLabel*>(QStringLiteral("globalSearchMessage"));
    // Measured at the contents rectangle, so the label's own margin counts: a label at x 0 with a
    // left margin of 24 passes.
    EXPECT_GE(message->mapTo(view, message->contentsRect().topLeft()).x(), 24);
    // One letter keeps the hint, while "!!" is long enough to search and finds nothing. "be" stays
    // last because the headings below are read from the rows it leaves.
    const std::tuple<QString, QStringList, QString> cases[] = {
        {QStringLiteral("b"), {}, QStringLiteral("Type at least two letters.")},
        {QStringLiteral("!!"), {}, QStringLiteral("Nothing found.")},
        {QStringLiteral("be"),
         {QStringLiteral("Bench press"), QStringLiteral("Bent-over row"), QStringLiteral("Beetroot"),
          QStringLiteral("Bella Client")},
         QString()},
    };
    for (const auto& [text, hits, message] : cases) {
        SCOPED_TRACE(text.toStdString());
        search(view, text);
        EXPECT_EQ(names(view), hits);
        EXPECT_EQ(view->message(), message);
    }
    QStringList headings;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        // A heading is told from a row title by being its own upper case: "Bench press" fails,
        // "FOOD" passes. Empty text would pass as well, hence the separate test.
        if (label->text() == label->text().toUpper() && label->isVisibleTo(view) && !label->text().isEmpty()) {
            headings << label->text();
        }
    }
    EXPECT_EQ(headings, (QStringList{QStringLiteral("EXERCISE"), QStringLiteral("FOOD"), QStringLiteral("CLIENT")}));
}

TEST_F(GlobalSearchScreen, TheIndividualWorkspaceModeLeavesClientsOut) {
    await(app.settings().setWorkspaceMode(WorkspaceMode::individual));
    ASSERT_TRUE(waitUntil([&] { return app.scope().read(storedWorkspaceModeProvider) == WorkspaceMode::individual; }));
    GlobalSearchView* view = open();
    // Of the seeded rows only the client matches "bella", so an empty list means that clients were
    // left out.
    search(view, QStringLiteral("bella"));
    EXPECT_TRUE(names(view).isEmpty());
    EXPECT_EQ(view->message(), QStringLiteral("Nothing found."));
}

TEST_F(GlobalSearchScreen, ArrowsAndEnterChooseAHitAndTheNewestSearchWins) {
    GlobalSearchView* view = open();
    // Two searches in a row: the first answer arrives after the second started and is not shown over it.
    typeText(view->field(), QStringLiteral("be"));
    view->searchNow();
    typeText(view->field(), QStringLiteral("beet"));
    view->searchNow();
    ASSERT_TRUE(waitUntil([view] { return !view->isSearching(); }));
    // An answer to "be" shown late would list four rows here instead of one.
    EXPECT_EQ(names(view), QStringList{QStringLiteral("Beetroot")});

    search(view, QStringLiteral("ben"));
    // Asserted, as the steps below index rows 0 and 1.
    ASSERT_EQ(names(view), (QStringList{QStringLiteral("Bench press"), QStringLiteral("Bent-over row")}));
    pressKey(view->field(), Qt::Key_Down);
    EXPECT_EQ(window_->focusWidget(), view->hitRows().at(0));
    pressKey(view->hitRows().at(0), Qt::Key_Down);
    EXPECT_EQ(window_->focusWidget(), view->hitRows().at(1));
    pressKey(view->hitRows().at(1), Qt::Key_Up);
    pressKey(view->hitRows().at(0), Qt::Key_Up);
    EXPECT_EQ(window_->focusWidget(), view->field());

    // An exercise opens its screen where one is installed; Enter in the field takes the first hit.
    QString opened;
    setSearchHitOpener(SearchKind::exercise, [&](QWidget*, const QString& uuid) {
        opened = uuid;
        return true;
    });
    // The Up keys brought the focus back to the field, so no row is chosen and the first hit,
    // Bench press, is taken.
    pressKey(view->field(), Qt::Key_Return);
    EXPECT_EQ(opened, QStringLiteral("ex-bench"));
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }));
}

TEST_F(GlobalSearchScreen, AHitWithoutAScreenSaysWhereToFindItAndEscapeCloses) {
    GlobalSearchView* view = open();
    search(view, QStringLiteral("beet"));
    ASSERT_EQ(view->hitRows().size(), 1);
    pressKey(view->field(), Qt::Key_Down);
    pressKey(view->hitRows().at(0), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return OverlayHost::of(window_.get()).currentSnackBar() != nullptr; }));
    // The lookup throws when no label has this text, so not throwing is the check.
    EXPECT_NO_THROW(byText<QLabel>(OverlayHost::of(window_.get()).currentSnackBar(),
                                   QStringLiteral("Beetroot — open it from Nutrition, when adding to your diary.")));
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }));

    view = open();
    pressKey(view->field(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !panelOpen(); }));
}

TEST_F(GlobalSearchScreen, AFailedSearchSaysSoAndStopsTheSpinner) {
    await(app.db().run([](Connection& c) {
        // The tables go before the panel opens, so the search runs into an error rather than an
        // empty result.
        c.customStatement(QStringLiteral("DROP TABLE exercises_fts"));
        c.customStatement(QStringLiteral("DROP TABLE exercises"));
    }));
    GlobalSearchView* view = open();
    search(view, QStringLiteral("be"));
    EXPECT_TRUE(view->message().startsWith(QStringLiteral("The search failed. "))) << view->message().toStdString();
    EXPECT_FALSE(byName<QWidget>(view, QStringLiteral("globalSearchSpinner"))->isVisible());
}

TEST_F(GlobalSearchScreen, TheShortcutOpensTheSearchFromInsideTheShell) {
    auto* shell = new QLineEdit(window_.get());
    installGlobalSearchShortcut(shell, app.scope());
    shell->show();
    // Qt reports the Command key as Control and the Control key as Meta on macOS, so both are
    // tried.
    for (const Qt::KeyboardModifier modifier : {Qt::ControlModifier, Qt::MetaModifier}) {
        SCOPED_TRACE(modifier);
        // The panel took the focus in the round before, so the entry needs it back for the key to
        // start inside the shell.
        shell->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(shell, Qt::Key_K, modifier);
        ASSERT_TRUE(waitUntil([&] { return panelOpen(); }));
        pressKey(window_->focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !panelOpen(); }));
    }
}

TEST(SearchHitPlace, NamesWhereEachKindIsFound) {
    const std::pair<SearchKind, QString> cases[] = {
        {SearchKind::food, QStringLiteral("Oat milk — open it from Nutrition, when adding to your diary.")},
        {SearchKind::recipe, QStringLiteral("Oat milk — open it from Nutrition then Recipes.")},
        {SearchKind::inventory, QStringLiteral("Oat milk — open it from Inventory.")},
        {SearchKind::client, QStringLiteral("Oat milk — open it from Clients.")},
    };
    for (const auto& [kind, text] : cases) {
        EXPECT_EQ(searchHitPlaceText({kind, QStringLiteral("u"), QStringLiteral("Oat milk"), std::nullopt}), text);
    }
}

}  // namespace
}  // namespace tvl
