#include "data/database/tables/common.h"
#include "platform/ordered_set.h"



#include <gtest/gtest.h>

namespace tvl {
namespace {

struct FoldCase {
    QString input;
    QString expected;
};

TEST(NormaliseForSearch, FoldsLowersAndCollapses) {
    const QList<FoldCase> cases{
        {QStringLiteral("Cr\u00e8me Br\u00fbl\u00e9e"), QStringLiteral("creme brulee")},
        {QStringLiteral("Stra\u00dfe"), QStringLiteral("strase")},
        {QStringLiteral("  Bench-Press (Barbell)  "), QStringLiteral("bench press barbell")},
        {QStringLiteral("\u017dAK"), QStringLiteral("zak")},
        {QStringLiteral("\u0141\u00f3d\u017a"), QStringLiteral("od")},
        {QStringLiteral("100% Whey"), QStringLiteral("100 whey")},
        {QString(), QString()},
        {QStringLiteral("!!!"), QString()},
        // An emoji outside the BMP is one code point, so one space.
        {QStringLiteral("a") + QString::fromUcs4(U"\U0001F4AA") + QStringLiteral("b"), QStringLiteral("a b")},
        // Upper-case forms of the table's letters fold too; letters outside the table become spaces.
        {QStringLiteral("\u00c5NGSTR\u00d6M \u00c6sir \u0160a\u0142"), QStringLiteral("angstrom sir a")},
        {QStringLiteral("\u00ff\u00fd\u0177 \u0131\u0105"), QStringLiteral("yyy ia")},
        {QStringLiteral("tab\tand\nnewline"), QStringLiteral("tab and newline")},
        {QStringLiteral("\u0416\u0438\u043c"), QString()},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(normaliseForSearch(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(StringSetConverter, ReadsTrimsAndDeduplicates) {
    const QChar us(0x1F);
    const QList<std::pair<QString, QStringList>> cases{
        {QString(), {}},
        {QStringLiteral("a") + us + QStringLiteral("  ") + us + QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("x") + us + QStringLiteral("x"), {QStringLiteral("x")}},
        {QStringLiteral(" b ") + us + QStringLiteral("a") + us + QStringLiteral("b"), {QStringLiteral("b"), QStringLiteral("a")}},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(StringSetConverter::fromSql(stored), expected) << stored.toStdString();
    }
}

TEST(StringSetConverter, WritesTrimmedItemsAndReadsThemBack) {
    const QChar us(0x1F);
    const QString stored = StringSetConverter::toSql({QStringLiteral(" a"), QStringLiteral("a ")});
    EXPECT_EQ(stored, QStringLiteral("a") + us + QStringLiteral("a"));
    EXPECT_EQ(StringSetConverter::fromSql(stored), QStringList{QStringLiteral("a")});
    EXPECT_EQ(StringSetConverter::toSql({}), QString());
    EXPECT_EQ(StringSetConverter::toSql({QStringLiteral("  "), QString()}), QString());
}

// A text whose comparisons are counted, to tell how much work building a set of them takes.
struct CountedText {
    QString text;
    static inline qint64 comparisons = 0;
    bool operator==(const CountedText& other) const {
        ++comparisons;
        return text == other.text;
    }
};
size_t qHash(const CountedText& t, size_t seed = 0) { return qHash(t.text, seed); }

// Every read of a row decodes its sets, so a large one read item by item against the list so far (quadratic: about
// 20 s for 100,000 items) would stall the database worker on every query of that row. The set is built against a
// hash of what it holds: a few comparisons per item, not one for each item kept so far.
TEST(StringSetConverter, ALargeSetReadsInLinearWorkAndKeepsItsOrder) {
    QStringList items;
    for (int i = 0; i < 100000; ++i) items << QStringLiteral("item %1").arg(i);
    EXPECT_EQ(StringSetConverter::fromSql(StringSetConverter::toSql(items + items)), items);

    OrderedSetBuilder<CountedText> built;
    CountedText::comparisons = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& item : items) built.add({item});
    }
    EXPECT_EQ(built.size(), items.size());
    EXPECT_LT(CountedText::comparisons, 4 * 2 * items.size());
}

TEST(DoubleListConverter, ReadsCommaSeparatedNumbers) {
    const QList<std::pair<QString, QList<double>>> cases{
        {QStringLiteral("20,10,5,2.5,1.25"), {20, 10, 5, 2.5, 1.25}},
        {QStringLiteral("2.5,,abc, 5"), {2.5, 5}},
        {QString(), {}},
        {QStringLiteral("1;2"), {}},
        {QStringLiteral("inf,3"), {3}},
    };
    for (const auto& [stored, expected] : cases) {
        EXPECT_EQ(DoubleListConverter::fromSql(stored), expected) << stored.toStdString();
    }
}

TEST(DoubleListConverter, WrittenTextReadsBackToTheSameList) {
    const QList<double> values{20, 0.1, 1.25, 1e-7};
    EXPECT_EQ(DoubleListConverter::fromSql(DoubleListConverter::toSql(values)), values);
}

}  // namespace
}  // namespace tvl
