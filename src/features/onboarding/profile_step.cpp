#include "features/onboarding/profile_step.h"

#include "platform/text/number_format.h"
#include "domain/body/body_ranges.h"
#include "domain/units/units.h"
#include "features/onboarding/onboarding_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/chips.h"
#include "platform/ui/enter_filter.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "profile_tables.g.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// Writes a field's unit inside it at the right, keeping the typed text clear of it.
class SuffixPlacer final : public QObject {
public:
    SuffixPlacer(NumberField* field, const QString& suffix) : QObject(field), field_(field) {
        label_ = plainLabel(suffix, field);
        followTextStyle(*label_, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        field->setTextMargins(0, 0, label_->sizeHint().width() + 8, 0);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == field_ && event->type() == QEvent::Resize) {
            const QSize s = label_->sizeHint();
            label_->setGeometry(field_->width() - s.width() - 14, (field_->height() - s.height()) / 2, s.width(),
                                s.height());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    NumberField* field_;
    QLabel* label_;
};

NumberField* heightField(NumberField::Mode mode, const QString& suffix, const QString& name, QWidget* parent) {
    auto* field = new NumberField(mode, parent);
    field->setObjectName(name);
    field->setPlaceholderText(QStringLiteral("Optional"));
    field->setAccessibleName(suffix);
    new SuffixPlacer(field, suffix);
    return field;
}

}  // namespace

ProfileStep::ProfileStep(OnboardingController& controller, const OnboardingDraft& draft, QWidget* parent)
    : FramedStep(QStringLiteral("About you"),
                 QStringLiteral("Only a name is required. Everything else is optional and can be added later "
                                "\u2014 some calculations simply stay unavailable until the inputs they need "
                                "exist."),
                 parent),
      controller_(controller) {
    column_->addWidget(textLabel(QStringLiteral("Name"), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this));
    column_->addSpacing(6);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setPlaceholderText(QStringLiteral("What should we call you?"));
    name_->setAccessibleName(QStringLiteral("Name"));
    // No more than the profile's name column holds, or the finish would fail to save it.
    name_->setMaxLength(UserProfilesTable::kDisplayNameLength.maximum);
    name_->setText(draft.displayName);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The cut at the cap may fall inside a surrogate pair; half a character would not read back.
        if (t.size() == name_->maxLength() && t.back().isHighSurrogate()) {
            name_->setText(t.chopped(1));
            return controller_.setDisplayName(name_->text());
        }
        controller_.setDisplayName(t);
    });
    // The keyboard's "next" action: on to the units, without going on to the next step.
    name_->installEventFilter(new EnterFilter(name_, [this] { focusNextChild(); }));
    column_->addWidget(name_);
    column_->addSpacing(24);

    column_->addWidget(new SectionLabel(QStringLiteral("UNITS"), this));
    column_->addSpacing(8);
    units_ = new SegmentedButton(this);
    units_->setObjectName(QStringLiteral("unitsChoice"));
    units_->addSegment(QStringLiteral("lb / ft\u00B7in"));
    units_->addSegment(QStringLiteral("kg / cm"));
    units_->setSelected(draft.unitSystem == UnitSystemValue::metric ? 1 : 0);
    connect(units_, &SegmentedButton::changed, this, [this] {
        const UnitSystemValue chosen =
            units_->selectedIndex() == 1 ? UnitSystemValue::metric : UnitSystemValue::usCustomary;
        controller_.setUnitSystem(chosen);
        showHeightFields(chosen);
        syncHeight(controller_.state());
    });
    auto* unitsScroll = new QScrollArea(this);
    unitsScroll->setWidget(units_);
    // setWidget() turns background filling on, which would square off the control's rounded ends.
    units_->setAutoFillBackground(false);
    unitsScroll->viewport()->setAutoFillBackground(false);
    unitsScroll->setWidgetResizable(false);
    unitsScroll->setFrameShape(QFrame::NoFrame);
    unitsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    unitsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    unitsScroll->setFixedHeight(units_->sizeHint().height() + 2);
    column_->addWidget(unitsScroll);
    column_->addSpacing(24);

    column_->addWidget(new SectionLabel(QStringLiteral("HEIGHT"), this));
    column_->addSpacing(8);
    auto* heights = new QHBoxLayout();
    heights->setSpacing(12);
    cm_ = heightField(NumberField::Mode::decimal, QStringLiteral("cm"), QStringLiteral("heightCm"), this);
    cm_->setMaxDecimals(6);
    feet_ = heightField(NumberField::Mode::integer, QStringLiteral("ft"), QStringLiteral("heightFeet"), this);
    inches_ = heightField(NumberField::Mode::decimal, QStringLiteral("in"), QStringLiteral("heightInches"), this);
    inches_->setMaxDecimals(6);
    inches_->setPlaceholderText(QString());
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        heights->addWidget(f, 1);
        connect(f, &QLineEdit::textEdited, this, [this] { pushHeight(); });
    }
    column_->addLayout(heights);
    heightError_ = plainLabel(QString(), this, QStringLiteral("heightError"));
    heightError_->setWordWrap(true);
    followTextStyle(*heightError_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    heightError_->hide();
    column_->addSpacing(6);
    column_->addWidget(heightError_);
    column_->addSpacing(18);

    column_->addWidget(new SectionLabel(QStringLiteral("DATE OF BIRTH"), this));
    column_->addSpacing(8);
    birth_ = new TvlButton(QString(), TvlButton::Variant::outlined, this);
    birth_->setObjectName(QStringLiteral("birthDateButton"));
    birth_->setGlyph(icon(u"calendar_today"));
    connect(birth_, &QPushButton::clicked, this, [this] { pickBirthDate(); });
    column_->addWidget(birth_, 0, Qt::AlignLeft);
    column_->addSpacing(24);

    column_->addWidget(new SectionLabel(QStringLiteral("SEX"), this));
    column_->addSpacing(8);
    column_->addWidget(textLabel(
        QStringLiteral("Used only as an input to the calorie and body-composition equations, which were derived "
                       "on sex-stratified samples. Leave it unspecified and those particular estimates are simply "
                       "not shown."),
        &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
    column_->addSpacing(10);
    auto* chipsHolder = new QWidget(this);
    auto* flow = new FlowLayout(chipsHolder, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    const std::pair<const char*, SexValue> sexes[] = {
        {"Female", SexValue::female}, {"Male", SexValue::male}, {"Prefer not to say", SexValue::unspecified}};
    for (const auto& [label, value] : sexes) {
        auto* chip = new TvlChip(QString::fromLatin1(label), TvlChip::Kind::choice, chipsHolder);
        chip->setObjectName(QStringLiteral("sex_") + enumName(value));
        flow->addWidget(chip);
        chips_->addChip(chip);
        sexChips_.append({chip, value});
    }
    connect(chips_, &ChipGroup::changed, this, [this](int index) {
        if (index >= 0 && index < sexChips_.size()) controller_.setSex(sexChips_[index].second);
    });
    column_->addWidget(chipsHolder);

    showHeightFields(draft.unitSystem);
    syncHeight(draft);
    refresh(draft);
}

void ProfileStep::refresh(const OnboardingDraft& draft) {
    const QDateTime& b = draft.birthDate.value_or(QDateTime());
    birth_->setText(draft.birthDate ? b.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : QStringLiteral("Optional \u2014 used for age-based estimates"));
    for (int i = 0; i < sexChips_.size(); ++i) {
        if (sexChips_[i].second == draft.sex && chips_->checkedIndex() != i) {
            QSignalBlocker block(chips_);
            chips_->setCheckedIndex(i);
        }
    }
}

void ProfileStep::showHeightFields(UnitSystemValue system) {
    const bool metric = system == UnitSystemValue::metric;
    cm_->setVisible(metric);
    feet_->setVisible(!metric);
    inches_->setVisible(!metric);
}

void ProfileStep::syncHeight(const OnboardingDraft& draft) {
    // The fields are filled from the draft, which only ever holds a plausible height.
    heightError_->hide();
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        setFieldError(*f, false);
    }
    if (!draft.heightCm) {
        cm_->clear();
        feet_->clear();
        inches_->clear();
        return;
    }
    const double cm = *draft.heightCm;
    if (draft.unitSystem == UnitSystemValue::metric) {
        cm_->setText(shortestRealText(UnitRounding::toPlaces(cm)));
    } else {
        const FeetInches split = Length(cm).roundedFeetInches();
        feet_->setText(QString::number(split.feet));
        inches_->setText(shortestRealText(split.inches));
    }
}

namespace {

QString feetInchesText(double cm) {
    const FeetInches split = Length(cm).roundedFeetInches();
    return QString::number(split.feet) + QStringLiteral(" ft ") + formatFixed(split.inches, 1) + QStringLiteral(" in");
}

QString heightRangeText(UnitSystemValue system) {
    if (system == UnitSystemValue::metric) {
        return QStringLiteral("Enter a height from %1 to %2 cm, or leave it empty.")
            .arg(formatFixed(kHeightCmRange.min, 0), formatFixed(kHeightCmRange.max, 0));
    }
    return QStringLiteral("Enter a height from %1 to %2, or leave it empty.")
        .arg(feetInchesText(kHeightCmRange.min), feetInchesText(kHeightCmRange.max));
}

}  // namespace

void ProfileStep::pushHeight() {
    std::optional<double> height;
    if (controller_.state().unitSystem == UnitSystemValue::metric) {
        bool ok = false;
        const double v = cm_->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(v) && v > 0) height = v;
    } else {
        auto number = [](const QLineEdit* f) {
            bool ok = false;
            const double v = f->text().trimmed().toDouble(&ok);
            return ok && std::isfinite(v) ? v : 0.0;
        };
        const double cm = Length::feetInches(number(feet_), number(inches_)).cm();
        if (cm > 0) height = cm;
    }
    const bool plausible = !height || kHeightCmRange.contains(*height);
    heightError_->setText(plausible ? QString() : heightRangeText(controller_.state().unitSystem));
    heightError_->setVisible(!plausible);
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        setFieldError(*f, !plausible);
    }
    controller_.setHeightCm(plausible ? height : std::nullopt);
}

void ProfileStep::pickBirthDate() {
    const QDate today = controller_.today();
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new TvlCalendar(content);
    calendar->setObjectName(QStringLiteral("birthDateCalendar"));
    calendar->setMinimumDate(QDate(today.year() - 120, 1, 1));
    calendar->setMaximumDate(today);
    const auto& current = controller_.state().birthDate;
    calendar->setSelectedDate(current ? current->date() : QDate(today.year() - 30, 1, 1));
    layout->addWidget(calendar);
    TvlDialog* dialog = OverlayHost::of(this).showDialog(content, QStringLiteral("Date of birth (optional)"));
    dialog->setObjectName(QStringLiteral("birthDateDialog"));
    dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
    QPointer<ProfileStep> self(this);
    TvlButton* ok = dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary, [self, dialog, calendar] {
        if (self) self->controller_.setBirthDate(QDateTime(calendar->selectedDate(), QTime(0, 0)));
        dialog->close(QVariant(true));
    });
    // The calendar keeps Enter for itself and reports it, like a double click on a day, as "activated": that is OK.
    connect(calendar, &QCalendarWidget::activated, ok, [ok] { ok->click(); });
}

}  // namespace tvl
