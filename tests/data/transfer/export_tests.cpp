/*
 * Checks the path from database rows to exported files. Rows are inserted with plain SQL into a
 * temporary database, ContactsExport or DataExport builds ExportSheet objects from them, and the
 * results are compared as typed cells or as finished CSV bytes. DataExport::zipOf then packs
 * sheets and a README, which ZipReader opens again from memory. Cells keep their type until
 * csvCell turns them into text, so many checks distinguish an empty value from a zero or an empty
 * string. On Linux, a last test runs an export in a child process whose libzip cannot be loaded.
 */
#include "data/transfer/contacts_export.h"
#include "data/transfer/data_export.h"
#include "data/transfer/export_sheet.h"

#include "data/database/tables/common.h"
#include "platform/zip/zip_archive.h"
#include "support/temp_database.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

TEST(ExportSheetTest, WritesRfc4180WithAByteOrderMarkAndNoFinalLineEnd) {
    const ExportSheet sheet{QStringLiteral("x.csv"),
                            {QStringLiteral("Date"), QStringLiteral("Notes, more")},
                            {{QStringLiteral("2026-03-04"), std::monostate{}}, {qint64(7), 80.0}}};
    // The mark is a separate literal because a hex escape takes in every hex digit after it, and
    // the "Da" of "Date" would be read as part of it. An empty cell leaves nothing after its
    // comma, and a whole double keeps its ".0".
    EXPECT_EQ(sheet.csv(), QByteArray("\xEF\xBB\xBF" "Date,\"Notes, more\"\r\n2026-03-04,\r\n7,80.0"));
    const ExportSheet empty{QStringLiteral("y.csv"), {QStringLiteral("a"), QStringLiteral("b")}, {}};
    EXPECT_EQ(empty.csv(), QByteArray("\xEF\xBB\xBF" "a,b"));
}

TEST(ExportSheetTest, CellsAreQuotedOnlyWhenTheyNeedItAndFormulasAreDefused) {
    struct Case {
        ExportCell cell;
        QString text;
    };
    // Commas, quotes and line breaks lead to quoting. Text that starts with =, +, -, @ or a tab
    // gets an apostrophe in front, so a spreadsheet does not run it as a formula; the HYPERLINK
    // case needs both, and its apostrophe goes inside the quotes. Only the first character
    // matters, so "a=b" is unchanged. Numeric cells are exempt: the number -5 stays "-5", while
    // the text "-2" becomes "'-2".
    const QList<Case> cases = {
        {QStringLiteral("plain text"), "plain text"},
        {QStringLiteral("a,b"), "\"a,b\""},
        {QStringLiteral("say \"hi\""), "\"say \"\"hi\"\"\""},
        {QStringLiteral("two\nlines"), "\"two\nlines\""},
        {QStringLiteral("cr\rhere"), "\"cr\rhere\""},
        {QStringLiteral("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\""},
        {QStringLiteral("+1"), "'+1"},
        {QStringLiteral("-2"), "'-2"},
        {QStringLiteral("@SUM(A1)"), "'@SUM(A1)"},
        {QStringLiteral("\tcmd"), "'\tcmd"},
        {QStringLiteral("a=b"), "a=b"},
        {QStringLiteral("\u00e9t\u00e9 \U0001F600"), "\u00e9t\u00e9 \U0001F600"},
        {std::monostate{}, ""},
        {qint64(-5), "-5"},
        {-2.5, "-2.5"},
        {1800.0 / 60, "30.0"},
        {100.0 / 60, "1.6666666666666667"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(csvCell(c.cell), c.text);
    }
}

// Fills the clients and leads tables directly and builds both contact sheets for the coach whose
// uuid is "coach".
class ContactsExportTest : public ::testing::Test {
protected:
    // The uuid and the email are derived from the name. Phone and referral source are left out of
    // the insert, so they come out empty in the sheet.
    void addClient(const QString& name, const QString& coach, const QStringList& tags, std::optional<qint64> deleted,
                   const QString& status, std::optional<QDate> started = std::nullopt) {
        // Ten o'clock local time on the start day. The 0 is never stored, since a client without a
        // start date gets NULL in the insert below.
        const qint64 start = started ? QDateTime(*started, QTime(10, 0)).toMSecsSinceEpoch() : 0;
        await(temp.db().run([=](Connection& c) {
            // No coach row is ever inserted, so with foreign keys enforced the insert could be
            // refused.
            c.customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.customStatement(
                QStringLiteral("INSERT INTO clients (uuid, created_at, updated_at, deleted_at, coach_uuid, display_name, "
                               "status, tags, start_date, email) VALUES (?, 1, 1, ?, ?, ?, ?, ?, ?, ?)"),
                {SqlValue(name + QStringLiteral("-uuid")), deleted ? SqlValue(*deleted) : SqlValue(), SqlValue(coach),
                 SqlValue(name), SqlValue(status), SqlValue(StringSetConverter::toSql(tags)),
                 started ? SqlValue(start) : SqlValue(), SqlValue(name.toLower() + QStringLiteral("@example.org"))});
        }));
    }
    // A lead counts as converted when it carries a client uuid; without one the column is NULL.
    // The coach is fixed, so every lead belongs to the sheets under test.
    void addLead(const QString& name, std::optional<QString> converted, std::optional<qint64> deleted = std::nullopt) {
        await(temp.db().run([=](Connection& c) {
            c.customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.customStatement(QStringLiteral("INSERT INTO leads (uuid, created_at, updated_at, deleted_at, coach_uuid, "
                                             "name, status, converted_client_uuid) VALUES (?, 1, 1, ?, 'coach', ?, "
                                             "'newLead', ?)"),
                              {SqlValue(name + QStringLiteral("-lead")), deleted ? SqlValue(*deleted) : SqlValue(),
                               SqlValue(name), converted ? SqlValue(*converted) : SqlValue()});
        }));
    }
    QList<ExportSheet> sheets() { return await(ContactsExport(temp.database()).buildSheets(QStringLiteral("coach"))); }

    TempDatabase temp;
};

TEST_F(ContactsExportTest, ACoachWithoutContactsGetsTwoHeaderOnlySheets) {
    const QList<ExportSheet> s = sheets();
    // Both sheets are built even when there is nothing to list, and each still carries its header
    // line.
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].fileName, QStringLiteral("clients.csv"));
    EXPECT_EQ(s[1].fileName, QStringLiteral("enquiries.csv"));
    EXPECT_TRUE(s[0].rows.isEmpty());
    EXPECT_TRUE(s[1].rows.isEmpty());
    EXPECT_EQ(s[0].csv(), QByteArray("\xEF\xBB\xBF" "name,email,phone,status,tags,started (ISO 8601),referral source"));
}

