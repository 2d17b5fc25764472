/*
 * Works out distance, time or pace from the other two and writes the figure, with a second line
 * below it where there is one. An edit or a new choice runs rebuild(), which sets the unit labels,
 * hides the input for the quantity being solved and calls showResult(). That function reads the
 * fields afresh and calculates in seconds and in the distance unit on screen. solve_ carries the
 * choice from one pass to the next.
 */
#include "features/tools/pace_calculator_screen.h"

#include "domain/training/interval_plan.h"
#include "platform/text/number_format.h"
#include "platform/ui/segmented_button.h"
#include "state/profile/profile_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// Beyond this a worked-out figure is not written: fixed-decimal text of it would run to dozens of digits.
constexpr double kLargest = 1e15;

// Turns away infinity, which division by a tiny distance can yield, as well as overlong figures.
// paceText() relies on this before its cast: 1e15 fits in a qint64, while casting a double that is
// out of range is undefined.
bool writable(double value) { return std::isfinite(value) && std::abs(value) < kLargest; }

// A worked-out time is written as a clock, counted in microseconds: about 31,700 years stay well inside that count.
constexpr double kLargestClockSeconds = 1e12;

// A part of a time: 0 when empty or unreadable.
double part(const ToolField* field) { return static_cast<double>(readWhole(field->text()).value_or(0)); }

}  // namespace

std::optional<QString> paceText(double secondsPerUnit) {
    // Rounded before the split into minutes and seconds, so 299.6 becomes 300 and reads 5:00;
    // rounding the seconds alone would give 4:60.
    const double whole = roundHalfAwayFromZero(secondsPerUnit, 0);
    if (!writable(whole)) return std::nullopt;
    const auto s = static_cast<qint64>(whole);
    return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

PaceCalculatorScreen::PaceCalculatorScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Pace and speed"), QStringLiteral("paceCalculatorScreen"), parent) {
    QVBoxLayout* c = column();
    c->addWidget(toolHeading(QStringLiteral("Work out"), this));
    choice_ = new SegmentedButton(this);
    choice_->setObjectName(QStringLiteral("paceSolve"));
    // The order of the segments must match the enumerators of Solve, because the index is cast
    // straight to one: 0 is pace, 1 time, 2 distance.
    choice_->addSegment(QStringLiteral("Pace"));
    choice_->addSegment(QStringLiteral("Time"));
    choice_->addSegment(QStringLiteral("Distance"));
    choice_->setSelected(0);
    connect(choice_, &SegmentedButton::changed, this, [this] {
        // A negative index means that no segment is selected. solve_ still holds the last choice
        // and supplies the index to go back to, so nothing has to be recomputed on this path.
        if (choice_->selectedIndex() < 0) {
            choice_->setSelected(static_cast<int>(solve_));  // one is always chosen
            return;
        }
        solve_ = static_cast<Solve>(choice_->selectedIndex());
        rebuild();
    });
    c->addWidget(choice_);

    distance_ = new ToolField(QStringLiteral("Distance covered"), ToolField::Kind::decimal, QStringLiteral("paceDistance"),
                              this);
    distance_->setText(QStringLiteral("5"));
    c->addWidget(distance_);

    // Builds a row of whole-number fields under a heading and stores each new field through the
    // pointer given, so the members are set when the call returns. Object names join the row's
    // name and the second string, as in paceTimeHours. headingLabel may be null when the heading
    // never changes.
    auto partsRow = [this](const QString& heading, QLabel** headingLabel, const QString& name,
                           QList<std::pair<ToolField**, std::pair<const char*, const char*>>> parts) {
        auto* row = new QWidget(this);
        row->setObjectName(name);
        auto* v = new QVBoxLayout(row);
        v->setContentsMargins(0, 0, 0, 0);
        QLabel* label = toolHeading(heading, row);
        if (headingLabel) *headingLabel = label;
        v->addWidget(label);
        auto* h = new QHBoxLayout;
        h->setSpacing(12);
        for (auto& [field, spec] : parts) {
            *field = new ToolField(QString::fromLatin1(spec.first), ToolField::Kind::whole,
                                   name + QString::fromLatin1(spec.second), row);
            (*field)->setText(QStringLiteral("0"));
            connect(*field, &ToolField::edited, this, [this] { rebuild(); });
            h->addWidget(*field, 1);
        }
        v->addLayout(h);
        column()->addWidget(row);
        return row;
    };
    timeRow_ = partsRow(QStringLiteral("Time"), nullptr, QStringLiteral("paceTime"),
                        {{&hours_, {"h", "Hours"}}, {&minutes_, {"min", "Minutes"}}, {&seconds_, {"s", "Seconds"}}});
    minutes_->setText(QStringLiteral("25"));
    // The heading starts empty because it names the unit; rebuild() writes it through
    // paceHeading_.
    paceRow_ = partsRow(QString(), &paceHeading_, QStringLiteral("pacePace"),
                        {{&paceMinutes_, {"min", "Minutes"}}, {&paceSeconds_, {"s", "Seconds"}}});
    // The starting values agree with each other: 25 minutes over a distance of 5 is 1500 / 5 = 300
    // seconds, the same 5:00 that the pace fields hold.
    paceMinutes_->setText(QStringLiteral("5"));
    connect(distance_, &ToolField::edited, this, [this] { rebuild(); });

    c->addSpacing(8);
    result_ = new StyledLabel(QString(), &TvlTextTheme::displaySmall, &TvlPalette::text, this, QStringLiteral("paceResult"));
    c->addWidget(result_);
    second_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this, QStringLiteral("paceSecondLine"));
    c->addWidget(second_);
    c->addStretch(1);
    rebuild();
}

