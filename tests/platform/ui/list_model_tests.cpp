/*
 * Checks that a list model turns each new list into exact row signals, and that it can be fed by
 * hand, by a watched database query or by a provider. Most tests set some rows, attach a Recorder,
 * change the rows and compare the recorded signals with the expected ones. The Recorder also
 * replays the signals on its own copy of the keys, so a wrong index shows up as a differing copy.
 * Database results arrive asynchronously and are waited for, while provider values are expected as
 * soon as follow returns.
 */
#include "platform/ui/list_model.h"

#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "support/temp_database.h"
#include "support/widget_fixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// Equality covers both id and name, so comparing rows also catches a stale name, which a
// comparison of keys alone would miss.
struct Item {
    QString id;
    QString name;
    bool operator==(const Item&) const = default;
};

using ItemModel = WatchedListModel<Item>;

// The caller owns the returned model when no parent is given, and the tests hold it in a
// unique_ptr. The tester is a child of the model, so it checks every signal for the model's whole
// life and aborts the run on an inconsistent one.
ItemModel* makeModel(QObject* parent = nullptr) {
    auto* m = new ItemModel([](const Item& i) { return i.id; },
                            [](const Item& i, int role) -> QVariant {
                                // Name and id are served under different roles so that a test can
                                // tell them apart; any other role yields an invalid variant.
                                if (role == RowDelegate::headlineRole) return i.name;
                                if (role == RowDelegate::supportingRole) return i.id;
                                return {};
                            },
                            parent);
    new QAbstractItemModelTester(m, QAbstractItemModelTester::FailureReportingMode::Fatal, m);
    return m;
}

// "a b:2 c" is three items, b with the value "b2" and the others named after their key.
QList<Item> items(const char* spec) {
    // "b:2" splits into "b" and "2", giving id "b" and name "b2". Empty parts are skipped, so an
    // empty text gives an empty list rather than one item with an empty key.
    QList<Item> out;
    for (const QString& word : QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char(':'));
        out.append({parts[0], parts.size() > 1 ? parts[0] + parts[1] : parts[0]});
    }
    return out;
}

QStringList keysOf(const QList<Item>& list) {
    QStringList out;
    for (const Item& i : list) out << i.id;
    return out;
}

// The model's signals as short texts, and a copy of its keys kept up to date only from those signals: if the
// signals describe the change correctly, the copy ends equal to the model. It listens while it exists.
class Recorder {
public:
    // The copy starts from the rows the model holds now, so a Recorder has to be created after the
    // starting rows are set and before the change under test. The connections use context_ as
    // receiver and end when the Recorder is destroyed.
    explicit Recorder(ItemModel& model) : model_(model), mirror_(keysOf(model.rows())) {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &context_, [this](const QModelIndex&, int a, int b) {
            log << QStringLiteral("remove %1-%2").arg(a).arg(b);
            // Both ends of the range are included: "remove 1-2" takes out 2 - 1 + 1 = 2 keys.
            mirror_.remove(a, b - a + 1);
        });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &context_,
                         [this](const QModelIndex&, int a, int b) {
                             log << QStringLiteral("insert %1-%2").arg(a).arg(b);
                             // Reads the new keys from the model during the signal, so the rows
                             // must already be in place by then. Going upwards keeps each insert
                             // position within the copy.
                             for (int i = a; i <= b; ++i) mirror_.insert(i, model_.at(i).id);
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_,
                         [this](const QModelIndex&, int a, int b, const QModelIndex&, int to) {
                             log << QStringLiteral("move %1 to %2").arg(a).arg(to);
                             // The copy moves a single key, so a move of several rows at once
                             // would not be replayed correctly.
                             EXPECT_EQ(a, b);
                             // Qt gives the target as the row to insert before, counted while the
                             // moved row is still in place; QList::move wants the final index. In
                             // a list of four, "move 0 to 4" becomes move(0, 3), while "move 3 to
                             // 0" needs no adjustment.
                             mirror_.move(a, to > a ? to - 1 : to);
                         });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                         [this](const QModelIndex& a, const QModelIndex& b) {
                             // The keys stay as they are on a data change, so only the log is
                             // touched.
                             log << QStringLiteral("change %1-%2").arg(a.row()).arg(b.row());
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &context_, [this] {
            log << QStringLiteral("reset");
            // After a reset the copy is simply taken again, so from then on it proves nothing
            // about the signals.
            mirror_ = keysOf(model_.rows());
        });
    }
    const QStringList& mirror() const { return mirror_; }

    QStringList log;

