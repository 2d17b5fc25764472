/*
 * Checks the layer between typed table classes and SQLite: the SQL text made from a table
 * definition, the identity of tables and aliases, the checks on a companion before it is written,
 * and the mapping of stored rows back to records. Tests of definitions, equality and text forms
 * work on plain objects. The others hand a lambda to the database's run, which gives it a
 * connection, and await the result or the exception. The Validation fixture owns a temporary
 * database and turns validation failures into text, and Mapping inherits both. Several tests rely
 * on the one settings row a new database already holds.
 */
#include "platform/sql/value_text.h"
#include "profile_tables.g.h"
#include "support/temp_database.h"
#include "support/test_folders.h"
#include "system_tables.g.h"

#include <QDir>
#include <QFile>

#include <limits>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using test::await;

// 36 characters long, the exact length the uuid columns accept, so a test that uses it can fail
// only for the reason it sets up.
const QString kRowUuid = QStringLiteral("0b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");

// Collects expected statements from each .txt file in the golden folder, one per line as entity
// name, tab, statement. A name that occurs twice keeps the text read last. A missing folder gives
// an empty hash, which the caller notices as a table without golden text.
QHash<QString, QString> readGoldenTexts() {
    QHash<QString, QString> out;
    const QDir dir(test::testDataDir() + QStringLiteral("/data/database/golden"));
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        // A file that can't be opened is skipped without a message here; its tables then fail the
        // lookup in the test. Text mode turns CRLF into LF, so that a statement doesn't end in a
        // stray carriage return.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            // Only the first tab separates, so a later one would stay part of the statement. A
            // line with no tab (-1) or with an empty name (0) is dropped by the test below.
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (tab > 0) out.insert(line.left(tab), line.mid(tab + 1));
        }
    }
    return out;
}

// Compares in one direction: each table needs a golden text, but a golden text with no table left
// goes unnoticed. A deliberate change to a table definition has to be made in the golden text too.
TEST(TableDefinition, EveryTableMatchesItsGoldenText) {
    TvlDatabase db(std::nullopt);
    const QHash<QString, QString> golden = readGoldenTexts();
    const QList<const TableInfo*> tables = db.allSchemaEntities();
    ASSERT_FALSE(tables.isEmpty());
    for (const TableInfo* table : tables) {
        // ASSERT ends the test at the first table without a text, since there is nothing to
        // compare it with. A differing text is only an EXPECT, so one run reports each table that
        // changed.
        ASSERT_TRUE(golden.contains(table->entityName())) << "no golden text for " << table->entityName().toStdString();
        EXPECT_EQ(table->createTableStatement(), golden.value(table->entityName())) << table->entityName().toStdString();
    }
    // The names an open checks a file against are the same tables, in the same order.
    QStringList names;
    // Comparing two lists rather than two sets makes order count: the same names in another order
    // fail as well.
    for (const char* name : TvlDatabase::schemaEntityNames()) names << QLatin1String(name);
    QStringList entities;
    for (const TableInfo* table : tables) entities << table->entityName();
    EXPECT_EQ(names, entities);
}

