#include "app/startup_pages.h"

#include "platform/ui/brand_mark.h"
#include "platform/ui/icons.h"
#include "data/database/tvl_database.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/labels.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tvl {

namespace {

void paintBackground(QWidget* w) {
    QPainter p(w);
    p.fillRect(w->rect(), tvlPalette().background);
}

void colour(QLabel* label, const QColor& c) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

}  // namespace

// --- SplashPage ----------------------------------------------------------------------------------------------------

SplashPage::SplashPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("splashPage"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_256.png"), 96, 72, this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(24);
    bar_ = new LinearProgress(this);
    bar_->setObjectName(QStringLiteral("splashProgress"));
    bar_->setFixedSize(160, 3);
    bar_->setValue(std::nullopt);
    column->addWidget(bar_, 0, Qt::AlignHCenter);
    gap_ = new QWidget(this);
    gap_->setFixedHeight(16);
    column->addWidget(gap_);
    messageLabel_ = plainLabel(QString(), this, QStringLiteral("splashMessage"));
    messageLabel_->setAlignment(Qt::AlignHCenter);
    column->addWidget(messageLabel_, 0, Qt::AlignHCenter);
    outer->addLayout(column);
    outer->addStretch(1);
    setMessage(std::nullopt);
    setBarLabel(QStringLiteral("Starting Tarvolin"));
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &SplashPage::restyle);
    restyle();
}

void SplashPage::setProgress(std::optional<double> fraction) {
    bar_->setValue(fraction && *fraction > 0 ? fraction : std::nullopt);
}

void SplashPage::setMessage(std::optional<QString> message) {
    message_ = std::move(message);
    messageLabel_->setText(message_.value_or(QString()));
    messageLabel_->setVisible(message_.has_value());
    gap_->setVisible(message_.has_value());
}

void SplashPage::setBarLabel(const QString& label) { bar_->setAccessibleName(label); }

void SplashPage::restyle() {
    const ThemeHost& host = ThemeHost::instance();
    messageLabel_->setFont(host.font(host.text().bodySmall));
    colour(messageLabel_, host.palette().textMuted);
    update();
}

void SplashPage::paintEvent(QPaintEvent*) { paintBackground(this); }

// --- StartupFailurePage --------------------------------------------------------------------------------------------

namespace {

constexpr int kFailureBlockWidth = 560;

const QString kFailureTitle = QStringLiteral("Tarvolin could not open its database");
const QString kRestartAdvice = QStringLiteral(", then start Tarvolin again.");
const QString kMoveAwayAdvice = QStringLiteral("Move the file out of its folder and start Tarvolin again: it starts with "
                                               "an empty database. You can then restore your most recent backup in "
                                               "Settings.");

StartupFailureText generalFailureText() {
    return {kFailureTitle,
            QStringLiteral("Your data has not been changed or deleted. This usually means the application data folder "
                           "is not writable, or another copy of Tarvolin is already running."),
            QStringLiteral("Try closing any other copy and restarting. If it keeps happening, restore your most recent "
                           "backup."),
            std::nullopt};
}

StartupFailureText textFor(DatabaseProblem problem) {
    switch (problem) {
        case DatabaseProblem::notADatabase:
            return {kFailureTitle, QStringLiteral("The file below is not a Tarvolin database. Tarvolin has left it as it is."),
                    kMoveAwayAdvice, std::nullopt};
        case DatabaseProblem::damaged:
            return {kFailureTitle, QStringLiteral("The database file below is damaged. Tarvolin has left it as it is."),
                    kMoveAwayAdvice, std::nullopt};
        case DatabaseProblem::damagedPage:
            return {QStringLiteral("Tarvolin's database is damaged"),
                    QStringLiteral("Part of the database file below could not be read, so what Tarvolin would show from "
                                   "it is incomplete. Tarvolin has stopped before changing anything more."),
                    QStringLiteral("Close Tarvolin and move the file out of its folder, then start Tarvolin again: it "
                                   "starts with an empty database. You can then restore your most recent backup in "
                                   "Settings."),
                    std::nullopt};
        case DatabaseProblem::newerVersion:
            return {kFailureTitle,
                    QStringLiteral("The database was saved by a newer version of Tarvolin, which this version cannot "
                                   "read. It has not been changed."),
                    QStringLiteral("Install the latest version of Tarvolin, then start it again."), std::nullopt};
        case DatabaseProblem::readOnlyFile:
            return {kFailureTitle,
                    QStringLiteral("Tarvolin may read the database file below but not change it. Your data has not "
                                   "been changed."),
                    QStringLiteral("Allow your user account to change the file") + kRestartAdvice, std::nullopt};
        case DatabaseProblem::readOnlyFolder:
            return {kFailureTitle,
                    QStringLiteral("Tarvolin cannot write in its data folder below. Your data has not been changed."),
                    QStringLiteral("Allow your user account to change the folder") + kRestartAdvice, std::nullopt};
        case DatabaseProblem::pathIsFolder:
            return {kFailureTitle, QStringLiteral("There is a folder where the database file should be."),
                    QStringLiteral("Move or rename that folder") + kRestartAdvice, std::nullopt};
        case DatabaseProblem::diskFull:
            return {kFailureTitle,
                    QStringLiteral("The disk is full, so Tarvolin could not open its database. Your data has not "
                                   "been changed."),
                    QStringLiteral("Free some disk space") + kRestartAdvice, std::nullopt};
        case DatabaseProblem::unknown: break;
    }
    return generalFailureText();
}

// The path with a break opportunity after each separator, so that a long path wraps instead of widening the page.
QString breakablePath(const QString& path) {
    QString out;
    out.reserve(path.size() + path.size() / 8);
    for (const QChar ch : path) {
        out += ch;
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\')) out += QChar(0x200B);
    }
    return out;
}

}  // namespace

