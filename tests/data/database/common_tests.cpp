#include "data/database/tables/common.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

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

// Every read of a row decodes its sets, so a large one read item by item against the list so far (quadratic: about
// 20 s for 100,000 items) would stall the database worker on every query of that row. Four times the items must
// take well under sixteen times as long (the quadratic growth), however fast the machine or build.
TEST(StringSetConverter, ALargeSetReadsInLinearTimeAndKeepsItsOrder) {
    const auto itemsOf = [](int count) {
        QStringList items;
        for (int i = 0; i < count; ++i) items << QStringLiteral("item %1").arg(i);
        return items;
    };
    const auto fastestRead = [](const QString& stored, const QStringList& expected) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QStringList read = StringSetConverter::fromSql(stored);
            best = std::min(best, timer.nsecsElapsed());
            EXPECT_EQ(read, expected);
        }
        return best;
    };
    const QStringList small = itemsOf(25000), large = itemsOf(100000);
    const qint64 smallNs = fastestRead(StringSetConverter::toSql(small + small), small);
    const qint64 largeNs = fastestRead(StringSetConverter::toSql(large + large), large);
    EXPECT_LT(largeNs, 8 * smallNs) << smallNs << " ns for 25,000 items, " << largeNs << " ns for 100,000";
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
