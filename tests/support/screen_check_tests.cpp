// The screen check fails on each fault a look at the picture would catch, and stays quiet on a window whose text
// fits, whose controls stand apart and inside it, whose focus Tab reaches everywhere, and whose long content
// scrolls.

#include "support/screen_check.h"
#include "support/widget_fixture.h"

#include "platform/ui/button.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tvl {
namespace {

// Must need more than one line in a window 400 px wide, or the label held to a single line's
// height below would have no fault to find.
const QString kLongText = QStringLiteral(
    "Nothing planned yet. Plans you make or start from a template show here, with their days and exercises.");

class ScreenCheck : public test::WindowTest {
protected:
    // Replaces the window with a fresh one, lets `build` fill it, shows it at `size` and returns
    // what both checks find. `build` runs before the window is shown, so its layouts get their
    // first real size from the show. The window stays in window_ afterwards, so a test can go on
    // working with it.
    QStringList faultsOf(const std::function<void(QWidget&)>& build, QSize size = {400, 300}) {
        closeWindow();
        window_ = std::make_unique<QWidget>();
        build(*window_);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a method
        // returning a list cannot do.
        EXPECT_TRUE(showWindow(size.width(), size.height()));
        // Runs the layouts and paints still queued. A kit button notes cut text when it paints,
        // and the check reads that note.
        QCoreApplication::processEvents();
        // The layout findings stand ahead of the Tab findings in the sum, and the tests that look
        // at front() or last() count on that order.
        return test::layoutFaults(*window_) + test::tabFaults(*window_);
    }
};

// One window with one deliberate fault. The texts in `says` are matched against the first finding
// alone, while `findings` is the exact total, so a stray extra finding fails the case too.
struct FaultCase {
    const char* what;
    std::function<void(QWidget&)> build;
    // Words the first finding must hold: the widget's name and what is wrong with it.
    QStringList says;
    // How many findings there are: a view that cuts its content also cuts the content's own widget.
    qsizetype findings = 1;
};

// The cases are built in faultsOf's default 400x300 window, and the pixel figures in the expected
// words hold for that size only.
TEST_F(ScreenCheck, FindsEachFaultAndNamesTheWidget) {
    const FaultCase cases[] = {
        {"a wrapped label held to one line",
         [](QWidget& w) {
             auto* layout = new QVBoxLayout(&w);
             auto* label = new QLabel(kLongText);
             label->setObjectName(QStringLiteral("clippedText"));
             label->setWordWrap(true);
             // The fixed height keeps the layout from giving the wrapped text the lines it needs,
             // so the height is what fails. A label reported this way is not compared for
             // overlaps, which leaves one finding.
             label->setFixedHeight(label->fontMetrics().height());
             layout->addWidget(label);
             layout->addStretch();
         },
         {QStringLiteral("\"clippedText\""), QStringLiteral("its text needs"), QStringLiteral("x")}},
        {"a one-line label narrower than its text",
         [](QWidget& w) {
             auto* label = new QLabel(QStringLiteral("Lab results"), &w);
             label->setObjectName(QStringLiteral("narrowTitle"));
             // Half the text's advance is too narrow, while 40 px leaves height to spare, so this
             // case fails on width alone.
             label->setGeometry(10, 10, label->fontMetrics().horizontalAdvance(label->text()) / 2, 40);
         },
         {QStringLiteral("\"narrowTitle\""), QStringLiteral("(\"Lab results\")"), QStringLiteral("its text needs")}},
        {"a kit button narrower than the text it paints",
         [](QWidget& w) {
             auto* button = new TvlButton(QStringLiteral("Save the sets"), TvlButton::Variant::filled, &w);
             button->setObjectName(QStringLiteral("squeezedSave"));
             // Keeps the full height and halves the width. The button is no QLabel, so its text is
             // not measured from outside: the finding rests on what the button noted while
             // painting.
             button->setGeometry(10, 10, button->sizeHint().width() / 2, button->sizeHint().height());
         },
         {QStringLiteral("\"squeezedSave\""), QStringLiteral("paints \"Save the sets\" cut short")}},
        {"a label whose parent is too small for it",
         [](QWidget& w) {
             auto* box = new QWidget(&w);
             box->setObjectName(QStringLiteral("smallBox"));
             box->setGeometry(10, 10, 60, 60);
             auto* label = new QLabel(QStringLiteral("A title far wider than its box"), box);
             label->setObjectName(QStringLiteral("wideTitle"));
             // Gives the label all the room its own text needs, so the label itself passes and the
             // cut is found at its 60x60 parent. The box has a visible child, so it does not count
             // as a control and adds no finding.
             label->adjustSize();
         },
         {QStringLiteral("\"wideTitle\""), QStringLiteral("is cut off by QWidget \"smallBox\"")}},
        {"two buttons on top of each other",
         [](QWidget& w) {
             auto* first = new QPushButton(QStringLiteral("Save"), &w);
             first->setObjectName(QStringLiteral("saveButton"));
             first->setGeometry(10, 10, 120, 36);
             auto* second = new QPushButton(QStringLiteral("Cancel"), &w);
             second->setObjectName(QStringLiteral("cancelButton"));
             // The first button covers x 10 to 129 and y 10 to 45, this one x 60 to 179 and y 20
             // to 55. They share x 60 to 129 and y 20 to 45, hence 70x26.
             second->setGeometry(60, 20, 120, 36);
         },
         {QStringLiteral("\"saveButton\""), QStringLiteral("overlaps"), QStringLiteral("\"cancelButton\""),
          QStringLiteral("by 70x26")}},
        {"a button past the window's edge",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("Create"), &w);
             button->setObjectName(QStringLiteral("createButton"));
             // Of the 120 px from x 360, only 40 lie inside the 400 px window. The bottom edge, at
             // 286, stays inside its 300 px height, so the full 36 px of height show.
             button->setGeometry(360, 250, 120, 36);
         },
         {QStringLiteral("\"createButton\""), QStringLiteral("only 40x36 of it shows"),
          QStringLiteral("lies outside the window (400x300)")}},
        {"a row wider than its view, which shows no scroll bar",
         [](QWidget& w) {
             auto* layout = new QVBoxLayout(&w);
             auto* view = new QScrollArea;
             view->setObjectName(QStringLiteral("daysView"));
             // With the bar switched off the check does not scroll the row into sight along this
             // axis, so what runs past the view counts as cut.
             view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             view->setFocusPolicy(Qt::NoFocus);
             auto* row = new QWidget;
             // The view is left 378 px of the window's 400, so 600 - 378 = 222 px run over. The
             // row has nothing on it and so counts as a control: it is reported as cut by the
             // viewport, the second finding.
             row->setFixedSize(600, 40);
             view->setWidget(row);
             layout->addWidget(view);
         },
         {QStringLiteral("QScrollArea \"daysView\""), QStringLiteral("222 px past its right edge, with no scroll bar")},
         2},
        {"a text under the floating button on a page that does not scroll",
         [](QWidget& w) {
             auto* layout = new QVBoxLayout(&w);
             layout->addStretch();
             auto* text = new QLabel(QStringLiteral("What you can actually do there."));
             text->setObjectName(QStringLiteral("lastLine"));
             layout->addWidget(text, 0, Qt::AlignRight);
             auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add a gym"), &w);
             fab->setObjectName(QStringLiteral("addGym"));
             // Covers x 200 to 379 and y 230 to 285, over the end of the right-aligned line. The
             // button is a layer of its own, so the overlap comparison skips the pair and only the
             // pass for floating buttons reports it.
             fab->setGeometry(200, 230, 180, 56);
         },
         {QStringLiteral("QLabel \"lastLine\""), QStringLiteral("lies under tvl::ExtendedFab \"addGym\""),
          QStringLiteral("cannot scroll out from under it")}},
        {"a field Tab cannot leave before the button",
         [](QWidget& w) {
             auto* layout = new QVBoxLayout(&w);
             // A QPlainTextEdit takes Tab as input by default, so the focus stays here. The walk
             // stops once it finds itself on the same field again, before it has seen the button.
             auto* notes = new QPlainTextEdit;
             notes->setObjectName(QStringLiteral("notesField"));
             layout->addWidget(notes);
             auto* done = new QPushButton(QStringLiteral("Done"));
             done->setObjectName(QStringLiteral("doneButton"));
             layout->addWidget(done);
         },
         {QStringLiteral("Tab never reaches QPushButton \"doneButton\" (\"Done\")")}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList faults = faultsOf(c.build);
        // Fatal because front() below needs a list that is not empty. It ends the whole test, so
        // the cases after a failing one do not run.
        ASSERT_EQ(faults.size(), c.findings) << faults.join(QLatin1Char('\n')).toStdString();
        // The words are looked for one by one, so their order within the finding is not checked.
        for (const QString& word : c.says) EXPECT_TRUE(faults.front().contains(word)) << faults.front().toStdString();
    }
}