private:
    QObject context_;
    ItemModel& model_;
    QStringList mirror_;
};

TEST(WatchedListModel, AnnouncesEachChangeWithTheFewestRowSignals) {
    struct Case {
        const char* from;
        const char* to;
        QStringList signals;
    };
    // Order matters as well as content. Removals run from the end, so earlier row numbers stay
    // valid. For "a b c d" to "x d:2 b y": removing rows 2 and 0 leaves b d, moving row 0 to 2
    // gives d b, inserting at 0 and 3 gives x d b y, and only then is row 1 reported as changed.
    const Case cases[] = {
        {"", "a b c", {"insert 0-2"}},
        {"a b", "a b c", {"insert 2-2"}},
        {"b c", "a b c", {"insert 0-0"}},
        {"a b c d", "a d", {"remove 1-2"}},
        {"a b c d e", "a c e", {"remove 3-3", "remove 1-1"}},
        {"a b c", "", {"remove 0-2"}},
        {"a b c", "a b:2 c", {"change 1-1"}},
        {"a b c d", "a:2 b:2 c d:2", {"change 0-1", "change 3-3"}},
        {"a b c d", "b c d a", {"move 0 to 4"}},
        {"a b c d", "d a b c", {"move 3 to 0"}},
        {"a b", "b a", {"move 0 to 2"}},
        // Reversing moves every row but one.
        {"a b c d e", "e d c b a", {"move 3 to 5", "move 2 to 5", "move 1 to 5", "move 0 to 5"}},
        {"a b c", "a b c", {}},
        {"a b c d", "x d:2 b y", {"remove 2-2", "remove 0-0", "move 0 to 2", "insert 0-0", "insert 3-3", "change 1-1"}},
        // A repeated key cannot be told apart: the model resets.
        {"a b", "a a b", {"reset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        std::unique_ptr<ItemModel> model(makeModel());
        model->setRows(items(c.from));
        // Created after the starting rows are set, so the log holds only the signals of the second
        // setRows.
        Recorder recorder(*model);
        model->setRows(items(c.to));
        EXPECT_EQ(recorder.log, c.signals);
        EXPECT_EQ(model->rows(), items(c.to));
        if (!recorder.log.contains(QStringLiteral("reset"))) {
            EXPECT_EQ(recorder.mirror(), keysOf(items(c.to)));
        }
    }
}

TEST(WatchedListModel, RandomEditsAreDescribedExactly) {
    // The fixed seed gives the same edits on every run, so a failing round can be repeated.
    QRandomGenerator random(20240611);
    std::unique_ptr<ItemModel> model(makeModel());
    QList<Item> current;
    // Ids count upwards and are not reused, so no list holds a repeated key, which would force a
    // reset.
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        QList<Item> target = current;
        // Drop, add, rename and shuffle some.
        for (int i = static_cast<int>(target.size()) - 1; i >= 0; --i) {
            if (random.bounded(5) == 0) target.removeAt(i);
        }
        for (int n = random.bounded(4); n > 0; --n) {
            // The upper bound is exclusive, so size + 1 allows inserting behind the last row and
            // also works on an empty list.
            const int at = random.bounded(static_cast<int>(target.size()) + 1);
            target.insert(at, {QString::number(next++), QStringLiteral("new")});
        }
        for (Item& i : target) {
            if (random.bounded(6) == 0) i.name += QLatin1Char('+');
        }
        // The size check skips lists with no row to pick or with nothing to swap places with.
        for (int n = random.bounded(3); n > 0 && target.size() > 1; --n) {
            target.move(random.bounded(static_cast<int>(target.size())),
                        random.bounded(static_cast<int>(target.size())));
        }
        // A new Recorder each round starts its copy from the rows left by the round before, and
        // drops its connections when the round ends.
        Recorder recorder(*model);
        model->setRows(target);
        ASSERT_EQ(model->rows(), target) << round;
        ASSERT_EQ(recorder.mirror(), keysOf(target)) << round << ": " << recorder.log.join(", ").toStdString();
        // A reset would refresh the copy and let the check above pass without testing any row
        // signal.
        ASSERT_FALSE(recorder.log.contains(QStringLiteral("reset"))) << round;
        current = target;
    }
}

TEST(WatchedListModel, DataComesFromTheRoleFunction) {
    std::unique_ptr<ItemModel> model(makeModel());
    model->setRows(items("a b:2"));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->data(model->index(1), RowDelegate::headlineRole).toString(), QStringLiteral("b2"));
    EXPECT_EQ(model->data(model->index(1), RowDelegate::supportingRole).toString(), QStringLiteral("b"));
    EXPECT_FALSE(model->data(model->index(1), RowDelegate::trailingRole).isValid());
    // Row 5 is outside the two rows, so the answer must be an invalid variant, not a read past the
    // end of the list.
    EXPECT_FALSE(model->data(model->index(5), RowDelegate::headlineRole).isValid());
    EXPECT_EQ(model->indexOfKey(QStringLiteral("b")), 1);
    EXPECT_EQ(model->indexOfKey(QStringLiteral("z")), -1);
}

