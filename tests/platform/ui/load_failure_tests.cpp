#include "platform/ui/load_failure.h"
#include "platform/ui/ui_resources.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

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

    banner->setValues(AsyncValue<int>::data(1), AsyncValue<QString>::error(failure("disk I/O error")),
                      AsyncValue<double>::error(failure("second failure")));
    EXPECT_EQ(banner->shownError(), QStringLiteral("disk I/O error"));
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("loadFailureDetail"))->text(), QStringLiteral("disk I/O error"));
    EXPECT_EQ(banner->findChild<QLabel*>(QStringLiteral("loadFailureMessage"))->text(),
              QStringLiteral("Some of this screen could not be read, so parts of it may look empty when they are not."));
    EXPECT_TRUE(banner->findChild<QLabel*>(QStringLiteral("loadFailureDetail"))->textInteractionFlags() &
                Qt::TextSelectableByMouse);

    for (bool loading : {true, false}) {
        banner->setValues(loading ? AsyncValue<int>::loading() : AsyncValue<int>::data(2),
                          loading ? AsyncValue<QString>::loading() : AsyncValue<QString>::data(QStringLiteral("x")));
        EXPECT_FALSE(banner->shownError().has_value());
        EXPECT_FALSE(banner->isVisible());  // a hidden widget takes no room in the layout
    }
}

}  // namespace
}  // namespace tvl