// A page centring its empty state by alignment: the column gets only its preferred width while the page keeps the
// height its text needs at the whole width, so in a wide window its lines are squeezed together. The kit's empty
// state in the same place keeps its room, wide and narrow.
TEST_F(ScreenCheck, CutsAnEmptyStateCentredByAlignmentAndNotTheKitsOwn) {
    const QString title = QStringLiteral("No lab results recorded");
    const auto page = [&](bool kit) {
        // `kit` is captured by value because it is page's parameter and is gone by the time
        // faultsOf calls the builder. `title` lives as long as the test, so a reference to it will
        // do.
        return [&, kit](QWidget& w) {
            auto* layout = new QVBoxLayout(&w);
            layout->addStretch(1);
            QWidget* empty = nullptr;
            if (kit) {
                empty = new EmptyState(QStringLiteral("science"), title, kLongText);
                layout->addWidget(empty);
            } else {
                empty = new QWidget;
                // The same width cap as the kit's empty state, so the two pages differ in how the
                // column is built and placed, not in how wide it may grow.
                empty->setMaximumWidth(EmptyState::maxWidth);
                auto* column = new QVBoxLayout(empty);
                column->addWidget(glyphLabel(QStringLiteral("science"), &TvlPalette::textSubtle, 48, empty), 0,
                                  Qt::AlignHCenter);
                for (const QString& line : {title, kLongText}) {
                    auto* label = new StyledLabel(line, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
                    // Both lines carry this name, so the expectation below tells them apart by
                    // their text.
                    label->setObjectName(QStringLiteral("emptyLine"));
                    label->setAlignment(Qt::AlignCenter);
                    column->addWidget(label);
                }
                layout->addWidget(empty, 0, Qt::AlignHCenter);
            }
            layout->addStretch(1);
        };
    };
    // Wide, the column is narrower than the page it was measured for: squeezed, its icon lies over its title.
    const QStringList cut = faultsOf(page(false), {1440, 900});
    ASSERT_FALSE(cut.isEmpty());
    // Overlaps are added after the findings on single widgets, and nothing on this page takes Tab,
    // so the overlap stands last. A pair is named in child order: the icon, added first, overlaps
    // the title.
    EXPECT_TRUE(cut.last().contains(QStringLiteral("overlaps QLabel \"emptyLine\" (\"No lab results recorded\")")))
        << cut.join(QLatin1Char('\n')).toStdString();
    // The first size is the one that squeezed the column above, so passing there shows that the
    // kit's layout makes the difference.
    for (const QSize size : {QSize(1440, 900), QSize(500, 800)}) {
        SCOPED_TRACE(size.width());
        const QStringList kept = faultsOf(page(true), size);
        EXPECT_TRUE(kept.isEmpty()) << kept.join(QLatin1Char('\n')).toStdString();
    }
}

// Puts arrangements that come close to a fault into one window and expects no finding at all, then
// lays a sheet over that same window.
TEST_F(ScreenCheck, PassesASoundWindowWithAnElidedLabelScrolledContentAndASheet) {
    const QStringList faults = faultsOf(
        [](QWidget& w) {
            auto* layout = new QVBoxLayout(&w);
            layout->addWidget(new ElidedLabel(kLongText, &TvlTextTheme::bodyMedium, &TvlPalette::text));
            auto* wrapped = new QLabel(kLongText);
            wrapped->setWordWrap(true);
            layout->addWidget(wrapped);
            // The tags make the check measure this label through a text document. Measured as
            // plain text, the tags themselves would add to the width.
            auto* rich = new QLabel(QStringLiteral("<b>Bold</b> and plain"));
            layout->addWidget(rich);
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            auto* content = new QWidget;
            auto* column = new QVBoxLayout(content);
            // More rows than the view can show. Those below the fold must count as shown because
            // the area can scroll to them, and Tab has to reach every one.
            for (int i = 0; i < 30; ++i) column->addWidget(new QLineEdit(QStringLiteral("Row %1").arg(i)));
            scroll->setWidget(content);
            layout->addWidget(scroll);
            // A choice of three is one Tab stop.
            auto* choice = new QHBoxLayout;
            // A QButtonGroup is exclusive by default, which is what lets the check count all its
            // buttons as reached once Tab lands on one of them.
            auto* group = new QButtonGroup(&w);
            for (const char* name : {"Day", "Week", "Month"}) {
                auto* button = new QPushButton(QLatin1String(name));
                button->setCheckable(true);
                group->addButton(button);
                choice->addWidget(button);
            }
            group->buttons().front()->setChecked(true);
            layout->addLayout(choice);
            layout->addWidget(new QPushButton(QStringLiteral("Done")));
            // Buttons over the scrolled column, placed by hand: the rows under them scroll out from under them.
            auto* floating = new QPushButton(QStringLiteral("Add"), &w);
            // A child of the window that its layout does not hold counts as floating, a layer of
            // its own, so it is not compared with the rows beneath it.
            floating->setGeometry(300, 300, 80, 40);
            auto* fab = new ExtendedFab(icon(u"add"), QStringLiteral("Add a row"), &w);
            // This one must also let what it covers scroll clear of its top edge at y 200. A row
            // with its bottom edge at 250, say, needs more than 50 px of scrolling left.
            fab->setGeometry(200, 200, 180, 56);
        },
        {400, 500});
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    // A sheet lies over the page by design; the page's controls under it are not its siblings.
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(new QLabel(QStringLiteral("Rename the plan")));
    column->addWidget(new QLineEdit(QStringLiteral("Upper / lower")));
    column->addWidget(new QPushButton(QStringLiteral("Save")));
    // With a sheet open, the Tab check walks the topmost modal layer instead of the page, so only
    // the sheet's own field and button have to be reached.
    OverlayHost::of(window_.get()).showBottomSheet(sheet);
    // Deletes the directory and the picture in it when the test ends, so it has to outlive the
    // call below.
    const QTemporaryDir pictures;
    saveScreenshot(pictures.path(), QStringLiteral("sheet"));
}

}  // namespace
}  // namespace tvl