// Uses a made-up table to pin down forms of SQL in a small space: a real default, a boolean, a
// quoted text default and a table constraint, first in CREATE TABLE and then in ADD COLUMN.
TEST(TableDefinition, RealDefaultsAndAddedColumnsUseTheColumnForm) {
    // Has to be static: Probe is a local class, and its constructor could not refer to an ordinary
    // local variable of the enclosing function.
    static const TableSpec spec{QStringLiteral("probe"),
                                {ColumnSpec{QStringLiteral("uuid"), QStringLiteral("uuid"), SqlType::text, false,
                                            QString(), ColumnLength{36, 36}, ColumnConverter::none, {}},
                                 ColumnSpec{QStringLiteral("basis_grams"), QStringLiteral("basisGrams"), SqlType::real,
                                            false, QStringLiteral("100.0"), std::nullopt, ColumnConverter::none, {}},
                                 ColumnSpec{QStringLiteral("archived"), QStringLiteral("archived"), SqlType::boolean,
                                            false, QStringLiteral("0"), std::nullopt, ColumnConverter::none, {}},
                                 ColumnSpec{QStringLiteral("note"), QStringLiteral("note"), SqlType::text, false,
                                            QStringLiteral("'it''s'"), std::nullopt, ColumnConverter::none, {}}},
                                {QStringLiteral("UNIQUE (note)")}};
    // The smallest table that can be instantiated. Neither override plays a part in the
    // statements, which come from the spec.
    struct Probe final : TableInfo {
        Probe() : TableInfo(spec, nullptr, std::nullopt) {}
        const std::type_info& tableType() const override { return typeid(Probe); }
        QString mapToText(const ResultRow&, const QString&) const override { return QString(); }
    } probe;
    // The spec names no primary key, yet the statement has one on uuid, placed before the table's
    // own constraints. A boolean becomes INTEGER with a CHECK for 0 and 1, and defaults are copied
    // in as SQL text, so 100.0 keeps its decimal and the doubled quote stays doubled. The length
    // of 36 leaves no trace in the SQL; it is enforced only by validation.
    EXPECT_EQ(probe.createTableStatement(),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"probe\" (\"uuid\" TEXT NOT NULL, \"basis_grams\" REAL NOT NULL "
                             "DEFAULT 100.0, \"archived\" INTEGER NOT NULL DEFAULT 0 CHECK (\"archived\" IN (0, 1)), "
                             "\"note\" TEXT NOT NULL DEFAULT 'it''s', PRIMARY KEY (\"uuid\"), UNIQUE (note));"));
    // The column has the same text here as inside CREATE TABLE, default and CHECK included, so an
    // upgraded table gets the same rule as a new one. SQLite also needs the default: it refuses to
    // add a NOT NULL column without a non-null one.
    EXPECT_EQ(probe.addColumnStatement(QStringLiteral("archived")),
              QStringLiteral("ALTER TABLE \"probe\" ADD COLUMN \"archived\" INTEGER NOT NULL DEFAULT 0 CHECK "
                             "(\"archived\" IN (0, 1));"));
}

// Equality goes by table and alias, not by address. A separately built object equals the
// database's own, an alias differs from the plain table, and two aliases of one name are equal.
// The hash has to agree wherever equality does, or lookups in a QHash would miss.
TEST(TableIdentity, AliasesAreOtherObjectsOfTheSameTable) {
    TvlDatabase db(std::nullopt);
    const AppSettingsTable& a = db.appSettings();
    EXPECT_EQ(&a, &db.appSettings());
    const AppSettingsTable plain(&db);
    const AppSettingsTable excluded = a.createAlias(QStringLiteral("excluded"));
    EXPECT_TRUE(a == plain);
    EXPECT_EQ(qHash(a), qHash(plain));
    EXPECT_FALSE(a == excluded);
    EXPECT_EQ(excluded.entityName(), QStringLiteral("app_settings"));
    EXPECT_EQ(excluded.aliasedName(), QStringLiteral("excluded"));
    // The columns of an alias carry the alias as their table name, while entityName still gives
    // the real table. An expression built from the wrong object would therefore name the wrong
    // side of a join.
    EXPECT_EQ(excluded.themeMode.tableName(), QStringLiteral("excluded"));
    EXPECT_TRUE(excluded == a.createAlias(QStringLiteral("excluded")));
    // The casts to the base class let two different table types be compared at all; neither has an
    // alias, so the table itself must make the difference.
    EXPECT_FALSE(static_cast<const TableInfo&>(db.dataPacks()) == static_cast<const TableInfo&>(db.appSettings()));
    EXPECT_EQ(a.columns().size(), 25);
}

// --- validation --------------------------------------------------------------------------------------------------

class Validation : public ::testing::Test {
protected:
    // Must stay above db: members are initialized in order of declaration, and the reference is
    // taken from this object.
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();

