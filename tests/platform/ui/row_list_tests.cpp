/*
 * Checks a list of rows at three levels: how the delegate fits and paints the texts of one row,
 * what the view says when it has no rows, and which clicks and keys choose a row. The delegate
 * tests need no view: they hand a model index to fitted, sizeHint or paintRow and compare the
 * strings, heights or pictures that come back. Rows come from a typed model built on Entry, or
 * from a QStandardItemModel where a test needs roles that Entry does not carry. Text widths and
 * colours are read from the shared ThemeHost and palette, so expectations follow the theme.
 */
#include "platform/ui/row_list_view.h"

#include "platform/ui/list_model.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/text_style.h"
#include "support/widget_fixture.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// A row as plain strings. The defaulted equality compares all four of them, so two entries with
// the same id but another text are unequal.
struct Entry {
    QString id;
    QString headline, supporting, trailing;
    bool operator==(const Entry&) const = default;
};

using EntryModel = WatchedListModel<Entry>;

// The first function gives a row its identity, the second answers the roles. A role not listed
// gets an invalid QVariant, so these rows have no leading text, glyph, colour or tone of their
// own.
std::unique_ptr<EntryModel> entryModel() {
    return std::make_unique<EntryModel>([](const Entry& e) { return e.id; },
                                        [](const Entry& e, int role) -> QVariant {
                                            switch (role) {
                                                case RowDelegate::headlineRole: return e.headline;
                                                case RowDelegate::supportingRole: return e.supporting;
                                                case RowDelegate::trailingRole: return e.trailing;
                                                default: return {};
                                            }
                                        });
}

// Fails at once, while it is being subscribed to, and delivers no rows. The null pointer it
// returns means there is no subscription to keep alive; the error's text is what the view is
// expected to show.
const StreamProvider<QList<Entry>> failingEntriesProvider("failingEntriesProvider", [](Ref&) {
    return Stream<QList<Entry>>{
        [](QObject*, std::function<void(const QList<Entry>&)>, std::function<void(std::exception_ptr)> onError) {
            onError(std::make_exception_ptr(StateError(QStringLiteral("The exercises could not be read"))));
            return std::shared_ptr<void>();
        }};
});

