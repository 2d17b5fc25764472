/*
 * Checks which text a NumberField accepts and which number it reports for it. Each table row
 * builds a field from its options, feeds it by key presses, paste or setValue(), and compares the
 * resulting text, and mostly the value too. Typing drops unsuitable characters one by one, while a
 * paste is taken or refused as a whole.
 */
#include "platform/ui/number_field.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tvl {
namespace {

using Mode = NumberField::Mode;

// The tables fill these by position and leave the rest at their defaults, so the order of the
// fields matters: {Mode::decimal, 2, false, 4} limits the length to four characters.
struct Options {
    Mode mode = Mode::decimal;
    int maxDecimals = 2;
    bool allowNegative = false;
    int maxLength = 32767;
};

std::unique_ptr<NumberField> makeField(const Options& o) {
    auto f = std::make_unique<NumberField>(o.mode);
    f->setMaxDecimals(o.maxDecimals);
    f->setAllowNegative(o.allowNegative);
    f->setMaxLength(o.maxLength);
    f->show();
    return f;
}

TEST(NumberFieldTest, TypingIsFilteredKeyByKey) {
    struct Case {
        Options options;
        const char* typed;
        const char* text;
        std::optional<double> value;
    };
    const Options dec;
    const Options neg{Mode::decimal, 2, true};
    const Options integer{Mode::integer};
    // A refused key leaves the text as it was and typing goes on: in "1.2.3" the second dot is
    // dropped and the 3 becomes a decimal, giving "1.23". Surplus decimals are cut, not rounded,
    // so "0.1256" ends as "0.125". Unfinished input such as "." or "-" stays in the text but has
    // no value.
    const Case cases[] = {
        {dec, "12.5", "12.5", 12.5},
        {dec, "12,5", "12.5", 12.5},
        {dec, "1.2.3", "1.23", 1.23},
        {dec, "1,2,3", "1.23", 1.23},
        {dec, "1.234", "1.23", 1.23},
        {dec, "abc12x", "12", 12},
        {dec, "1 000", "1000", 1000},
        {dec, "-5", "5", 5},
        {dec, "", "", std::nullopt},
        {dec, ".", ".", std::nullopt},
        {dec, ".5", ".5", 0.5},
        {dec, "0007", "0007", 7},
        {dec, "1e5", "15", 15},
        {neg, "-5.5", "-5.5", -5.5},
        {neg, "5-", "5", 5},
        {neg, "--5", "-5", -5},
        {neg, "-", "-", std::nullopt},
        {neg, "-.", "-.", std::nullopt},
        {neg, "-,25", "-.25", -0.25},
        {integer, "12.5", "125", 125},
        {integer, "1,0", "10", 10},
        {integer, "-3", "3", 3},
        {{Mode::integer, 2, true}, "-30", "-30", -30},
        {{Mode::decimal, 0}, "3.7", "37", 37},
        {{Mode::decimal, 3}, "0.1256", "0.125", 0.125},
        {{Mode::decimal, 2, false, 4}, "12345", "1234", 1234},
        {{Mode::decimal, 2, false, 4}, "1.2345", "1.23", 1.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto field = makeField(c.options);
        QTest::keyClicks(field.get(), QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(field->value(), c.value);
    }
}

TEST(NumberFieldTest, PastedTextIsFilteredTheSameWay) {
    struct Case {
        Options options;
        const char* before;
        const char* pasted;
        const char* text;
    };
    // The same characters can end differently than when typed: "4.0" leaves an integer field
    // empty, where typing would drop just the dot.
    const Case cases[] = {
        {{}, "", "3,75", "3.75"},
        {{}, "", "12 kg", ""},       // refused whole
        {{}, "1.5", "5", "1.55"},    // appended at the end
        {{}, "1.5", "55", "1.5"},    // would be three decimals
        {{}, "2", ".5.5", "2"},      // a second separator
        {{Mode::decimal, 2, true}, "", "-4", "-4"},
        {{}, "", "-4", ""},
        {{Mode::integer}, "", "4.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        auto field = makeField(c.options);
        field->setText(QString::fromUtf8(c.before));
        field->setFocus();
        // Puts the cursor at the end with nothing selected, so the paste appends to the existing
        // text and does not replace it.
        field->end(false);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        field->paste();
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
    }
}

TEST(NumberFieldTest, SetValueWritesWithTheDotAndWithinTheDecimals) {
    struct Case {
        Options options;
        std::optional<double> value;
        int decimals;
        const char* text;
    };
    // Here surplus decimals are rounded: 2.555 asked for with 5 decimals is held to two and
    // becomes "2.56". A value that rounds to zero is written without a sign.
    const Case cases[] = {
        {{}, 2.5, 2, "2.50"},
        {{}, 2.5, 1, "2.5"},
        {{}, 2.555, 5, "2.56"},  // no more than maxDecimals
        {{}, 3, 0, "3"},
        {{Mode::integer}, 2.6, 2, "3"},
        {{}, -0.001, 2, "0.00"},
        {{Mode::decimal, 2, true}, -1.25, 2, "-1.25"},
        {{}, std::nullopt, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto field = makeField(c.options);
        // Starting from "9" shows that an empty value really clears the field.
        field->setText(QStringLiteral("9"));
        field->setValue(c.value, c.decimals);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        if (c.value) {
            ASSERT_TRUE(field->value().has_value());
            // The value is compared with the written text, not with the number passed in, since
            // rounding may have changed it.
            EXPECT_NEAR(*field->value(), QString::fromUtf8(c.text).toDouble(), 1e-12);
        }
    }
}

TEST(NumberFieldTest, ValidatorDoesNotDependOnTheLocale) {
    const QLocale saved;
    // German uses the decimal comma. The default is set before the field is built, so anything
    // that takes up the locale at construction gets this one.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto field = makeField({});
    QTest::keyClicks(field.get(), QStringLiteral("1,5"));
    // The default locale belongs to the whole process, so it has to be put back for the tests that
    // follow.
    QLocale::setDefault(saved);
    EXPECT_EQ(field->text(), QStringLiteral("1.5"));
    EXPECT_EQ(field->value(), 1.5);
}

}  // namespace
}  // namespace tvl