    // Runs the write and returns the message it failed with, or an empty text when it succeeded.
    template <class F>
    QString failureOf(F&& write) {
        // Only InvalidDataException becomes a text. Another exception, such as an SqlError, passes
        // through and fails the test, so a refusal by SQLite can't be mistaken for one by
        // validation.
        try {
            await(db.run(std::forward<F>(write)));
        } catch (const InvalidDataException& e) {
            return e.message();
        }
        return QString();
    }
    // A table name can't be a bound parameter, so it is put into the SQL as a quoted identifier.
    // The lambda takes its own copy of the name.
    qint64 rowCount(const QString& table) {
        return await(db.run([table](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toInteger();
        }));
    }
};

// Tries the lengths on either side of the limit, 35 and 37, each with its own reason. The whole
// message is compared, including the companion's text and the closing line break, and the row
// count must be the same afterwards.
TEST_F(Validation, UuidLengthIsCheckedBeforeAnySql) {
    const qint64 before = rowCount(QStringLiteral("data_packs"));
    struct Case {
        int length;
        QString reason;
    };
    for (const Case& c : {Case{35, QStringLiteral("Must at least be 36 characters long.")},
                          Case{37, QStringLiteral("Must at most be 36 characters long.")}}) {
        const QString uuid(c.length, QLatin1Char('a'));
        const auto companion = DataPacksCompanion::insert(uuid, 1, 1, QStringLiteral("k"), QStringLiteral("n"),
                                                          QStringLiteral("exercise"), QStringLiteral("1"));
        const QString message = failureOf([&](Connection& conn) { conn.insert(db.dataPacks(), companion); });
        EXPECT_EQ(message, QStringLiteral("Sorry, ") + companion.toString() +
                               QStringLiteral(" cannot be used for that because: \n\u2022 uuid: ") + c.reason +
                               QLatin1Char('\n'));
    }
    EXPECT_EQ(rowCount(QStringLiteral("data_packs")), before);
}

// A refused companion is quoted in its own error message, so without a cap a long value would be
// carried whole into it. The uuid is too short only to bring the failure about.
TEST_F(Validation, MessagesCapEveryValueAtAFewDozenCharacters) {
    const QString name(1000000, QLatin1Char('n'));
    const QString face = QStringLiteral("\U0001F600");  // two UTF-16 units; never split
    // The key is 39 letters plus an emoji of two UTF-16 units, 41 in all. The expected text shows
    // 39 letters and no half of the emoji, while the count beside the ellipsis still gives the
    // full 41.
    const auto companion = DataPacksCompanion::insert(QStringLiteral("short"), 1, 1, QString(39, QLatin1Char('k')) + face,
                                                      name, QStringLiteral("exercise"), QStringLiteral("1"));
    const QString message = failureOf([&](Connection& conn) { conn.insert(db.dataPacks(), companion); });
    // One field alone has a million characters, so this holds only if the cap applies to values
    // within the companion's text too.
    EXPECT_LT(message.size(), 2000);
    EXPECT_TRUE(message.contains(QString(kMessageValueLength, QLatin1Char('n')) +
                                 QStringLiteral("\u2026 (1000000 characters)")));
    EXPECT_TRUE(message.contains(QString(39, QLatin1Char('k')) + QStringLiteral("\u2026 (41 characters)")));
    EXPECT_TRUE(message.contains(QStringLiteral("uuid: Must at least be 36 characters long.")));
}

// Each missing value is reported in one message, in column order, instead of stopping at the
// first. On an update an absent field just means that the column is left as it is.
TEST_F(Validation, MissingRequiredValuesAreRefusedOnInsertOnly) {
    AuditEventsCompanion companion;
    companion.createdAt = 1;
    companion.updatedAt = 1;
    companion.occurredAt = 1;
    const QString message = failureOf([&](Connection& c) { c.insert(db.auditEvents(), companion); });
    EXPECT_TRUE(message.endsWith(QStringLiteral(
        " cannot be used for that because: \n"
        "\u2022 uuid: This value was required, but isn't present\n"
        "\u2022 eventKind: This value was required, but isn't present\n"
        "\u2022 summary: This value was required, but isn't present\n")))
        << message.toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("audit_events")), 0);
    // The same companion as an update is not refused for what it leaves out.
    EXPECT_EQ(failureOf([&](Connection& c) {
                  // The table is still empty, so the update matches no row; what counts is that
                  // validation lets the companion pass.
                  c.update(db.auditEvents(), db.auditEvents().uuid.equals(kRowUuid), companion);
              }),
              QString());
}