TEST_F(ContactsExportTest, ClientsOfAnyStatusInNameOrderWithSortedTagsAndNoDeletedOnes) {
    // Zoe goes in before Adam and tag "b" before "A", so the expected order cannot come from
    // insertion. "Gone" has a deletion time and "Other" has a different coach, which leaves two of
    // the four; being archived does not exclude a client.
    addClient(QStringLiteral("Zoe"), QStringLiteral("coach"), {QStringLiteral("b"), QStringLiteral("A")}, std::nullopt,
              QStringLiteral("archived"), QDate(2026, 2, 3));
    addClient(QStringLiteral("Adam"), QStringLiteral("coach"), {}, std::nullopt, QStringLiteral("active"));
    addClient(QStringLiteral("Gone"), QStringLiteral("coach"), {}, 5, QStringLiteral("active"));
    addClient(QStringLiteral("Other"), QStringLiteral("someone else"), {}, std::nullopt, QStringLiteral("active"));
    const ExportSheet clients = sheets()[0];
    ASSERT_EQ(clients.rows.size(), 2);
    // Missing contact details are expected as empty text cells here, not as std::monostate, which
    // the data sheets use for missing values.
    EXPECT_EQ(clients.rows[0], (QList<ExportCell>{QStringLiteral("Adam"), QStringLiteral("adam@example.org"), QString(),
                                                   QStringLiteral("active"), QString(), QString(), QString()}));
    EXPECT_EQ(clients.rows[1], (QList<ExportCell>{QStringLiteral("Zoe"), QStringLiteral("zoe@example.org"), QString(),
                                                   QStringLiteral("archived"), QStringLiteral("A; b"),
                                                   QStringLiteral("2026-02-03"), QString()}));
}

