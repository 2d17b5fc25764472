/*
 * Checks what a new database file contains, how older files are upgraded, and how the packed
 * schema template is unpacked into a new file. Older files are made by creating a current one,
 * undoing later additions with raw SQL and lowering user_version; opening them through TvlDatabase
 * then has to bring them up to version 15. Raw connections read the results back independently of
 * the database object. The database is usually closed by the end of a block before a raw
 * connection touches its file, and a run with an empty body serves to make the open complete.
 */
#include "data/database/schema_template.h"
#include "data/database/schema_template_packing.h"
#include "support/temp_database.h"
#include "nutrition_tables.g.h"
#include "profile_tables.g.h"
#include "system_tables.g.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tvl {
namespace {

using test::await;

// Direct access to a file outside any database object, for building fixtures and reading them back.
class RawFile {
public:
    explicit RawFile(const QString& path) { sqlite3_open(path.toUtf8().constData(), &db_); }
    ~RawFile() { sqlite3_close(db_); }
    // Runs one or more statements. A failure is recorded against the test but does not stop it, so
    // later statements still run. SQLite allocates the message, so it has to be released with
    // sqlite3_free, which accepts the null left by a success.
    void exec(const QString& sql) {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Returns each value as text, whatever its SQL type, so the number 1 compares as "1". If the
    // statement does not prepare, the test is marked failed, stmt stays null, the loop is skipped
    // and the list is empty.
    QList<QStringList> rows(const QString& sql) {
        QList<QStringList> out;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr), SQLITE_OK) << sql.toStdString();
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The pointer belongs to SQLite and lasts only until the next step or finalize, so
                // the text is copied at once. A null pointer means SQL NULL, which is written as
                // "<null>" to keep it apart from an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                row << (text ? QString::fromUtf8(text) : QStringLiteral("<null>"));
            }
            out << row;
        }
        sqlite3_finalize(stmt);
        return out;
    }
    // The first column of the first row. No row at all gives an empty string, while a row holding
    // NULL gives "<null>".
    QString value(const QString& sql) {
        const auto r = rows(sql);
        return r.isEmpty() ? QString() : r.first().value(0);
    }

private:
    sqlite3* db_ = nullptr;
};

// What each schema version added, undone in reverse to build a file of an older version.
struct Addition {
    int version;
    QString table;
    QStringList columns;  // empty: the whole table was added
};
// Kept in ascending version order, because makeFixture walks it backwards. A table may appear more
// than once: a version 5 fixture loses chart_palette and always_show_focus from app_settings but
// keeps theme_name and experience_mode. Versions 10 and 15 have no entry; makeFixture drops the
// index of version 15 itself.
const QList<Addition> kAdditions{
    {2, QStringLiteral("app_settings"), {QStringLiteral("theme_name"), QStringLiteral("experience_mode")}},
    {3, QStringLiteral("food_log_items"),
     {QStringLiteral("ad_hoc_label"), QStringLiteral("ad_hoc_kcal"), QStringLiteral("ad_hoc_protein_g"),
      QStringLiteral("ad_hoc_carb_g"), QStringLiteral("ad_hoc_fat_g")}},
    {3, QStringLiteral("fasting_sessions"), {}},
    {4, QStringLiteral("recipes"),
     {QStringLiteral("typed_kcal"), QStringLiteral("typed_protein_g"), QStringLiteral("typed_carb_g"),
      QStringLiteral("typed_fat_g")}},
    {5, QStringLiteral("health_conditions"), {QStringLiteral("kind")}},
    {5, QStringLiteral("client_health_conditions"), {}},
    {6, QStringLiteral("food_favourites"), {}},
    {7, QStringLiteral("app_settings"), {QStringLiteral("chart_palette"), QStringLiteral("always_show_focus")}},
    {8, QStringLiteral("coach_profiles"),
     {QStringLiteral("quiet_after_days"), QStringLiteral("quiet_requires_nothing_booked"),
      QStringLiteral("quiet_includes_never_seen")}},
    {9, QStringLiteral("check_in_templates"), {QStringLiteral("purpose")}},
    {11, QStringLiteral("water_entries"), {}},
    {11, QStringLiteral("water_goals"), {}},
    {12, QStringLiteral("medication_schedules"), {}},
    {13, QStringLiteral("measurement_photos"), {QStringLiteral("is_before")}},
    {14, QStringLiteral("macro_goals"), {QStringLiteral("source")}},
};