// Hides the input of the quantity being worked out, so two inputs stay on screen. A hidden field
// keeps its text and is still read, but the branch of showResult() for that choice does not use
// it.
void PaceCalculatorScreen::rebuild() {
    const bool metric = watch(unitSystemProvider) == UnitSystem::metric;
    const QString unit = metric ? QStringLiteral("km") : QStringLiteral("mi");
    distance_->setUnit(unit);
    paceHeading_->setText(QStringLiteral("PACE PER ") + unit.toUpper());
    distance_->setVisible(solve_ != Solve::distance);
    timeRow_->setVisible(solve_ != Solve::time);
    paceRow_->setVisible(solve_ != Solve::pace);
    showResult(unit);
}

void PaceCalculatorScreen::showResult(const QString& unit) {
    // Anything other than "km" is taken as miles, so unit has to be the short form that rebuild()
    // passes.
    const QString speedUnit = unit == QStringLiteral("km") ? QStringLiteral("km/h") : QStringLiteral("mph");
    const std::optional<double> distance = readDecimal(distance_->text());
    // The parts have no upper limit of 59: 90 in the minutes field counts as an hour and a half.
    // Adding up in double keeps a huge hours entry from overflowing an integer when multiplied by
    // 3600.
    const double durationSeconds = std::floor(part(hours_) * 3600 + part(minutes_) * 60 + part(seconds_));
    // Each figure counts only when it is above zero. (Plain numbers with a flag: GCC's optimizer cannot follow an
    // optional's state through the switch below and warns of an unset value.)
    const bool hasDuration = durationSeconds > 0;
    const double paceSeconds = part(paceMinutes_) * 60 + part(paceSeconds_);
    const bool hasPace = paceSeconds > 0;

    // Set independently of each other, since one figure can be writable while the other is not.
    std::optional<QString> main, second;
    bool missing = false;
    switch (solve_) {
        case Solve::pace:
            // The distance is a divisor in this case, so zero counts as missing.
            if (!distance || *distance <= 0 || !hasDuration) {
                missing = true;
                break;
            }
            if (const std::optional<QString> p = paceText(durationSeconds / *distance)) {
                main = *p + QStringLiteral(" / ") + unit;
                // The duration is turned into hours first: 1500 s is 0.41667 h, so 5 km gives
                // 12.00 km/h.
                const double speed = *distance / (durationSeconds / 3600);
                if (writable(speed)) second = formatFixed(speed, 2) + QLatin1Char(' ') + speedUnit;
            }
            break;
        case Solve::time:
            // A distance of 0 is accepted here, because it is only multiplied; the time then comes
            // to 0 seconds.
            if (!distance || !hasPace) {
                missing = true;
                break;
            }
            // Both limits are checked before the cast, and the one for clocks is the tighter. A
            // distance of 5 at 300 seconds per unit gives 1500 seconds, or 25 minutes.
            if (const double s = roundHalfAwayFromZero(*distance * paceSeconds, 0); writable(s) && s < kLargestClockSeconds)
                main = formatClock(std::chrono::seconds(static_cast<qint64>(s)));
            if (const std::optional<QString> p = paceText(paceSeconds)) second = QStringLiteral("at ") + *p + QStringLiteral(" / ") + unit;
            break;
        case Solve::distance:
            if (!hasDuration || !hasPace) {
                missing = true;
                break;
            }
            // Seconds divided by seconds per unit leave the distance unit: 1500 / 300 is written
            // 5.00.
            if (const double d = durationSeconds / paceSeconds; writable(d)) main = formatFixed(d, 2) + QLatin1Char(' ') + unit;
            if (const std::optional<QString> p = paceText(paceSeconds)) second = QStringLiteral("at ") + *p + QStringLiteral(" / ") + unit;
            break;
    }
    // The prompt shares the label with the figure, so the style is switched to body text here and
    // back to the large one below, on the next pass with both inputs.
    if (missing) {
        result_->setText(QStringLiteral("Fill in the other two."));
        followTextStyle(*result_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
        second_->hide();
        return;
    }
    followTextStyle(*result_, &TvlTextTheme::displaySmall, &TvlPalette::text);
    // Missing inputs have already returned, so an empty main here means a figure beyond the limits
    // above.
    result_->setText(main.value_or(QStringLiteral("Too large to work out.")));
    second_->setText(second.value_or(QString()));
    second_->setVisible(second.has_value());
}

}  // namespace tvl