TEST_F(ContactsExportTest, LeadsSayWhetherTheyBecameClients) {
    addLead(QStringLiteral("Open lead"), std::nullopt);
    // No client with this uuid exists, so the "yes" has to come from the lead's own column and not
    // from a lookup.
    addLead(QStringLiteral("Converted"), QStringLiteral("client-uuid"));
    addLead(QStringLiteral("Deleted"), std::nullopt, 9);
    const ExportSheet leads = sheets()[1];
    // The deleted lead is dropped, and the other two come back by name, the reverse of the order
    // they were added in.
    ASSERT_EQ(leads.rows.size(), 2);
    EXPECT_EQ(leads.rows[0].front(), ExportCell(QStringLiteral("Converted")));
    EXPECT_EQ(leads.rows[0].back(), ExportCell(QStringLiteral("yes")));
    EXPECT_EQ(leads.rows[1].back(), ExportCell(QStringLiteral("no")));
}

// A profile's records written straight into their tables (foreign keys off), one kind of record per statement.
class DataExportTest : public ::testing::Test {
protected:
    // Foreign keys are switched off on each call because the tests insert children without their
    // parents, such as logs of a profile that has no row. The arguments fill the question marks in
    // order, and the call waits until the statement is done.
    void exec(const QString& sql, const QList<SqlValue>& args = {}) {
        await(temp.db().run([sql, args](Connection& c) {
            c.customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.customStatement(sql, args);
        }));
    }
    // Milliseconds since the epoch for a local time in March 2026: at(4, 9) is 09:00 on the 4th.
    // The sheets are expected to show that same local date.
    static qint64 at(int day, int hour, int minute = 0) {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute)).toMSecsSinceEpoch();
    }
    // The keys are a set, so the order in which a test names them cannot influence the order of
    // the sheets.
    QList<ExportSheet> sheets(QSet<QString> keys) {
        return await(DataExport(temp.database()).buildSheets(QStringLiteral("p"), std::move(keys)));
    }
    TempDatabase temp;
};

TEST_F(DataExportTest, CardioGoalsAndFastsInTheirStoredUnits) {
    exec(QStringLiteral("INSERT INTO exercises (uuid, created_at, updated_at, name) VALUES ('run', 1, 1, 'Running')"));
    // c1 is the later run and must come first. c3 belongs to another profile and must not appear.
    // The 1800 seconds become 30.0 minutes and the 5000 metres 5.0 km, while c2's 100 seconds give
    // 1.6666666666666667 and its NULL distance an empty cell.
    exec(QStringLiteral("INSERT INTO cardio_logs (uuid, created_at, updated_at, profile_uuid, exercise_uuid, started_at, "
                        "duration_seconds, distance_metres, notes) VALUES ('c1', 1, 1, 'p', 'run', ?, 1800, 5000, "
                        "'easy, \"slow\"'), ('c2', 1, 1, 'p', 'run', ?, 100, NULL, NULL), ('c3', 1, 1, 'other', "
                        "'run', ?, 60, NULL, NULL)"),
         {at(4, 9), at(3, 9), at(5, 9)});
    // The three goals cover the three answers in the achieved column: not achieved gives "no",
    // achieved without a time gives "yes", and achieved with a time gives the date. Their creation
    // times 3, 2 and 1 put the newest first.
    exec(QStringLiteral("INSERT INTO user_goals (uuid, created_at, updated_at, profile_uuid, title, goal_kind, achieved, "
                        "achieved_at) VALUES ('g1', 3, 3, 'p', 'Open', 'weight', 0, NULL), ('g2', 2, 2, 'p', 'Done', "
                        "'weight', 1, NULL), ('g3', 1, 1, 'p', 'Dated', 'weight', 1, ?)"),
         {at(2, 12)});
    // f1 runs from 20:00 to 12:00 the next day, 16 hours, exactly its goal of 57600 seconds. f2
    // has no end and is still running.
    exec(QStringLiteral("INSERT INTO fasting_sessions (uuid, created_at, updated_at, profile_uuid, kind, goal_seconds, "
                        "started_at, ended_at, reached_goal) VALUES ('f1', 1, 1, 'p', 'sixteenEight', 57600, ?, ?, 1), "
                        "('f2', 1, 1, 'p', 'sixteenEight', 57600, ?, NULL, 0)"),
         {at(1, 20), at(2, 12), at(6, 20, 5)});
    // Four keys give three sheets, because an unknown key is passed over without an error.
    const QList<ExportSheet> s = sheets({"cardio", "goals", "fasting", "no such sheet"});
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].fileName, QStringLiteral("cardio.csv"));
    EXPECT_EQ(s[0].csv(), QByteArray("\xEF\xBB\xBF"
                                     "Date,Activity,Duration (minutes),Distance (km),Average heart rate (bpm),"
                                     "Maximum heart rate (bpm),Estimated energy (kcal),Notes\r\n"
                                     "2026-03-04,Running,30.0,5.0,,,,\"easy, \"\"slow\"\"\"\r\n"
                                     "2026-03-03,Running,1.6666666666666667,,,,,"));
    ASSERT_EQ(s[1].rows.size(), 3);
    QStringList achieved;
    for (const QList<ExportCell>& row : s[1].rows) achieved << csvCell(row[8]);
    EXPECT_EQ(achieved, (QStringList{"no", "yes", "2026-03-02"}));
    ASSERT_EQ(s[2].rows.size(), 2);
    // The running fast started later and so comes first. Its end and its elapsed hours are empty,
    // not zero, while the goal is still given in hours.
    EXPECT_EQ(s[2].rows[0], (QList<ExportCell>{QStringLiteral("2026-03-06 20:05"), std::monostate{},
                                                QStringLiteral("sixteenEight"), 16.0, std::monostate{},
                                                QStringLiteral("no"), std::monostate{}}));
    // Goal and elapsed hours of the finished fast, joined into one text so a failure shows both.
    EXPECT_EQ(csvCell(s[2].rows[1][3]) + u'|' + csvCell(s[2].rows[1][4]), QStringLiteral("16.0|16.0"));
}