// A field has three states: absent, present with a value, and present with null. Absent falls back
// to the column's default on insert, but a present null is an explicit request to store NULL and
// is refused on both insert and update.
TEST_F(Validation, PresentNullInANonNullableColumnIsRefused) {
    AppSettingsCompanion companion;
    // This assignment makes the field present and null; it does not reset it to absent.
    companion.themeMode = std::nullopt;
    const QString reason = QStringLiteral("\u2022 themeMode: This column is not nullable and doesn't have a default "
                                          "value. Null fields thus can't be inserted.\n");
    const QString onUpdate = failureOf([&](Connection& c) {
        c.update(db.appSettings(), db.appSettings().uuid.equals(QString::fromLatin1(TvlDatabase::kSettingsUuid)), companion);
    });
    // With "because:" directly before the reason, the null must be the only complaint, so the
    // other fields the update leaves out raised none.
    EXPECT_TRUE(onUpdate.endsWith(QStringLiteral("because: \n") + reason)) << onUpdate.toStdString();
    auto insert = AppSettingsCompanion::insert(kRowUuid, 1, 1);
    insert.themeMode = std::nullopt;
    EXPECT_TRUE(failureOf([&](Connection& c) { c.insert(db.appSettings(), insert); }).endsWith(reason));
    // A present null where NULL is allowed passes.
    auto nullable = AppSettingsCompanion::insert(kRowUuid, 1, 1);
    nullable.textScaleOverride = std::nullopt;
    EXPECT_EQ(failureOf([&](Connection& c) { c.insert(db.appSettings(), nullable); }), QString());
    const auto row = await(db.run([&](Connection& c) {
        return c.select(db.appSettings()).where(db.appSettings().uuid.equals(kRowUuid)).getSingle();
    }));
    EXPECT_EQ(row.textScaleOverride, std::nullopt);
    // The insert left themeMode absent, so this is the column's default, in contrast to the
    // present null refused above.
    EXPECT_EQ(row.themeMode, QStringLiteral("dark"));
}

// With each field absent there is nothing to put after SET, and an UPDATE without assignments is a
// syntax error in SQLite. The call has to answer 0 rows instead, even with an empty condition.
TEST_F(Validation, EmptyUpdateWritesNothing) {
    EXPECT_EQ(await(db.run([&](Connection& c) {
                  return c.update(db.appSettings(), Expr(), AppSettingsCompanion());
              })),
              0);
}

// The text of a companion ends up in validation messages, so its form is fixed here.
TEST(CompanionText, ShowsPresentAndAbsentValuesInColumnOrder) {
    AppSettingsCompanion c;
    c.uuid = kRowUuid;
    const QString text = c.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("AppSettingsCompanion(uuid: Value(") + kRowUuid +
                                QStringLiteral("), createdAt: Value.absent(), ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("alwaysShowFocus: Value.absent(), rowid: Value.absent())")));
    // The table has 25 columns; one is set, which leaves 24 absent, and the rowid entry at the end
    // makes 25.
    EXPECT_EQ(text.count(QStringLiteral("Value.absent()")), 25);

    SyncConflictsCompanion s;
    // Lists print in braces, and a present null prints as Value(null), which keeps it apart from
    // Value.absent().
    s.conflictingFields = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    s.resolution = std::nullopt;
    EXPECT_TRUE(s.toString().contains(QStringLiteral("conflictingFields: Value({a, b})")));
    EXPECT_TRUE(s.toString().contains(QStringLiteral("resolution: Value(null)")));
}

