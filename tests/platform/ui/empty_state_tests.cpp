#include "platform/ui/empty_state.h"

#include "platform/ui/labels.h"
#include "support/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tvl {
namespace {

using EmptyStateTest = test::WindowTest;

// Centred in a page the way the screens centre it (by alignment, between stretches), the state gets the height its
// wrapped lines need at the width it is really given: no line is cut, at any window width or text size.
TEST_F(EmptyStateTest, WrappedLinesAreMeasuredAtTheirRealWidth) {
    auto* page = new QVBoxLayout(window_.get());
    page->setContentsMargins(24, 24, 24, 24);
    auto* empty = new EmptyState(QStringLiteral("science"), QStringLiteral("No lab results recorded"),
                                 QStringLiteral("Type in a panel from a report and the app will keep it, show it "
                                                "against your own earlier results, and include it in an export. It "
                                                "stays on this device."));
    empty->setNote(QStringLiteral("Tarvolin does not supply reference ranges and does not interpret results."));
    page->addStretch(1);
    page->addWidget(empty, 0, Qt::AlignHCenter);
    page->addStretch(1);
    const struct {
        int width;
        double textScale;
    } cases[] = {{1440, 1.0}, {500, 1.0}, {360, 1.0}, {1440, 2.0}, {500, 2.0}};
    ASSERT_TRUE(showWindow(1440, 900));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " px at " << c.textScale);
        ThemeHost::instance().setTextScaleOverride(c.textScale);
        window_->resize(c.width, 900);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_LE(empty->width(), EmptyState::maxWidth);
        for (QLabel* line : {empty->titleLabel(), empty->textLabel(), empty->noteLabel()}) {
            SCOPED_TRACE(line->text().left(20).toStdString());
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "the label holds all its lines";
            EXPECT_TRUE(window_->rect().contains(QRect(line->mapTo(window_.get(), QPoint(0, 0)), line->size())));
        }
    }
}

// A message line kept for a field: showing or hiding it moves nothing under it.
TEST_F(EmptyStateTest, AReservedMessageLineKeepsItsNeighboursInPlace) {
    auto* column = new QVBoxLayout(window_.get());
    auto* field = new QLineEdit(window_.get());
    auto* message = new QLabel(window_.get());
    message->setWordWrap(true);
    reserveMessageLine(*message);
    message->hide();
    auto* next = new QLineEdit(window_.get());
    column->addWidget(field);
    column->addWidget(message);
    column->addWidget(next);
    column->addStretch(1);
    ASSERT_TRUE(showWindow(400, 300));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int before = next->y();
    message->setText(QStringLiteral("At least 4 characters."));
    message->show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(next->y(), before);
    message->hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(next->y(), before);
}

}  // namespace
}  // namespace tvl
