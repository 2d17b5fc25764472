/*
 * Checks a banner that is given the load states of several values and shows the text of the first
 * one that failed. The test takes it from hidden to shown, back to hidden and to shown again,
 * reading its state, its labels and its height on the way.
 */
#include "platform/ui/load_failure.h"
#include "platform/ui/ui_resources.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

// The text passed in is the exception's what(), which the banner is expected to show unchanged.
std::exception_ptr failure(const char* text) { return std::make_exception_ptr(std::runtime_error(text)); }

TEST(LoadFailureBanner, ShowsTheFirstFailuresTextAndNothingWithoutOne) {
    ASSERT_TRUE(initUiResources());
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* banner = new TvlLoadFailure(&page);
    layout->addWidget(banner);
    layout->addStretch();
    page.resize(500, 400);
    page.show();

    // Tries all values loading and then all values read; neither counts as a failure.
    const auto expectHidden = [&] {
        for (bool loading : {true, false}) {
            banner->setValues(loading ? AsyncValue<int>::loading() : AsyncValue<int>::data(2),
                              loading ? AsyncValue<QString>::loading() : AsyncValue<QString>::data(QStringLiteral("x")));
            EXPECT_FALSE(banner->shownError().has_value());
            EXPECT_FALSE(banner->isVisible());  // a hidden widget takes no room in the layout
        }
    };
    // Hidden before any failure, shown for the first one, hidden again once the values read.
    expectHidden();
    // Two of the three values have failed; the one given first decides the text, so "second
    // failure" must not appear.
    banner->setValues(AsyncValue<int>::data(1), AsyncValue<QString>::error(failure("disk I/O error")),
                      AsyncValue<double>::error(failure("second failure")));
    EXPECT_EQ(banner->shownError(), QStringLiteral("disk I/O error"));
    EXPECT_TRUE(banner->isVisible());
    auto* detail = banner->findChild<QLabel*>(QStringLiteral("loadFailureDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), QStringLiteral("disk I/O error"));
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("loadFailureMessage"))->text(),
              QStringLiteral("Some of this screen could not be read, so parts of it may look empty when they are not."));
    EXPECT_TRUE(detail->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Laid out with room for both lines of text.
    layout->activate();
    // The height must hold at least two lines as tall as the detail text: the message and the
    // detail.
    EXPECT_GE(banner->height(), detail->sizeHint().height() * 2);
    expectHidden();
    banner->setValues(AsyncValue<int>::error(failure("another failure")));
    // The label found earlier is still the one in use; its text is replaced for each new failure.
    EXPECT_EQ(detail->text(), QStringLiteral("another failure"));
    EXPECT_TRUE(banner->isVisible());
}

}  // namespace
}  // namespace tvl