TEST_F(DataExportTest, FoodLogItemsByKindWithTheirFigures) {
    exec(QStringLiteral("INSERT INTO food_logs (uuid, created_at, updated_at, profile_uuid, for_date) VALUES ('l1', 1, 1, "
                        "'p', ?)"),
         {at(4, 0)});
    exec(QStringLiteral("INSERT INTO foods (uuid, created_at, updated_at, name) VALUES ('oats', 1, 1, 'Oats')"));
    // Amounts are per 100 g, so the 50 g item below should give 380 * 50 / 100 = 190 kcal and 13 *
    // 50 / 100 = 6.5 g of protein.
    exec(QStringLiteral("INSERT INTO food_nutrients (uuid, created_at, updated_at, food_uuid, nutrient_key, amount) VALUES "
                        "('n1', 1, 1, 'oats', 'energy_kcal', 380), ('n2', 1, 1, 'oats', 'protein', 13)"));
    // i1 points to a food and takes its figures from there. i2 has no food, only a label and its
    // own energy figure.
    exec(QStringLiteral("INSERT INTO food_log_items (uuid, created_at, updated_at, food_log_uuid, slot, food_uuid, "
                        "quantity, grams_resolved, sort_order, ad_hoc_label, ad_hoc_kcal) VALUES "
                        "('i1', 1, 1, 'l1', 'breakfast', 'oats', 1, 50, 0, NULL, NULL), "
                        "('i2', 1, 1, 'l1', 'snack', NULL, 1, 0, 1, 'Bar', 200)"));
    const QList<ExportSheet> s = sheets({"food-log"});
    ASSERT_EQ(s.size(), 1);
    ASSERT_EQ(s[0].rows.size(), 2);
    // Nutrients with no stored amount for this food stay empty, so the sheet does not claim a
    // zero.
    EXPECT_EQ(s[0].rows[0], (QList<ExportCell>{QStringLiteral("2026-03-04"), QStringLiteral("breakfast"),
                                                QStringLiteral("Oats"), QStringLiteral("food"), 1.0, 50.0, 190.0, 6.5,
                                                std::monostate{}, std::monostate{}, std::monostate{}}));
    EXPECT_EQ(s[0].rows[1][3], ExportCell(QStringLiteral("quick entry")));
    // The quick entry's stored weight of 0 is shown as empty, and its 200 kcal are taken as they
    // are, with no scaling by weight.
    EXPECT_EQ(s[0].rows[1][5], ExportCell(std::monostate{}));
    EXPECT_EQ(s[0].rows[1][6], ExportCell(200.0));
}