// --- mapping -----------------------------------------------------------------------------------------------------

class Mapping : public Validation {};

// Reads the settings row that a new database comes with; getSingle depends on there being exactly
// one.
TEST_F(Mapping, RowRecordTextFormAndEquality) {
    const AppSetting row = await(db.run([&](Connection& c) { return c.select(db.appSettings()).getSingle(); }));
    const QString text = row.toString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("AppSetting(uuid: 00000000-0000-4000-8000-000000000001, createdAt: ")));
    EXPECT_TRUE(text.contains(QStringLiteral(", deletedAt: null, revision: 1, originDevice: null, workspaceMode: "
                                             "WorkspaceMode.individual, themeMode: dark, ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("chartPalette: default, alwaysShowFocus: false)")));
    AppSetting other = row;
    EXPECT_EQ(other, row);
    EXPECT_EQ(qHash(other), qHash(row));
    // The stored value is false, so this one field is what makes the two records differ.
    other.reduceMotion = true;
    EXPECT_NE(other, row);
    EXPECT_EQ(row.toJson().first().first, QStringLiteral("uuid"));
    // The two forms treat enums differently: the JSON value is the bare name "individual", while
    // the record's text puts the type in front, as WorkspaceMode.individual. Entries follow column
    // order, with uuid at 0 and the workspace mode at 6.
    EXPECT_EQ(row.toJson().at(6).second.toString(), QStringLiteral("individual"));
}

// By IEEE rules NaN is unequal even to itself, so a plain comparison would make such a row differ
// from its own copy. Records, companions and lists count one NaN as equal to another, whatever its
// bits, and the hash must follow.
TEST(RowEquality, ARowHoldingNaNEqualsItsCopyAndHashesAlike) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MeasurementRecord row{};
    row.value = nan;
    row.valueSecondary = -nan;  // another NaN bit pattern
    MeasurementRecord copy = row;
    copy.valueSecondary = nan;
    EXPECT_EQ(copy, row);
    EXPECT_EQ(qHash(copy), qHash(row));
    copy.value = 80;
    EXPECT_NE(copy, row);
    // Starts again from an equal copy, so that the missing second value is the only difference in
    // the next check.
    copy = row;
    copy.valueSecondary = std::nullopt;
    EXPECT_NE(copy, row);

    UserProfilesCompanion a;
    a.heightCm = nan;
    EXPECT_EQ(a, a);
    UserProfilesCompanion absent;
    EXPECT_NE(a, absent);
    EXPECT_EQ(Value<QList<double>>(QList<double>{1.0, nan}), Value<QList<double>>(QList<double>{1.0, nan}));
    EXPECT_NE(Value<QList<double>>(QList<double>{1.0, nan}), Value<QList<double>>(QList<double>{nan, nan}));
    // The two zeros compare equal but differ in their sign bit, so a hash taken over the raw bits
    // would break the rule that equal values hash alike.
    EXPECT_EQ(hashValue(0.0), hashValue(-0.0));
}