class RowListTest : public test::WindowTest {
protected:
    // Replaces all rows of the shared model, so an index from an earlier call must not be used
    // after the next one.
    QModelIndex indexOf(const Entry& e) {
        model_->setRows({e});
        return model_->index(0);
    }
    // The row painted `width` wide in `state`.
    QImage paintRow(const QModelIndex& index, QStyle::State state, int width = 360) {
        // Only the state and the rectangle are set, so two pictures of one index at one width
        // differ through the state or the model's data. The height comes from the delegate's own
        // size hint.
        QStyleOptionViewItem option;
        option.state = state;
        const QSize size(width, delegate_.sizeHint(option, index).height());
        option.rect = QRect(QPoint(0, 0), size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. Without this fill, pictures of the same row
        // could differ where the delegate paints nothing.
        image.fill(tvlPalette().background);
        QPainter painter(&image);
        delegate_.paint(&painter, option, index);
        return image;
    }

    std::unique_ptr<EntryModel> model_ = entryModel();
    RowDelegate delegate_;
};

TEST_F(RowListTest, TextsAreElidedToTheRowAndTheTrailingTextKeepsItsShare) {
    const QString longText = QStringLiteral("Barbell back squat with a pause at the bottom of every repetition");
    struct Case {
        const char* name;
        Entry entry;
        int width;
        bool headlineWhole;
    };
    const Case cases[] = {
        {"short texts fit", {"a", "Squat", "Legs", "5 x 5"}, 360, true},
        {"a long headline is cut", {"b", longText, "Legs", "5 x 5"}, 360, false},
        {"markup stays literal", {"c", "<b>Squat</b>", {}, {}}, 360, true},
        {"a long trailing text takes at most its share", {"d", "Squat", {}, longText}, 360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex index = indexOf(c.entry);
        const RowDelegate::Texts t = RowDelegate::fitted(index, c.width);
        const ThemeHost& host = ThemeHost::instance();
        const int inner = c.width - 2 * RowDelegate::horizontalPadding;
        // Measured on the fitted text, not the caller's, since the trailing text may itself have
        // been cut. It may take 40% of the width between the paddings, with one pixel of slack for
        // rounding.
        const int trailingW = t.trailing.isEmpty() ? 0 : textWidth(host.font(tvlText().bodyMedium), t.trailing);
        EXPECT_LE(trailingW, inner * 0.4 + 1);
        // A trailing text also costs a gap of 16 pixels: one 80 wide leaves the headline inner -
        // 96. With no trailing text the headline may use the whole inner width.
        const int room = inner - (trailingW > 0 ? trailingW + 16 : 0);
        EXPECT_LE(QFontMetrics(host.font(tvlText().bodyLarge)).horizontalAdvance(t.headline), room);
        // Comparing the whole string also covers the markup case: the tags must come back as
        // characters.
        EXPECT_EQ(t.headline == c.entry.headline, c.headlineWhole) << t.headline.toStdString();
        if (!c.headlineWhole) {
            EXPECT_TRUE(t.headline.endsWith(QChar(0x2026)));
        }
    }
}

TEST_F(RowListTest, RowHeightsHoldTheirLinesAtEveryTextScale) {
    for (double scale : {1.0, 2.0}) {
        ThemeHost::instance().setTextScaleOverride(scale);
        const ThemeHost& host = ThemeHost::instance();
        const int one = delegate_.sizeHint({}, indexOf({"a", "Squat", {}, "5 x 5"})).height();
        // The first height is already taken as a plain number here, because this call replaces the
        // row it was measured from.
        const int two = delegate_.sizeHint({}, indexOf({"a", "Squat", "Legs", "5 x 5"})).height();
        EXPECT_GE(one, host.scaled(RowDelegate::minHeight)) << scale;
        // The line heights follow the text scale while the two paddings are added as they are, so
        // at scale 2 the bound grows with the text alone.
        EXPECT_GE(two, 2 * RowDelegate::verticalPadding + host.lineHeight(tvlText().bodyLarge) +
                           host.lineHeight(tvlText().bodySmall))
            << scale;
        EXPECT_GE(two, one) << scale;
    }
}

TEST_F(RowListTest, EveryStateLooksDifferent) {
    const QModelIndex index = indexOf({"a", "Squat", "Legs", "5 x 5"});
    const std::pair<const char*, QStyle::State> states[] = {
        {"normal", QStyle::State_Enabled},
        {"hover", QStyle::State_Enabled | QStyle::State_MouseOver},
        {"selected", QStyle::State_Enabled | QStyle::State_Selected},
        {"focus", QStyle::State_Enabled | QStyle::State_HasFocus},
        {"disabled", QStyle::State_None},
    };
    QList<QImage> seen;
    for (const auto& [name, state] : states) {
        const QImage image = paintRow(index, state);
        // Each picture is compared with all the earlier ones, which covers the ten pairs of five
        // states. Pictures are appended in the order of the cases, so seen[i] belongs to
        // states[i].
        for (int i = 0; i < seen.size(); ++i) EXPECT_NE(image, seen[i]) << name << " looks like " << states[i].first;
        seen.append(image);
    }
}

TEST_F(RowListTest, TheViewSaysWhyItHasNoRows) {
    RowListView view(window_.get());
    view.setEmptyText(QStringLiteral("No exercises yet"));
    // Any model: only the empty text.
    QStandardItemModel plain;
    view.setModel(&plain);
    EXPECT_EQ(view.placeholderText(), QStringLiteral("No exercises yet"));

    auto model = entryModel();
    view.setModel(model.get());
    // Until its first setRows the model counts as loading, so a list not read yet is not mistaken
    // for an empty one. Setting an empty list is what brings up the empty text.
    EXPECT_EQ(view.placeholderText(), QStringLiteral("Loading\u2026"));
    model->setRows({});
    EXPECT_EQ(view.placeholderText(), QStringLiteral("No exercises yet"));
    model->setRows({{"a", "Squat", {}, {}}});
    EXPECT_EQ(view.placeholderText(), QString());
    // Declared after the model and therefore destroyed before it, which is why the model has to
    // stop listening by hand at the end.
    ProviderScope scope;
    model->follow(scope, failingEntriesProvider);
    EXPECT_EQ(view.placeholderText(), QString());  // the rows from before stay
    // With the old rows gone, the next failure has nothing to leave on the screen and its message
    // is shown instead.
    model->setRows({});
    model->follow(scope, failingEntriesProvider);
    EXPECT_EQ(view.placeholderText(), QStringLiteral("The exercises could not be read"));
    model->stopListening();  // before the scope goes
}

TEST_F(RowListTest, ALeadingTimeSetsItsDigitsInCellsOfOneWidthAndASupportingLineMayWarn) {
    QStandardItemModel model;
    const QString longText = QStringLiteral("Somebody with a name long enough to be cut at the end of the row");
    // In a font with proportional digits these times have different widths, 11:11 being typically
    // the narrowest, so headlines placed straight after them would get different room.
    for (const char* time : {"11:11", "00:00", "08:48"}) {
        auto* item = new QStandardItem(longText);
        item->setData(QString::fromLatin1(time), RowDelegate::leadingRole);
        item->setData(QStringLiteral("Fri 7 Mar"), RowDelegate::supportingRole);
        model.appendRow(item);
    }
    const RowDelegate::Texts narrowDigits = RowDelegate::fitted(model.index(0, 0), 360);
    EXPECT_EQ(narrowDigits.leading, QStringLiteral("11:11"));
    // The same room is left for the headline whatever the digits, so the names line up under each other.
    EXPECT_EQ(RowDelegate::fitted(model.index(1, 0), 360).headline, narrowDigits.headline);
    EXPECT_EQ(RowDelegate::fitted(model.index(2, 0), 360).headline, narrowDigits.headline);
    // The headline must really be cut for the comparisons above to mean anything: a text that fits
    // comes back whole however much room is left.
    EXPECT_NE(narrowDigits.headline, longText);

    const QImage muted = paintRow(model.index(0, 0), QStyle::State_Enabled);
    // The tone is stored as an int under its own role. Nothing else changes between the two
    // pictures, so the difference comes from the tone.
    model.setData(model.index(0, 0), static_cast<int>(RowDelegate::Tone::danger), RowDelegate::supportingToneRole);
    EXPECT_NE(paintRow(model.index(0, 0), QStyle::State_Enabled), muted);
}

// Whether some pixel of `image` between `fromX` and `toX` is close to `colour` (text edges blend into the
// background).
bool rowPaintsColour(const QImage& image, int fromX, int toX, const QColor& colour) {
    // The range excludes toX and is clipped to the image, so a caller may name a right edge beyond
    // it.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < std::min(toX, image.width()); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Sums the differences of the three channels. Against (0, 200, 0), a pixel of (10,
            // 190, 15) is 35 away and counts; one of (20, 180, 20) is 60 away and does not.
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 40) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RowListTest, AGlyphAndATrailingTextArePaintedInTheirOwnColoursWhileTheRowIsEnabled) {
    const QColor given(0, 200, 0);
    const struct {
        const char* what;
        int role, colourRole;
        QVariant value;
        int fromX, toX;  // where the part is painted in a row 360 wide
    } parts[] = {
        {"trailing", RowDelegate::trailingRole, RowDelegate::trailingColorRole, QStringLiteral("Established"), 200, 360},
        {"glyph", RowDelegate::glyphRole, RowDelegate::glyphColorRole, QStringLiteral("emoji_events"), 0, 60},
    };
    for (const auto& part : parts) {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QStringLiteral("Weekly volume")));
        const QModelIndex row = model.index(0, 0);
        model.setData(row, part.value, part.role);
        // Painted first without the given colour, to show that the row has nothing close to it in
        // this range by itself.
        EXPECT_FALSE(rowPaintsColour(paintRow(row, QStyle::State_Enabled), part.fromX, part.toX, given)) << part.what;
        model.setData(row, given, part.colourRole);
        EXPECT_TRUE(rowPaintsColour(paintRow(row, QStyle::State_Enabled), part.fromX, part.toX, given)) << part.what;
        // A disabled row is muted whatever its colours.
        EXPECT_FALSE(rowPaintsColour(paintRow(row, QStyle::State_None), part.fromX, part.toX, given)) << part.what;
    }
}