// A filter over many rows would take a signal per run; past the limit the model resets once, and a list view keeps
// the row the keyboard was on (by its key) if that row is still listed.
TEST(WatchedListModel, ALargeChangeIsOneResetAndTheViewKeepsItsCurrentRow) {
    // Each id equals its row number here. Keeping only the even ids removes 500 separate runs of
    // one row, which is far more than a few row signals.
    QList<Item> all;
    for (int i = 0; i < 1000; ++i) all.append({QString::number(i), QStringLiteral("item")});
    QList<Item> even, odd;
    for (const Item& item : all) (item.id.toInt() % 2 == 0 ? even : odd).append(item);

    std::unique_ptr<ItemModel> model(makeModel());
    model->setRows(all);
    RowListView view;
    view.setModel(model.get());
    view.setCurrentIndex(model->index(500));
    // Setting the current index also selected the row; this is checked first so that the later
    // selection check means something.
    ASSERT_TRUE(view.selectionModel()->isSelected(model->index(500)));

    Recorder recorder(*model);
    model->setRows(even);
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("reset")});
    EXPECT_EQ(model->rows(), even);
    ASSERT_TRUE(view.currentIndex().isValid());
    // Compared by key because the row number changes: item 500 stands at row 250 once the odd ids
    // are gone.
    EXPECT_EQ(model->keyAt(view.currentIndex().row()).toString(), QStringLiteral("500"));
    EXPECT_TRUE(view.selectionModel()->isSelected(view.currentIndex()));

    // The current row filtered out: nothing is current afterwards.
    model->setRows(odd);
    EXPECT_FALSE(view.currentIndex().isValid());
    EXPECT_EQ(model->rows(), odd);

    // A small change to a long list is still told row by row.
    recorder.log.clear();
    // The log was emptied first because it still held the resets. One row out of 500 goes, so a
    // single removal is expected.
    QList<Item> fewer = odd;
    fewer.removeAt(10);
    model->setRows(fewer);
    EXPECT_EQ(recorder.log, QStringList{QStringLiteral("remove 10-10")});
}