// Values are written with raw SQL, because a companion holds a typed enum and couldn't carry a
// wrong name. "Coach" fails although "coach" is valid, which shows that the lookup is
// case-sensitive.
TEST_F(Mapping, UnknownEnumNameOrNullInNonNullableColumnFailsTheRead) {
    struct Case {
        QString sql;
        QString error;
    };
    for (const Case& c : {Case{QStringLiteral("UPDATE app_settings SET workspace_mode = 'Coach'"),
                               QStringLiteral("No enum value with that name")},
                          Case{QStringLiteral("UPDATE app_settings SET workspace_mode = 'team'"),
                               QStringLiteral("No enum value with that name")}}) {
        await(db.run([&](Connection& conn) { conn.customStatement(c.sql); }));
        try {
            await(db.run([&](Connection& conn) { return conn.select(db.appSettings()).getSingle(); }));
            ADD_FAILURE() << "read succeeded after " << c.sql.toStdString();
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
    await(db.run([&](Connection& conn) { conn.customStatement(QStringLiteral("UPDATE app_settings SET workspace_mode = 'coach'")); }));
    EXPECT_EQ(await(db.run([&](Connection& conn) { return conn.select(db.appSettings()).getSingle(); })).workspaceMode,
              WorkspaceMode::coach);

    // A custom select can hand NULL to a non-nullable column; mapping refuses it instead of defaulting.
    EXPECT_THROW(await(db.run([&](Connection& conn) {
                     // Selects each column under its usual name and replaces only theme_mode by
                     // NULL. The label has to stay: reading a missing column also throws
                     // StateError, and the test would then pass for the wrong reason.
                     QStringList columns;
                     for (const ColumnInfo& col : db.appSettings().columns()) {
                         columns << (col.name() == QStringLiteral("theme_mode") ? QStringLiteral("NULL AS theme_mode")
                                                                                 : col.name());
                     }
                     const auto rows = conn.customSelect(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                                                         QStringLiteral(" FROM app_settings"));
                     return db.appSettings().map(rows.first());
                 })),
                 StateError);
}

// Both joined tables have columns of the same name, such as uuid, so each part of a joined row
// must be read through the table object that was used in the query.
TEST_F(Mapping, PrefixedJoinMapsEachTable) {
    await(db.run([&](Connection& c) {
        auto pack = DataPacksCompanion::insert(kRowUuid, 5, 5, QStringLiteral("exercise_library"),
                                               QStringLiteral("Exercise library"), QStringLiteral("exercise"),
                                               QStringLiteral("3"));
        c.insert(db.dataPacks(), pack);
        auto event = AuditEventsCompanion::insert(QStringLiteral("1b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01"), 5, 5, 5,
                                                  QStringLiteral("dataPackChange"), QStringLiteral("Installed"));
        event.entityTable = QStringLiteral("exercises");
        event.occurredAt = 5;
        c.insert(db.auditEvents(), event);
    }));
    const auto rows = await(db.run([&](Connection& c) {
        const DataPacksTable& packs = db.dataPacks();
        // Kept in a local because the same alias is needed three times: as the joined table, in
        // the join condition and to read its part of the row.
        const AuditEventsTable events = db.auditEvents().createAlias(QStringLiteral("ev"));
        QList<std::pair<DataPack, std::optional<AuditEvent>>> out;
        for (const JoinedRow& r : c.select(packs)
                                      .join(JoinKind::leftOuter, events, events.occurredAt.equalsColumn(packs.createdAt))
                                      .getJoined()) {
            // The pack is on the left of the outer join and is present in each row; the event may
            // be missing, so it is read as an optional. Here both times are 5, so the event is
            // found.
            out.append({r.readTable(packs), r.readTableOrNull(events)});
        }
        // No match: the outer join's part reads as no row.
        const AuditEventsTable none = db.auditEvents().createAlias(QStringLiteral("none"));
        // The event's time is 5 and the pack's revision is not, so the join keeps the pack and
        // fills the event's columns with NULL. That must give an empty optional rather than a
        // StateError for NULL in a required column.
        for (const JoinedRow& r : c.select(packs)
                                      .join(JoinKind::leftOuter, none, none.occurredAt.equalsColumn(packs.revision))
                                      .getJoined()) {
            out.append({r.readTable(packs), r.readTableOrNull(none)});
        }
        return out;
    }));
    // One pack gives one row per query: index 0 comes from the join that matches, index 1 from the
    // one that doesn't.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first.packKey, QStringLiteral("exercise_library"));
    ASSERT_TRUE(rows[0].second.has_value());
    EXPECT_EQ(rows[0].second->entityTable, QStringLiteral("exercises"));
    EXPECT_FALSE(rows[1].second.has_value());
}

// --- system tables -------------------------------------------------------------------------------------------------

TEST_F(Mapping, RequiredOnlyInsertsReadBackTheirDefaults) {
    // The same uuid serves for each table, since uniqueness holds within a table only. One row per
    // table is also what lets getSingle read it back below.
    const QString a = kRowUuid;
    const QString b = QStringLiteral("2b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");
    await(db.run([&](Connection& c) {
        c.insert(db.attachments(), AttachmentsCompanion::insert(a, 1, 1, QStringLiteral("ab"), QStringLiteral("ab/ab.jpg"),
                                                                QStringLiteral("image/jpeg"), 10, QStringLiteral("image")));
        c.insert(db.auditEvents(), AuditEventsCompanion::insert(a, 1, 1, 1, QStringLiteral("dataPackChange"), QStringLiteral("s")));
        c.insert(db.dataPacks(), DataPacksCompanion::insert(a, 1, 1, QStringLiteral("k"), QStringLiteral("n"),
                                                            QStringLiteral("kind"), QStringLiteral("1")));
        c.insert(db.dashboardWidgets(), DashboardWidgetsCompanion::insert(a, 1, 1, QStringLiteral("p"), QStringLiteral("w")));
        c.insert(db.recentItems(), RecentItemsCompanion::insert(a, 1, 1, QStringLiteral("p"), QStringLiteral("k"), b, 1));
        c.insert(db.notificationSettings(), NotificationSettingsCompanion::insert(a, 1, 1, QStringLiteral("p"), QStringLiteral("c")));
        c.insert(db.importHistory(), ImportHistoryCompanion::insert(a, 1, 1, QStringLiteral("tvlprofile"), 1));
        c.insert(db.exportHistory(), ExportHistoryCompanion::insert(a, 1, 1, QStringLiteral("tvlbackup"), 1));
        c.insert(db.backupRecords(), BackupRecordsCompanion::insert(a, 1, 1, QStringLiteral("f"), 1, 2, QStringLiteral("h")));
        c.insert(db.syncConflicts(), SyncConflictsCompanion::insert(a, 1, 1, QStringLiteral("p"), QStringLiteral("t"), b,
                                                                    QStringLiteral("{}"), QStringLiteral("{}"), 1));
    }));
    const auto attachment = await(db.run([&](Connection& c) { return c.select(db.attachments()).getSingle(); }));
    EXPECT_EQ(attachment.revision, 1);
    EXPECT_EQ(attachment.refCount, 0);
    EXPECT_FALSE(attachment.isFavourite);
    EXPECT_EQ(attachment.widthPx, std::nullopt);
    EXPECT_EQ(attachment.deletedAt, std::nullopt);
    const auto event = await(db.run([&](Connection& c) { return c.select(db.auditEvents()).getSingle(); }));
    EXPECT_TRUE(event.succeeded);
    EXPECT_EQ(event.affectedCount, std::nullopt);
    const auto pack = await(db.run([&](Connection& c) { return c.select(db.dataPacks()).getSingle(); }));
    EXPECT_EQ(pack.recordCount, 0);
    EXPECT_FALSE(pack.installed);
    // Defaults are not uniformly false: a pack starts enabled but not installed, and a
    // notification setting further down starts disabled.
    EXPECT_TRUE(pack.enabled);
    EXPECT_EQ(pack.installedAt, std::nullopt);
    const auto widget = await(db.run([&](Connection& c) { return c.select(db.dashboardWidgets()).getSingle(); }));
    EXPECT_EQ(widget.workspace, QStringLiteral("individual"));
    EXPECT_TRUE(widget.enabled);
    EXPECT_EQ(widget.sortOrder, 0);
    EXPECT_EQ(widget.span, 1);
    EXPECT_EQ(widget.configJson, std::nullopt);
    EXPECT_EQ(await(db.run([&](Connection& c) { return c.select(db.recentItems()).getSingle(); })).useCount, 1);
    const auto setting = await(db.run([&](Connection& c) { return c.select(db.notificationSettings()).getSingle(); }));
    EXPECT_FALSE(setting.enabled);
    EXPECT_EQ(setting.timeOfDayMinutes, std::nullopt);
    const auto import = await(db.run([&](Connection& c) { return c.select(db.importHistory()).getSingle(); }));
    EXPECT_FALSE(import.succeeded);
    EXPECT_EQ(import.recordsImported + import.recordsMerged + import.recordsSkipped + import.mediaImported, 0);
    const auto exported = await(db.run([&](Connection& c) { return c.select(db.exportHistory()).getSingle(); }));
    EXPECT_FALSE(exported.includedMedia || exported.includedHealthData || exported.encrypted || exported.verified);
    EXPECT_EQ(exported.targetPath, std::nullopt);
    const auto backup = await(db.run([&](Connection& c) { return c.select(db.backupRecords()).getSingle(); }));
    EXPECT_FALSE(backup.automatic || backup.encrypted || backup.verified);
    const auto conflict = await(db.run([&](Connection& c) { return c.select(db.syncConflicts()).getSingle(); }));
    EXPECT_TRUE(conflict.conflictingFields.isEmpty());
    // Reads the column without its converter to see the stored form: an empty list is kept as an
    // empty text.
    EXPECT_EQ(await(db.run([&](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT conflicting_fields FROM sync_conflicts")).toText();
              })),
              QString());
}

// Soft deletion only sets a column, so the row remains and still occupies its unique key. Code
// that adds such an item again has to deal with the deleted row first.
TEST_F(Mapping, UniqueConstraintsIgnoreSoftDeletionAndChecksRefuseTwo) {
    const QString item = QStringLiteral("3b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");
    await(db.run([&](Connection& c) {
        auto first = RecentItemsCompanion::insert(kRowUuid, 1, 1, QStringLiteral("p"), QStringLiteral("food"), item, 1);
        // Marks the first row as deleted before it is inserted; the second insert of the same item
        // must still collide with it.
        first.deletedAt = qint64(2);
        c.insert(db.recentItems(), first);
        c.insert(db.notificationSettings(),
                 NotificationSettingsCompanion::insert(kRowUuid, 1, 1, QStringLiteral("p"), QStringLiteral("c")));
        c.insert(db.syncPeers(),
                 SyncPeersCompanion::insert(kRowUuid, 1, 1, QStringLiteral("peer"), QStringLiteral("a")));
    }));
    const QString other = QStringLiteral("4b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");
    // The uuid is a new one, so the collision can't come from the primary key; it comes from the
    // repeated profile, kind and item.
    EXPECT_THROW(await(db.run([&](Connection& c) {
                     c.insert(db.recentItems(), RecentItemsCompanion::insert(other, 1, 1, QStringLiteral("p"),
                                                                             QStringLiteral("food"), item, 3));
                 })),
                 SqlError);
    EXPECT_THROW(await(db.run([&](Connection& c) {
                     c.insert(db.notificationSettings(), NotificationSettingsCompanion::insert(
                                                             other, 1, 1, QStringLiteral("p"), QStringLiteral("c")));
                 })),
                 SqlError);
    // sync_peers.peer_id carries no uniqueness.
    EXPECT_NO_THROW(await(db.run([&](Connection& c) {
        // The same peer id goes in twice under different uuids, so two rows may describe one peer.
        c.insert(db.syncPeers(), SyncPeersCompanion::insert(other, 1, 1, QStringLiteral("peer"), QStringLiteral("b")));
    })));
    // Both tables hold rows by now, which the check needs: an UPDATE that touches no row would not
    // evaluate the CHECK and would succeed.
    for (const char* table : {"notification_settings", "sync_peers"}) {
        const QString column = QLatin1String(table) == QLatin1String("sync_peers") ? QStringLiteral("trusted")
                                                                                    : QStringLiteral("enabled");
        // Raw SQL is used to get a 2 to the column, so the refusal comes from the CHECK for 0 and
        // 1 in the table itself.
        EXPECT_THROW(await(db.run([&](Connection& c) {
                         c.customStatement(QStringLiteral("UPDATE %1 SET %2 = 2").arg(QLatin1String(table), column));
                     })),
                     SqlError)
            << table;
    }
}

}  // namespace
}  // namespace tvl