TEST_F(DataExportTest, ZipHoldsTheChosenSheetsInOrderThenTheReadme) {
    // A fixed time, down to the 250 milliseconds, lets the README's "Written" line be compared
    // exactly.
    const QDateTime now(QDate(2026, 3, 4), QTime(9, 5, 7, 250));
    {
        // With no sheets the archive still holds the README, whose list of files then ends right
        // after its heading.
        std::unique_ptr<ZipReader> zip = ZipReader::openBytes(DataExport::zipOf({}, now));
        ASSERT_EQ(zip->count(), 1);
        EXPECT_EQ(zip->entry(0).name, QStringLiteral("README.txt"));
        EXPECT_TRUE(QString::fromUtf8(zip->readAll(0, -1)).endsWith(QStringLiteral("\n\nFiles:\n")));
    }
    // The keys are jumbled and the tables are empty: every requested sheet must still be built, in
    // the exporter's own order.
    QList<ExportSheet> all = sheets({"labs", "medical", "measurements", "sets", "goals", "fasting", "cardio", "food-log"});
    QStringList names;
    for (const ExportSheet& sheet : all) names << sheet.fileName;
    EXPECT_EQ(names, (QStringList{"measurements.csv", "food-log.csv", "sets.csv", "cardio.csv", "goals.csv",
                                  "medical.csv", "labs.csv", "fasting.csv"}));
    // One row added by hand makes the README's counts differ, 1 for the first sheet and 0 for the
    // second.
    all[0].rows.append({QStringLiteral("2026-03-04")});
    std::unique_ptr<ZipReader> zip = ZipReader::openBytes(DataExport::zipOf(all, now));
    // Eight sheets at indexes 0 to 7, then the README at index 8.
    ASSERT_EQ(zip->count(), 9);
    EXPECT_EQ(zip->readAll(0, -1), all[0].csv());
    const QString readme = QString::fromUtf8(zip->readAll(8, -1));
    EXPECT_TRUE(readme.startsWith(QStringLiteral("Tarvolin \u2014 data export\nWritten 2026-03-04T09:05:07.250\n\n")));
    EXPECT_TRUE(readme.contains(QStringLiteral("Files:\n  measurements.csv \u2014 1 rows\n  food-log.csv \u2014 0 rows\n")));
}

#if defined(Q_OS_LINUX) && defined(TVL_LIBZIP_FILE)
// Writes an export and leaves with its failure on stderr and code 3, or with code 0 when it was written.
[[noreturn]] void exportThenExit() {
    try {
        // No sheets are needed to reach libzip, since even an empty export writes the README into
        // an archive.
        DataExport::zipOf({}, QDateTime::currentDateTime());
    } catch (const TvlError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // std::_Exit runs no exit handlers and need not flush streams, so the message is pushed
        // out first for the parent to match.
        std::fflush(stderr);
        std::_Exit(3);
    }
    // A successful export ends with 0, which fails the test's demand for code 3.
    std::_Exit(0);
}

// libzip is opened at the first archive, not when the program starts. Started where the loader finds a broken
// copy of it first, the program still runs, and an export says what is missing. The export runs in a new process
// started for the purpose (the death test's own), since this one may have opened libzip already; it would not start
// at all if the program still linked libzip.
TEST(DataExportDeathTest, WithoutTheZipLibraryAnExportSaysWhy) {
    // In this style the child is a fresh start of the test program that runs this test again up to
    // the death check, not a plain fork that would inherit libraries already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir libraries;
    ASSERT_TRUE(libraries.isValid());
    {
        // The inner block closes the file on leaving, so its content is written out before the
        // child starts.
        QFile broken(libraries.filePath(QStringLiteral(TVL_LIBZIP_FILE)));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a shared object");
    }
    // Asked separately because qgetenv returns an empty value both for an unset variable and for
    // one set to nothing.
    const bool wasSet = qEnvironmentVariableIsSet("LD_LIBRARY_PATH");
    const QByteArray saved = qgetenv("LD_LIBRARY_PATH");
    // The loader takes this path in when a process starts, so the change is meant for the child,
    // which inherits it; this process keeps the libraries it has.
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(libraries.path()));
    // Both conditions must hold: exit code 3, and the reason with the library's file name on
    // stderr.
    EXPECT_EXIT(exportThenExit(), ::testing::ExitedWithCode(3), "The ZIP library could not be loaded: .*" TVL_LIBZIP_FILE);
    // Restored so later tests and the processes they start see the old environment. EXPECT_EXIT
    // does not leave the function on failure, so this runs either way.
    if (wasSet)
        qputenv("LD_LIBRARY_PATH", saved);
    else
        qunsetenv("LD_LIBRARY_PATH");
}
#endif

}  // namespace
}  // namespace tvl