// A current file with everything later than `version` removed, recorded at `version`.
void makeFixture(const QString& dir, int version) {
    {
        // The database is destroyed at the end of this block, so its connection is gone before the
        // raw one starts altering the file.
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir});
        await(db.run([](Connection&) {}));
    }
    RawFile file(QDir(dir).filePath(QStringLiteral("tarvolin.sqlite")));
    // An index over a column that did not exist yet cannot have been there either.
    if (version < 9) file.exec(QStringLiteral("DROP INDEX idx_templates_coach_purpose"));
    // With this index in place a second live primary profile is refused, so the version 14 fixture
    // could not hold the duplicate rows that FromFourteenKeepsOnlyTheOldestLivePrimaryProfile
    // inserts. It has to go although its columns are older than version 15.
    if (version < 15) file.exec(QStringLiteral("DROP INDEX idx_user_profiles_one_primary"));
    for (auto it = kAdditions.crbegin(); it != kAdditions.crend(); ++it) {
        if (it->version <= version) continue;
        if (it->columns.isEmpty()) {
            file.exec(QStringLiteral("DROP TABLE %1").arg(it->table));
        } else {
            // SQLite drops one column per ALTER TABLE, and refuses to drop a column that an index
            // still uses. That is why the index drops above come before this loop.
            for (const QString& c : it->columns) file.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(it->table, c));
        }
    }
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Every table with its columns (name, type, not null, default), sorted so that added columns compare equal.
QMap<QString, QStringList> schemaOf(const QString& path) {
    RawFile file(path);
    QMap<QString, QStringList> out;
    // Indexes and triggers are listed as well, but table_info returns no rows for them, so they
    // enter the map with an empty column list and are compared by name alone.
    for (const QStringList& t : file.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'index', 'trigger') "
                                                         "AND name NOT LIKE 'sqlite_%'"))) {
        QStringList columns;
        for (const QStringList& c : file.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(t.first()))) {
            // Skips the column's position, which differs when an upgrade appends a column that a
            // new file has further forward. A nullable text column named source without a default
            // becomes "source|TEXT|0|<null>".
            columns << c.mid(1, 4).join(QLatin1Char('|'));
        }
        columns.sort();
        out.insert(t.first(), columns);
    }
    return out;
}

TEST(Schema, ANewFileHasEveryTableIndexAndFullTextTable) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    await(db.run([](Connection&) {}));
    RawFile file(temp.file());
    const auto count = [&](const char* where) {
        return file.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE ") + QLatin1String(where)).toInt();
    };
    // The underscore is a wildcard in LIKE, so it is escaped with '!' to match literally. The last
    // condition leaves out the full-text tables together with the helper tables FTS5 creates for
    // them, whose names also contain _fts.
    EXPECT_EQ(count("type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' AND name NOT LIKE '%!_fts%' ESCAPE '!'"), 107);
    EXPECT_EQ(count("type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"), 7);
    EXPECT_EQ(count("type = 'trigger'"), 21);
    EXPECT_EQ(count("type = 'index' AND name LIKE 'idx!_%' ESCAPE '!'"), 43);
    EXPECT_EQ(count("type = 'index' AND sql LIKE 'CREATE UNIQUE INDEX%'"), 2);
    EXPECT_EQ(file.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'foods_fts'")),
              QStringLiteral("CREATE VIRTUAL TABLE foods_fts USING fts5(search_text, content=foods, content_rowid=rowid, "
                             "tokenize=\"porter unicode61 remove_diacritics 2\")"));
    EXPECT_EQ(file.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("15"));
}