StartupFailureText startupFailureText(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const DatabaseOpenError& e) {
        StartupFailureText text = textFor(e.problem());
        if (!e.path().isEmpty()) text.path = QDir::toNativeSeparators(e.path());
        return text;
    } catch (...) {
    }
    return generalFailureText();
}

StartupFailurePage::StartupFailurePage(const StartupFailureText& text, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("startupFailurePage"));
    // The block is centred by side margins set on resize, not by an alignment flag: an aligned item keeps its
    // size hint, and its wrapped labels would be cut when the page is narrower than the hint.
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->addStretch(1);
    auto* block = new QWidget(this);
    block->setObjectName(QStringLiteral("failureBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    icon_ = plainLabel(QString(), block, QStringLiteral("failureIcon"));
    icon_->setFixedSize(40, 40);
    column->addWidget(icon_);
    const auto add = [&](const QString& line, StyledLabel::Style style, StyledLabel::Role role, const char* name,
                         int gap) {
        column->addSpacing(gap);
        auto* label = new StyledLabel(line, style, role, block);
        label->setObjectName(QString::fromLatin1(name));
        column->addWidget(label);
        return label;
    };
    add(text.title, &TvlTextTheme::headlineSmall, &TvlPalette::text, "failureTitle", 16);
    add(text.body, &TvlTextTheme::bodyLarge, &TvlPalette::textMuted, "failureBody", 12);
    if (text.path) {
        StyledLabel* path = add(breakablePath(*text.path), &TvlTextTheme::bodyMedium, &TvlPalette::text, "failurePath", 8);
        path->setAccessibleName(*text.path);
    }
    add(text.advice, &TvlTextTheme::bodyMedium, &TvlPalette::text, "failureAdvice", 20);
    outer_->addWidget(block);
    outer_->addStretch(1);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &StartupFailurePage::restyle);
    restyle();
}

void StartupFailurePage::resizeEvent(QResizeEvent* event) {
    const int side = std::max(0, (width() - kFailureBlockWidth) / 2);
    outer_->setContentsMargins(side, 0, side, 0);
    QWidget::resizeEvent(event);
}

void StartupFailurePage::restyle() {
    icon_->setPixmap(iconPixmap(icon(u"error_outline"), tvlPalette().danger, 40, devicePixelRatioF()));
    update();
}

void StartupFailurePage::paintEvent(QPaintEvent*) { paintBackground(this); }

}  // namespace tvl