// A table of items in a real database, read by a watched query.
class WatchedQueryModel : public ::testing::Test {
protected:
    void SetUp() override {
        // Waits for the statement to finish, so the table exists before the test body uses it.
        test::await(db().run([](Connection& c) {
            c.customStatement(
                QStringLiteral("CREATE TABLE kit_items (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                               "position INTEGER NOT NULL)"));
        }));
    }
    TvlDatabase& db() { return temp_.db(); }
    // Rows are ordered by position, which is not part of Item. An update of position alone
    // therefore reaches the model as a move, with no data change.
    Watched<QList<Item>> query() {
        return db().watch<QList<Item>>({QStringLiteral("kit_items")}, [](Connection& c) {
            QList<Item> out;
            const QString sql = QStringLiteral("SELECT id, name FROM kit_items ORDER BY position");
            for (const ResultRow& r : c.customSelect(sql)) {
                out.append({r.readText(QStringLiteral("id")), r.readText(QStringLiteral("name"))});
            }
            return out;
        });
    }
    // Returns once the statement has run, but the watching model gets its new rows later, so
    // callers still have to wait for those.
    void write(const QString& sql, const QList<SqlValue>& args = {}) {
        test::await(
            db().run([sql, args](Connection& c) { c.customStatement(sql, args, {QStringLiteral("kit_items")}); }));
    }

    test::TempDatabase temp_;
};

TEST_F(WatchedQueryModel, FollowsTheQueryRowByRow) {
    write(QStringLiteral("INSERT INTO kit_items VALUES ('a', 'Apple', 1), ('b', 'Bread', 2)"));
    std::unique_ptr<ItemModel> model(makeModel());
    // A model nobody has fed yet counts as loading, which differs from ready with no rows.
    EXPECT_EQ(model->status(), ListModelBase::Status::loading);
    Recorder recorder(*model);
    model->listenTo(query());
    ASSERT_TRUE(test::waitUntil([&] { return model->status() == ListModelBase::Status::ready; }));
    EXPECT_EQ(recorder.log, QStringList{"insert 0-1"});

    // The steps build on each other: c goes in front, b at row 2 is renamed, c moves from row 0
    // behind the last row, and a, by then at row 0, is deleted.
    const struct {
        const char* sql;
        QStringList signals;
        QStringList keys;
    } steps[] = {
        {"INSERT INTO kit_items VALUES ('c', 'Cheese', 0)", {"insert 0-0"}, {"c", "a", "b"}},
        {"UPDATE kit_items SET name = 'Brown bread' WHERE id = 'b'", {"change 2-2"}, {"c", "a", "b"}},
        {"UPDATE kit_items SET position = 9 WHERE id = 'c'", {"move 0 to 3"}, {"a", "b", "c"}},
        {"DELETE FROM kit_items WHERE id = 'a'", {"remove 0-0"}, {"b", "c"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.sql);
        recorder.log.clear();
        write(QString::fromLatin1(step.sql));
        // The rename leaves the keys as they were, so the keys alone would match before the new
        // result arrives. Requiring a logged signal makes the wait cover that step too.
        ASSERT_TRUE(test::waitUntil([&] { return keysOf(model->rows()) == step.keys && !recorder.log.isEmpty(); }));
        EXPECT_EQ(recorder.log, step.signals);
    }
    EXPECT_EQ(model->data(model->index(0), RowDelegate::headlineRole).toString(), QStringLiteral("Brown bread"));
}

TEST_F(WatchedQueryModel, AFailedQueryKeepsTheRowsAndSaysWhy) {
    write(QStringLiteral("INSERT INTO kit_items VALUES ('a', 'Apple', 1)"));
    std::unique_ptr<ItemModel> model(makeModel());
    QSignalSpy status(model.get(), &ListModelBase::statusChanged);
    model->listenTo(query());
    ASSERT_TRUE(test::waitUntil([&] { return model->status() == ListModelBase::Status::ready; }));
    // Renaming the column makes the watched SELECT of name fail when it runs again. The table is
    // named as changed so that it does run again.
    test::await(db().run([](Connection& c) {
        c.customStatement(QStringLiteral("ALTER TABLE kit_items RENAME COLUMN name TO title"), {},
                          {QStringLiteral("kit_items")});
    }));
    ASSERT_TRUE(test::waitUntil([&] { return model->status() == ListModelBase::Status::failed; }));
    // The text must mention the column that can no longer be read.
    EXPECT_TRUE(model->errorText().contains(QStringLiteral("name"))) << model->errorText().toStdString();
    EXPECT_EQ(keysOf(model->rows()), QStringList{"a"});
    // Two changes in all: loading to ready, then ready to failed.
    EXPECT_EQ(status.size(), 2);

    // Stopping leaves the rows as they are. A second model on the table sees the delete, and a query of the
    // stopped one would have been answered before its own.
    model->stopListening();
    // Selects title, since the column was renamed above and the fixture's query() would fail.
    std::unique_ptr<ItemModel> witness(makeModel());
    witness->listenTo(db().watch<QList<Item>>({QStringLiteral("kit_items")}, [](Connection& c) {
        QList<Item> out;
        for (const ResultRow& r : c.customSelect(QStringLiteral("SELECT id, title FROM kit_items"))) {
            out.append({r.readText(QStringLiteral("id")), r.readText(QStringLiteral("title"))});
        }
        return out;
    }));
    // The witness starts with no rows, so it must be seen with one first; otherwise the wait for
    // zero below could succeed before the delete was noticed.
    ASSERT_TRUE(test::waitUntil([&] { return witness->rowCount() == 1; }));
    write(QStringLiteral("DELETE FROM kit_items"));
    ASSERT_TRUE(test::waitUntil([&] { return witness->rowCount() == 0; }));
    EXPECT_EQ(model->rowCount(), 1);
}

// A notifier holding a list, as a screen's provider would.
class ItemsNotifier final : public Notifier<QList<Item>> {
public:
    QList<Item> build(Ref&) override { return items("a b"); }
    void set(QList<Item> list) { setState(std::move(list)); }
};
const NotifierProvider<ItemsNotifier> itemsProvider("kitItemsProvider");
// Reports its error from within the listen call itself, so a follower is expected to have failed
// by the time follow returns. There is no subscription to keep alive, hence the empty pointer.
const StreamProvider<QList<Item>> itemStreamProvider("kitItemStreamProvider", [](Ref&) {
    return Stream<QList<Item>>{
        [](QObject*, std::function<void(const QList<Item>&)>, std::function<void(std::exception_ptr)> onError) {
            onError(std::make_exception_ptr(StateError(QStringLiteral("The list could not be read"))));
            return std::shared_ptr<void>();
        }};
});

TEST(WatchedListModelProviders, FollowsAProviderAndStopsWithTheModel) {
    ProviderScope scope;
    std::unique_ptr<ItemModel> model(makeModel());
    model->follow(scope, itemsProvider);
    // No waiting here: the provider's current list must be in the model when follow returns.
    EXPECT_EQ(keysOf(model->rows()), (QStringList{"a", "b"}));
    EXPECT_EQ(model->status(), ListModelBase::Status::ready);
    Recorder recorder(*model);
    scope.notifier(itemsProvider).set(items("b c"));
    // From a b to b c: a leaves row 0, b moves up by itself, and c comes in at row 1.
    EXPECT_EQ(recorder.log, (QStringList{"remove 0-0", "insert 1-1"}));

    // Once the model is gone the provider's changes reach nobody.
    model.reset();
    // A subscription that outlived the model would call into a destroyed object here.
    scope.notifier(itemsProvider).set(items("d"));

    std::unique_ptr<ItemModel> failing(makeModel());
    failing->follow(scope, itemStreamProvider);
    EXPECT_EQ(failing->status(), ListModelBase::Status::failed);
    EXPECT_EQ(failing->errorText(), QStringLiteral("The list could not be read"));
}

}  // namespace
}  // namespace tvl