TEST(Schema, RequiredOnlyRowsOfEveryTableReadBack) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    // Inserts one row per table with nothing but the columns that must be given, then maps it
    // back. Problems in reading or mapping are gathered by table name, so that one run can report
    // several tables. The insert itself stands outside the try and is not gathered that way.
    const QStringList failures = await(db.run([&](Connection& c) {
        QStringList out;
        for (const TableInfo* table : db.allSchemaEntities()) {
            if (table->entityName() == QStringLiteral("app_settings")) continue;  // already seeded
            QStringList names, marks;
            QList<SqlValue> values;
            for (const ColumnSpec& col : table->columnSpecs()) {
                if (!col.requiredOnInsert()) continue;
                names << col.name;
                marks << QStringLiteral("?");
                // An enum column takes the first of its listed values, since the filler text used
                // for other text columns would not be one of them.
                if (!col.enumValues.isEmpty()) {
                    values << SqlValue(col.enumValues.first());
                } else if (col.type == SqlType::text) {
                    // Each table gets a single row, so the same uuid can be used again and again
                    // without clashing with another row's key.
                    values << SqlValue(QStringLiteral("00000000-0000-4000-8000-0000000000aa"));
                } else if (col.type == SqlType::real) {
                    values << SqlValue(1.5);
                } else {
                    values << SqlValue(qint64(1));
                }
            }
            c.customStatement(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                  .arg(table->entityName(), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                              values);
            try {
                const auto rows = c.customSelect(QStringLiteral("SELECT * FROM \"%1\"").arg(table->entityName()));
                const QString text = table->mapToText(rows.value(0));
                // The origin device reads back as null because it was left out of the insert,
                // which shows that omitted columns are mapped too.
                if (!text.contains(QStringLiteral("revision: 1, originDevice: null"))) out << table->entityName() + QStringLiteral(": ") + text;
            } catch (const std::exception& e) {
                out << table->entityName() + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        return out;
    }));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

// With content=foods the full-text table keeps no copy of the text, so it stays right only if each
// change to foods is carried over to it. The test therefore writes to foods alone and queries the
// index after an insert, an update and a delete.
TEST(Schema, FullTextIndexesFollowTheirTables) {
    test::TempDatabase temp;
    TvlDatabase& db = temp.db();
    const auto hits = [&](const QString& term) {
        return await(db.run([term](Connection& c) {
            return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM foods_fts WHERE foods_fts MATCH ?"), {SqlValue(term)}).toInteger();
        }));
    };
    const QString id = QStringLiteral("0b0e4a34-5a7a-4b8f-9c39-2d5f0c7e1a01");
    await(db.run([&](Connection& c) {
        auto food = FoodsCompanion::insert(id, 1, 1, QStringLiteral("Rolled oats"));
        food.searchText = normaliseForSearch(QStringLiteral("Rolled oats"));
        c.insert(db.foods(), food);
    }));
    // The porter tokenizer stems "oats" to "oat", and the trailing star makes this a prefix query.
    EXPECT_EQ(hits(QStringLiteral("\"oat\"*")), 1);
    await(db.run([&](Connection& c) {
        FoodsCompanion change;
        // The name stays "Rolled oats", but the index covers search_text alone, so the old word
        // must stop matching and the new one must start.
        change.searchText = QStringLiteral("barley");
        c.update(db.foods(), db.foods().uuid.equals(id), change);
    }));
    EXPECT_EQ(hits(QStringLiteral("\"oat\"*")), 0);
    EXPECT_EQ(hits(QStringLiteral("\"barley\"")), 1);
    await(db.run([&](Connection& c) { c.deleteWhere(db.foods(), db.foods().uuid.equals(id)); }));
    EXPECT_EQ(hits(QStringLiteral("\"barley\"")), 0);
}

// A new file is a copy of the template made at build time: the same objects, word for word, at the same version as
// the create makes. Any other file, and a template that cannot be used, goes through SQLite as before.
TEST(SchemaTemplate, StartsOnlyANewFileAndMatchesTheCreate) {
    // The root page numbers are left out on purpose: they depend on how the file was laid out, not
    // on what the schema says.
    const QString everything = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY name");
    QTemporaryDir reference;
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, reference.path()});
        await(db.run([](Connection&) {}));
    }
    RawFile created(QDir(reference.path()).filePath(QStringLiteral("tarvolin.sqlite")));
    const QList<QStringList> createdSchema = created.rows(everything);
    // Guards the comparisons below, since two empty lists would count as equal.
    ASSERT_GT(createdSchema.size(), 100);

    struct Case {
        const char* name;
        std::function<void(const QString& file)> before;  // what is on disk ahead of the open
        bool unpacks;
        // How often the open is expected to call schemaTemplate: once where no file exists yet,
        // and not at all where one is already there.
        int asked;
        QString profiles;  // the rows the file holds afterwards
    };
    // The options take a directory, so the folder of the wanted file is passed. The database
    // closes when the lambda returns, leaving a complete file for the case to open.
    const auto databaseWithARow = [](const QString& file) {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, QFileInfo(file).path()});
        await(db.run([](Connection& c) {
            c.customStatement(QStringLiteral("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name) "
                                             "VALUES ('kept', 1, 1, 'Ana')"));
        }));
    };
    const auto emptyFileWithJournal = [](const QString& file) {
        for (const QString& path : {file, file + QStringLiteral("-journal")}) {
            QFile f(path);
            // On failure ASSERT_TRUE returns from the lambda, not from the test, and it compiles
            // only because the lambda returns void.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    };
    const Case cases[] = {
        {"a new file", [](const QString&) {}, true, 1, QStringLiteral("0")},
        {"an existing database", databaseWithARow, true, 0, QStringLiteral("1")},
        {"an empty file beside a journal", emptyFileWithJournal, true, 0, QStringLiteral("0")},
        // It wrote a part before it failed: none of it reaches the file.
        {"a template that cannot be unpacked", [](const QString&) {}, false, 1, QStringLiteral("0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite"));
        c.before(file);
        int asked = 0;
        TvlDatabase::Options options{std::nullopt, dir.path()};
        // The counter is captured by reference and must outlive the database that holds this
        // callback, hence its declaration outside the block below. The flag is copied.
        options.schemaTemplate = [&asked, unpacks = c.unpacks](QIODevice& out) {
            ++asked;
            if (unpacks) return writeSchemaTemplate(out);
            out.write("SQLite format 3");
            return false;
        };
        {
            TvlDatabase db(std::move(options));
            // The settings row has to be there in all four cases, so a file that began as a copy
            // of the template must be seeded just like one built by the create.
            const AppSetting settings =
                await(db.run([&](Connection& conn) { return conn.select(db.appSettings()).getSingle(); }));
            EXPECT_EQ(settings.themeName, QStringLiteral("graphite"));
        }
        EXPECT_EQ(asked, c.asked);
        RawFile opened(file);
        EXPECT_EQ(opened.rows(everything), createdSchema);
        EXPECT_EQ(opened.value(QStringLiteral("PRAGMA user_version")), QStringLiteral("15"));
        EXPECT_EQ(opened.value(QStringLiteral("SELECT COUNT(*) FROM user_profiles")), c.profiles);
    }
}

TEST(SchemaTemplate, PackingLeavesOutLongZeroRunsAndUnpacksToTheSameBytes) {
    const auto unpack = [](const QByteArray& packed, qsizetype size) {
        return unpackSchemaTemplate(reinterpret_cast<const unsigned char*>(packed.constData()), packed.size(), size);
    };
    // Into a file: the zeros left out read back as zeros, up to the file's whole length.
    const auto unpackToFile = [](const QByteArray& packed, qsizetype size) {
        QTemporaryDir dir;
        QFile file(QDir(dir.path()).filePath(QStringLiteral("unpacked")));
        // A fixed text is returned when the file cannot be opened, so that such a failure is not
        // mistaken for the empty result that stands for refused input.
        if (!file.open(QIODevice::ReadWrite)) return QByteArray("not opened");
        if (!writeUnpackedSchemaTemplate(reinterpret_cast<const unsigned char*>(packed.constData()), packed.size(),
                                         size, file))
            return QByteArray();
        // Closing and reopening makes the read start at the beginning and cover the length the
        // file really has on disk, trailing zeros included.
        file.close();
        if (!file.open(QIODevice::ReadOnly)) return QByteArray("not reopened");
        return file.readAll();
    };
    // 7 header bytes and 4089 zeros make 4096. The length is passed explicitly because the literal
    // holds zero bytes, at which a plain C string would end.
    const QByteArray page = QByteArray("\x0d\x00\x00\x00\x00\x10\x00", 7) + QByteArray(4089, '\0');
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"no zeros", QByteArray("SQLite format 3")},
        {"only zeros", QByteArray(5000, '\0')},
        {"short zero runs kept in the bytes", QByteArray("a\0\0b", 4) + QByteArray(15, '\0') + "c"},
        {"pages of a header and zeros", page + page + page},
        {"zeros first and last", QByteArray(40, '\0') + "x" + QByteArray(40, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unpacked size is handed over separately, so callers have to keep it along with the
        // packed bytes.
        EXPECT_EQ(unpack(packSchemaTemplate(c.file), c.file.size()), c.file);
        EXPECT_EQ(unpackToFile(packSchemaTemplate(c.file), c.file.size()), c.file);
    }
    const QByteArray packed = packSchemaTemplate(page + page);
    // Two pages are 8192 bytes, nearly all zeros. The checks that follow ask for 8191 and 8193,
    // one byte to either side of the true length.
    EXPECT_LT(packed.size(), 100);
    // Packed bytes that do not make a file of the length asked for make nothing.
    EXPECT_TRUE(unpack(packed, 2 * page.size() - 1).isEmpty());
    EXPECT_TRUE(unpack(packed, 2 * page.size() + 1).isEmpty());
    EXPECT_TRUE(unpack(QByteArray("not packed"), 10).isEmpty());
    EXPECT_TRUE(unpack(qCompress(QByteArray("\x01\x00\x00", 3)), 10).isEmpty());  // a record cut short
    // The literal is split before "ab" because a hex escape takes in as many hex digits as follow
    // it: "\x00ab" would be read as a single escape. The pieces add up to the 10 bytes given as
    // the length.
    EXPECT_TRUE(unpack(qCompress(QByteArray("\x00\x00\x00\x00\x09\x00\x00\x00" "ab", 10)), 10).isEmpty());
}

// The steps do not run in numeric order: after 9 come 14 down to 10, and 15 is last. A file gets
// this fixed sequence without the steps up to its own version, so 13 leaves 14 and 15. A file at
// 15, or at a higher number such as 20, gets no steps.
TEST(Schema, UpgradeStepsRunInTheirFixedOrder) {
    const QList<std::pair<int, QList<int>>> cases{
        {1, {2, 3, 4, 5, 6, 7, 8, 9, 14, 13, 12, 11, 10, 15}},
        {5, {6, 7, 8, 9, 14, 13, 12, 11, 10, 15}},
        {9, {14, 13, 12, 11, 10, 15}},
        {13, {14, 15}},
        {14, {15}},
        {15, {}},
        {20, {}},
    };
    for (const auto& [from, steps] : cases) EXPECT_EQ(TvlDatabase::upgradeStepsFrom(from), steps) << from;
}

// The parameter is the version the file starts from. The plain TEST(Upgrade, ...) cases further
// down do not use this class; the parameterised ones are registered under FromVersions/Upgrade, so
// the two groups stay apart.
class Upgrade : public ::testing::TestWithParam<int> {};

TEST_P(Upgrade, AnOlderFileEndsWithTheCurrentSchema) {
    QTemporaryDir fresh;
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, fresh.path()});
        await(db.run([](Connection&) {}));
    }
    auto current = schemaOf(QDir(fresh.path()).filePath(QStringLiteral("tarvolin.sqlite")));
    // Upgrades add no index but the one of version 15, so a file older than the purpose column never gets the
    // index over it.
    if (GetParam() < 9) current.remove(QStringLiteral("idx_templates_coach_purpose"));
    QTemporaryDir old;
    makeFixture(old.path(), GetParam());
    const QString oldFile = QDir(old.path()).filePath(QStringLiteral("tarvolin.sqlite"));
    // If the fixture already matched, the final comparison would prove nothing. From version 14
    // the sole difference is the missing index, which is noticed because schemaOf lists indexes
    // too.
    ASSERT_NE(schemaOf(oldFile), current);
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, old.path()});
        const AppSetting settings = await(db.run([&](Connection& c) { return c.select(db.appSettings()).getSingle(); }));
        // The settings row is older than some of its columns, so those must be filled with their
        // defaults: all four values from version 1, the last two from version 5, and none from
        // version 9 on.
        EXPECT_EQ(settings.themeName, QStringLiteral("graphite"));
        EXPECT_EQ(settings.experienceMode, QStringLiteral("basic"));
        EXPECT_EQ(settings.chartPalette, QStringLiteral("default"));
        EXPECT_FALSE(settings.alwaysShowFocus);
    }
    EXPECT_EQ(schemaOf(oldFile), current);
    EXPECT_EQ(RawFile(oldFile).value(QStringLiteral("PRAGMA user_version")), QStringLiteral("15"));
}