TEST_F(RowListTest, AGlyphTakesItsRoomFromTheTexts) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("A headline long enough to be cut at the end of a narrow row")));
    const QModelIndex row = model.index(0, 0);
    const QString without = RowDelegate::fitted(row, 360).headline;
    model.setData(row, QStringLiteral("emoji_events"), RowDelegate::glyphRole);
    const QString with = RowDelegate::fitted(row, 360).headline;
    // Both headlines are fitted to the same row width, so fewer characters mean that the glyph
    // took some of it.
    EXPECT_LT(with.size(), without.size());
    // A name the icon font lacks is no glyph and takes no room.
    model.setData(row, QStringLiteral("no_such_glyph"), RowDelegate::glyphRole);
    EXPECT_EQ(RowDelegate::fitted(row, 360).headline, without);
}

TEST_F(RowListTest, AClickOrEnterOrSpaceChoosesARow) {
    auto* view = new RowListView(window_.get());
    model_->setRows({{"a", "Squat", {}, {}}, {"b", "Bench", {}, {}}});
    view->setModel(model_.get());
    view->resize(360, 200);
    ASSERT_TRUE(showWindow(400, 240, true));
    QList<int> chosen;
    QObject::connect(view, &RowListView::rowChosen, view, [&chosen](int row) { chosen << row; });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model_->index(1)).center());
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(model_->index(0));
    test::pressKey(view, Qt::Key_Return);
    test::pressKey(view, Qt::Key_Space);
    test::pressKey(view, Qt::Key_Down);
    test::pressKey(view, Qt::Key_Enter);
    // The click gives row 1, Return and Space give the current row 0 twice, Down only moves, and
    // Enter, the keypad's key, gives row 1.
    EXPECT_EQ(chosen, (QList<int>{1, 0, 0, 1}));
    // A click beside the rows chooses nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(10, 190));
    EXPECT_EQ(chosen.size(), 4);
}

