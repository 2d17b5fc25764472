/*
 * Clicks through a DataExportCard on a full app fixture and opens the zip files it writes. The
 * export button stays disabled until a profile row exists, so the tests call addProfile before
 * exporting. A test then switches sheets off with the chips, scripts the answer of the save
 * dialog, clicks and waits for the message or the error label. The archive is read back with
 * ZipReader, so file names and their order are checked on the real output.
 */
#include "features/settings/data_export_card.h"

#include "platform/ui/chips.h"
#include "platform/zip/zip_archive.h"
#include "features/settings/card_screenshots.h"
#include "support/app_fixture.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using namespace test;

class DataExportCardTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ASSERT_TRUE(out.isValid());
        // The date of this clock ends up in the suggested file name, tarvolin-data-2026-03-04.zip.
        app.clock().setNow(QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        card = std::make_unique<DataExportCard>(app.scope());
        card->resize(600, 500);
        card->show();
    }
    void TearDown() override {
        card.reset();
        WidgetTest::TearDown();
    }
    // Inserts the profile row directly and names the changed table with the statement, then waits
    // until the button has reacted. Without that wait a following click could hit a button that is
    // still disabled.
    void addProfile() {
        await(app.db().run([](Connection& c) {
            c.customStatement(QStringLiteral("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name) "
                                             "VALUES ('p', 1, 1, 'Sam')"),
                              {}, {QStringLiteral("user_profiles")});
        }));
        ASSERT_TRUE(waitUntil([this] { return button()->isEnabled(); }));
    }
    QWidget* button() { return byName(card.get(), QStringLiteral("exportSpreadsheets")); }
    QString shown(const char* name) {
        auto* label = byName<QLabel>(card.get(), QString::fromLatin1(name));
        return label->isVisibleTo(card.get()) ? label->text() : QString();
    }
    // Keeps the order in which the archive lists its entries, so comparing the result also checks
    // the order.
    QStringList entriesOf(const QString& path) {
        QStringList names;
        std::unique_ptr<ZipReader> zip = ZipReader::openFile(path);
        for (qint64 i = 0; i < zip->count(); ++i) names << zip->entry(i).name;
        return names;
    }

    // Declared before the card, so the scope outlives it.
    AppScope app;
    QTemporaryDir out;
    std::unique_ptr<DataExportCard> card;
};

TEST_F(DataExportCardTest, TheButtonWaitsForAPrimaryProfile) {
    EXPECT_FALSE(button()->isEnabled());
    addProfile();
    EXPECT_TRUE(button()->isEnabled());
}

TEST_F(DataExportCardTest, ExportsTheChosenSheetsInTheirFixedOrder) {
    addProfile();
    // The chips start switched on, so these clicks leave the medical and lab sheets out.
    click(byName(card.get(), QStringLiteral("include-medical")));
    click(byName(card.get(), QStringLiteral("include-labs")));
    const QString path = QDir(out.path()).filePath(QStringLiteral("export.zip"));
    app.services().answerSaveFile(path);
    click(button());
    ASSERT_TRUE(waitUntil([this] { return !shown("dataExportMessage").isEmpty(); }));
    EXPECT_EQ(app.services().saveFileRequests().last().startPath.section(u'/', -1),
              QStringLiteral("tarvolin-data-2026-03-04.zip"));
    EXPECT_EQ(entriesOf(path), (QStringList{"measurements.csv", "food-log.csv", "sets.csv", "cardio.csv", "goals.csv",
                                           "fasting.csv", "README.txt"}));
    // The README is not counted: seven entries make 6 files. The rows are 0 because only a profile
    // was added.
    EXPECT_EQ(shown("dataExportMessage"),
              QStringLiteral("6 files, 0 rows in total, saved to ") + QDir::toNativeSeparators(path));
    EXPECT_TRUE(button()->isEnabled());
}

TEST_F(DataExportCardTest, NothingChosenStillWritesTheReadme) {
    addProfile();
    // One click on each chip switches all of them off.
    for (TvlChip* chip : card->findChildren<TvlChip*>()) click(chip);
    const QString path = QDir(out.path()).filePath(QStringLiteral("empty.zip"));
    app.services().answerSaveFile(path);
    click(button());
    ASSERT_TRUE(waitUntil([this] { return !shown("dataExportMessage").isEmpty(); }));
    EXPECT_EQ(entriesOf(path), QStringList{QStringLiteral("README.txt")});
    EXPECT_TRUE(shown("dataExportMessage").startsWith(QStringLiteral("0 files, 0 rows in total, saved to ")));
}

TEST_F(DataExportCardTest, CancellingTheSaveDialogShowsNothingAndAFailedWriteSaysSo) {
    addProfile();
    click(button());  // no answer scripted: the dialog is cancelled
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_TRUE(shown("dataExportMessage").isEmpty());
    EXPECT_TRUE(shown("dataExportError").isEmpty());

    // The parent folders do not exist, so the write must fail; the last check makes sure the
    // export did not create them.
    app.services().answerSaveFile(QDir(out.path()).filePath(QStringLiteral("no/such/folder/x.zip")));
    click(button());
    ASSERT_TRUE(waitUntil([this] { return !shown("dataExportError").isEmpty(); }));
    EXPECT_TRUE(shown("dataExportError").startsWith(QStringLiteral("The export did not finish: ")));
    EXPECT_TRUE(shown("dataExportError").endsWith(QStringLiteral(". Nothing was changed.")));
    EXPECT_TRUE(button()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(QDir(out.path()).filePath(QStringLiteral("no"))));
}

TEST_F(DataExportCardTest, Screenshots) {
    addProfile();
    const QString path = QDir(out.path()).filePath(QStringLiteral("export.zip"));
    app.services().answerSaveFile(path);
    click(button());
    ASSERT_TRUE(waitUntil([this] { return !shown("dataExportMessage").isEmpty(); }));
    // Switched off after the export, so the pictures show the finished message together with an
    // unselected chip.
    click(byName(card.get(), QStringLiteral("include-labs")));
    saveCardScreenshots(card.get(), QStringLiteral("data_export_card"), [](bool dark) { applyTheme(dark); });
}

}  // namespace
}  // namespace tvl