// The starting points below 15 from UpgradeStepsRunInTheirFixedOrder; 14 runs the last step alone.
INSTANTIATE_TEST_SUITE_P(FromVersions, Upgrade, ::testing::Values(1, 5, 9, 13, 14));

// Onboarding that ran again after the settings row was lost left files with several live primary profiles. Such a
// file still opens: the oldest stays primary, the others become ordinary profiles, and from then on the database
// refuses a second live primary profile.
TEST(Upgrade, FromFourteenKeepsOnlyTheOldestLivePrimaryProfile) {
    QTemporaryDir dir;
    makeFixture(dir.path(), 14);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite"));
    {
        RawFile file(path);
        // p-first and p-second tie on created_at 3, and p-first is expected to win although it is
        // inserted later, so insertion order must not decide. p-gone is older than both but
        // deleted, so it neither wins nor loses its flag.
        file.exec(QStringLiteral(
            "INSERT INTO user_profiles (uuid, created_at, updated_at, display_name, is_primary, deleted_at) VALUES "
            "('p-later', 5, 5, 'Ana again', 1, NULL), ('p-second', 3, 3, 'Ana twice', 1, NULL), "
            "('p-first', 3, 3, 'Ana', 1, NULL), ('p-gone', 1, 1, 'Old', 1, 2), ('p-other', 1, 1, 'Ben', 0, NULL)"));
    }
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
        await(db.run([](Connection&) {}));
    }
    RawFile file(path);
    // The latest updated_at in the fixture is 5, so a larger value marks a row the upgrade wrote.
    // The two demoted profiles must show that and go from revision 1 to 2; the other three rows
    // must be left alone.
    EXPECT_EQ(file.rows(QStringLiteral("SELECT uuid, is_primary, revision, updated_at > 5 FROM user_profiles ORDER BY uuid")),
              (QList<QStringList>{{"p-first", "1", "1", "0"},
                                  {"p-gone", "1", "1", "0"},
                                  {"p-later", "0", "2", "1"},
                                  {"p-other", "0", "1", "0"},
                                  {"p-second", "0", "2", "1"}}));
    char* error = nullptr;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    // Called directly because RawFile::exec would count the expected refusal as a test failure.
    // p-first is still the live primary, so p-other cannot become a second one.
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE user_profiles SET is_primary = 1 WHERE uuid = 'p-other'", nullptr, nullptr, &error),
              SQLITE_CONSTRAINT);
    sqlite3_free(error);
    // A deleted primary profile does not count.
    EXPECT_EQ(sqlite3_exec(raw, "UPDATE user_profiles SET is_primary = 1, deleted_at = 9 WHERE uuid = 'p-other'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
}

TEST(Upgrade, FromFiveCopiesLiveFavouriteFoods) {
    QTemporaryDir dir;
    makeFixture(dir.path(), 5);
    {
        RawFile file(QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite")));
        // Oats and Rice are live favourites, Gone is a deleted favourite and Plain is no
        // favourite, so two rows are to be copied.
        file.exec(QStringLiteral(
            "INSERT INTO foods (uuid, created_at, updated_at, name, is_favourite, deleted_at) VALUES "
            "('00000000-0000-4000-8000-000000000001', 1, 1, 'Oats', 1, NULL), ('00000000-0000-4000-8000-000000000002', 1, 1, 'Rice', 1, NULL), ('00000000-0000-4000-8000-000000000003', 1, 1, 'Gone', 1, 5), "
            "('00000000-0000-4000-8000-000000000004', 1, 1, 'Plain', 0, NULL)"));
    }
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
    const auto favourites = await(db.run([&](Connection& c) {
        return c.select(db.foodFavourites()).orderBy({db.foodFavourites().foodUuid.asc()}).get();
    }));
    ASSERT_EQ(favourites.size(), 2);
    EXPECT_EQ(favourites[0].foodUuid, QStringLiteral("00000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(favourites[1].foodUuid, QStringLiteral("00000000-0000-4000-8000-000000000002"));
    // Both rows must carry the same time, also used for updatedAt, rather than one read separately
    // for each row.
    EXPECT_EQ(favourites[0].createdAt, favourites[1].createdAt);
    EXPECT_EQ(favourites[0].createdAt, favourites[0].updatedAt);
    EXPECT_EQ(favourites[0].uuid.size(), 36);
    // The favourites are copied, not moved: the flags in foods stay set for Oats, Rice and the
    // deleted Gone.
    EXPECT_EQ(await(db.run([](Connection& c) {
                  return c.selectValue(QStringLiteral("SELECT COUNT(*) FROM foods WHERE is_favourite = 1")).toInteger();
              })),
              3);
}

TEST(Upgrade, FromNineBackfillsMeasurementDefinitions) {
    QTemporaryDir dir;
    makeFixture(dir.path(), 9);
    {
        RawFile file(QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite")));
        file.exec(QStringLiteral("INSERT INTO user_profiles (uuid, created_at, updated_at, display_name) VALUES "
                                 "('p1', 1, 1, 'Ana'), ('p2', 1, 1, 'Ben')"));
        // p1 has both arm definitions, one under its old default name and one renamed, but no
        // chest_under. p2 has a chest_under that is deleted.
        file.exec(QStringLiteral(
            "INSERT INTO measurement_definitions (uuid, created_at, updated_at, profile_uuid, builtin_key, name, "
            "quantity_kind, canonical_unit, sort_order, provenance, deleted_at) VALUES "
            "('d1', 1, 1, 'p1', 'upper_arm_left', 'Left upper arm', 'length', 'cm', 4, 'builtin', NULL), "
            "('d2', 1, 1, 'p1', 'upper_arm_right', 'My right arm', 'length', 'cm', 9, 'builtin', 7), "
            "('d3', 1, 1, 'p2', 'chest_under', 'Under bust', 'length', 'cm', 2, 'builtin', 3)"));
    }
    TvlDatabase db(TvlDatabase::Options{std::nullopt, dir.path()});
    const auto defs = await(db.run([&](Connection& c) {
        return c.select(db.measurementDefinitions())
            .orderBy({db.measurementDefinitions().profileUuid.asc(), db.measurementDefinitions().sortOrder.asc()})
            .get();
    }));
    // The three inserted rows and one added for p1. Sorted by profile and then sort order they are
    // p1 with 4, 9 and 10, followed by p2 with 2.
    ASSERT_EQ(defs.size(), 4);
    EXPECT_EQ(defs[0].name, QStringLiteral("Left bicep"));
    EXPECT_GT(defs[0].updatedAt, 1);
    EXPECT_EQ(defs[1].name, QStringLiteral("My right arm"));  // renamed by the user: kept
    const MeasurementDefinition& added = defs[2];
    EXPECT_EQ(added.profileUuid, QStringLiteral("p1"));
    EXPECT_EQ(added.builtinKey, QStringLiteral("chest_under"));
    EXPECT_EQ(added.name, QStringLiteral("Under bust"));
    EXPECT_FALSE(added.enabled);
    EXPECT_EQ(added.sortOrder, 10);  // one above the profile's highest, deleted rows included
    EXPECT_EQ(added.provenance, Provenance::builtin);
    // The 4 marks a version 4 uuid. The digit that opens the fourth group must be a, although the
    // standard also allows 8, 9 and b there.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$"))
                    .match(added.uuid)
                    .hasMatch())
        << added.uuid.toStdString();
    EXPECT_EQ(defs[3].profileUuid, QStringLiteral("p2"));  // p2 already had one, deleted or not
}

TEST(Upgrade, AFailingStepLeavesTheFileAsItWas) {
    QTemporaryDir dir;
    makeFixture(dir.path(), 13);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("tarvolin.sqlite"));
    {
        // The column the step for version 14 adds is already there, so the step fails.
        RawFile file(path);
        file.exec(QStringLiteral("ALTER TABLE macro_goals ADD COLUMN source TEXT NULL"));
        // Marked as version 9, the file starts with step 14, which fails. Step 11 would bring this
        // table back, so its absence afterwards shows that no later step was kept.
        file.exec(QStringLiteral("DROP TABLE water_goals"));
        file.exec(QStringLiteral("PRAGMA user_version = 9"));
    }
    const auto before = schemaOf(path);
    {
        TvlDatabase db(TvlDatabase::Options{std::nullopt, path.left(path.lastIndexOf(QLatin1Char('/')))});
        // The constructor stands outside the check: the failed open is reported when the first run
        // is awaited.
        EXPECT_THROW(await(db.run([](Connection&) {})), DatabaseOpenError);
    }
    EXPECT_EQ(schemaOf(path), before);
    // The version must stay at 9 along with the schema; a higher number would make the next open
    // skip steps that never took effect.
    EXPECT_EQ(RawFile(path).value(QStringLiteral("PRAGMA user_version")), QStringLiteral("9"));
}

}  // namespace
}  // namespace tvl
