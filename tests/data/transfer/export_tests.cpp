#include "data/transfer/contacts_export.h"
#include "data/transfer/export_sheet.h"

#include "data/database/tables/common.h"
#include "support/temp_database.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;
using test::TempDatabase;

TEST(ExportSheetTest, WritesRfc4180WithAByteOrderMarkAndNoFinalLineEnd) {
    const ExportSheet sheet{QStringLiteral("x.csv"),
                            {QStringLiteral("Date"), QStringLiteral("Notes, more")},
                            {{QStringLiteral("2026-03-04"), std::monostate{}}, {qint64(7), 80.0}}};
    EXPECT_EQ(sheet.csv(), QByteArray("\xEF\xBB\xBF" "Date,\"Notes, more\"\r\n2026-03-04,\r\n7,80.0"));
    const ExportSheet empty{QStringLiteral("y.csv"), {QStringLiteral("a"), QStringLiteral("b")}, {}};
    EXPECT_EQ(empty.csv(), QByteArray("\xEF\xBB\xBF" "a,b"));
}

TEST(ExportSheetTest, CellsAreQuotedOnlyWhenTheyNeedItAndFormulasAreDefused) {
    struct Case {
        ExportCell cell;
        QString text;
    };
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

class ContactsExportTest : public ::testing::Test {
protected:
    void addClient(const QString& name, const QString& coach, const QStringList& tags, std::optional<qint64> deleted,
                   const QString& status, std::optional<QDate> started = std::nullopt) {
        const qint64 start = started ? QDateTime(*started, QTime(10, 0)).toMSecsSinceEpoch() : 0;
        await(temp.db().run([=](Connection& c) {
            c.customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
            c.customStatement(
                QStringLiteral("INSERT INTO clients (uuid, created_at, updated_at, deleted_at, coach_uuid, display_name, "
                               "status, tags, start_date, email) VALUES (?, 1, 1, ?, ?, ?, ?, ?, ?, ?)"),
                {SqlValue(name + QStringLiteral("-uuid")), deleted ? SqlValue(*deleted) : SqlValue(), SqlValue(coach),
                 SqlValue(name), SqlValue(status), SqlValue(StringSetConverter::toSql(tags)),
                 started ? SqlValue(start) : SqlValue(), SqlValue(name.toLower() + QStringLiteral("@example.org"))});
        }));
    }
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
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].fileName, QStringLiteral("clients.csv"));
    EXPECT_EQ(s[1].fileName, QStringLiteral("enquiries.csv"));
    EXPECT_TRUE(s[0].rows.isEmpty());
    EXPECT_TRUE(s[1].rows.isEmpty());
    EXPECT_EQ(s[0].csv(), QByteArray("\xEF\xBB\xBF" "name,email,phone,status,tags,started (ISO 8601),referral source"));
}

TEST_F(ContactsExportTest, ClientsOfAnyStatusInNameOrderWithSortedTagsAndNoDeletedOnes) {
    addClient(QStringLiteral("Zoe"), QStringLiteral("coach"), {QStringLiteral("b"), QStringLiteral("A")}, std::nullopt,
              QStringLiteral("archived"), QDate(2026, 2, 3));
    addClient(QStringLiteral("Adam"), QStringLiteral("coach"), {}, std::nullopt, QStringLiteral("active"));
    addClient(QStringLiteral("Gone"), QStringLiteral("coach"), {}, 5, QStringLiteral("active"));
    addClient(QStringLiteral("Other"), QStringLiteral("someone else"), {}, std::nullopt, QStringLiteral("active"));
    const ExportSheet clients = sheets()[0];
    ASSERT_EQ(clients.rows.size(), 2);
    EXPECT_EQ(clients.rows[0], (QList<ExportCell>{QStringLiteral("Adam"), QStringLiteral("adam@example.org"), QString(),
                                                   QStringLiteral("active"), QString(), QString(), QString()}));
    EXPECT_EQ(clients.rows[1], (QList<ExportCell>{QStringLiteral("Zoe"), QStringLiteral("zoe@example.org"), QString(),
                                                   QStringLiteral("archived"), QStringLiteral("A; b"),
                                                   QStringLiteral("2026-02-03"), QString()}));
}

TEST_F(ContactsExportTest, LeadsSayWhetherTheyBecameClients) {
    addLead(QStringLiteral("Open lead"), std::nullopt);
    addLead(QStringLiteral("Converted"), QStringLiteral("client-uuid"));
    addLead(QStringLiteral("Deleted"), std::nullopt, 9);
    const ExportSheet leads = sheets()[1];
    ASSERT_EQ(leads.rows.size(), 2);
    EXPECT_EQ(leads.rows[0].front(), ExportCell(QStringLiteral("Converted")));
    EXPECT_EQ(leads.rows[0].back(), ExportCell(QStringLiteral("yes")));
    EXPECT_EQ(leads.rows[1].back(), ExportCell(QStringLiteral("no")));
}

}  // namespace
}  // namespace tvl