TEST_F(RowListTest, AClickEnterOrSpaceChoosesARowAndOtherKeysMoveAsBefore) {
    auto* view = new RowListView(window_.get());
    // The view gets its model while that is still empty and the rows come afterwards, the reverse
    // of the order in the test above.
    view->setModel(model_.get());
    model_->setRows({{"a", "Squat", {}, {}}, {"b", "Bench", {}, {}}, {"c", "Row", {}, {}}});
    ASSERT_TRUE(showWindow(400, 400));
    view->setGeometry(0, 0, 400, 400);
    QSignalSpy chosen(view, &RowListView::rowChosen);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model_->index(1)).center());
    ASSERT_EQ(chosen.size(), 1);
    // Taking the signal out also empties the spy, so the check after the next two clicks speaks of
    // those clicks alone.
    EXPECT_EQ(chosen.takeFirst().at(0).toInt(), 1);
    // Off the rows nothing is chosen, nor by the right button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(200, 390));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(model_->index(0)).center());
    EXPECT_TRUE(chosen.isEmpty());
    view->setFocus();
    view->setCurrentIndex(model_->index(1));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 2) << "the arrows still move the current row";
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Space);
    // The third press adds no signal: Return with Ctrl held does not choose, so two are expected
    // from three keys.
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 2);
    // Detached by hand, the view no longer refers to the fixture's model, whichever of the two is
    // destroyed first.
    view->setModel(nullptr);
}

}  // namespace
}  // namespace tvl
