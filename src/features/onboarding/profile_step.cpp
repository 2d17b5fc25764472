/*
 * Builds the profile form and carries values both ways between its fields and the onboarding
 * draft. Edits go straight to the controller, one call for each change, so there is no separate
 * step that collects the form. Name, units and height are loaded once at construction, while
 * refresh() keeps only the birth date and sex in line with later drafts. The draft holds height in
 * centimetres whatever the units; syncHeight() turns it into field text and pushHeight() turns
 * field text back.
 */
#include "features/onboarding/profile_step.h"

#include "features/common/height_entry.h"
#include "domain/units/plausible_ranges.h"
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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

// The controller is kept by reference and used by the handlers long after construction, so it must
// outlive this view. The draft is only read here, for the starting values.
ProfileStep::ProfileStep(OnboardingController& controller, const OnboardingDraft& draft, QWidget* parent)
    : FramedStep(QStringLiteral("About you"),
                 QStringLiteral("Only a name is required. Everything else is optional and can be added later "
                                "\u2014 some calculations simply stay unavailable until the inputs they need "
                                "exist."),
                 parent),
      controller_(controller) {
    column_->addWidget(new StyledLabel(QStringLiteral("Name"), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, this));
    column_->addSpacing(6);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nameField"));
    name_->setPlaceholderText(QStringLiteral("What should we call you?"));
    name_->setAccessibleName(QStringLiteral("Name"));
    // No more than the profile's name column holds, or the finish would fail to save it.
    name_->setMaxLength(UserProfilesTable::kDisplayNameLength.maximum);
    // setText() does not raise textEdited, so loading the name does not write it back to the
    // draft.
    name_->setText(draft.displayName);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The cut at the cap may fall inside a surrogate pair; half a character would not read back.
        if (t.size() == name_->maxLength() && t.back().isHighSurrogate()) {
            // With a cap of 10, for example, nine letters and an emoji of two UTF-16 units would
            // need 11. The cut leaves the emoji's first half in place 10, and chopping one unit
            // restores the nine letters. Since setText() raises no textEdited, the controller has
            // to be told here.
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
    // Index 1 is metric because of the order in which the segments were added; the handler below
    // relies on the same order.
    units_->setSelected(draft.unitSystem == UnitSystemValue::metric ? 1 : 0);
    connect(units_, &SegmentedButton::changed, this, [this] {
        const UnitSystemValue chosen =
            units_->selectedIndex() == 1 ? UnitSystemValue::metric : UnitSystemValue::usCustomary;
        // The order matters: syncHeight() takes the unit system from the controller's state, so
        // the new choice must be stored first, or the fields of the old system would be filled.
        // The height itself is not converted in the draft. 182.88 cm stays 182.88 and is merely
        // shown as feet and inches, so switching back and forth does not wear it down.
        controller_.setUnitSystem(chosen);
        showHeightFields(chosen);
        syncHeight(controller_.state());
    });
    auto* unitsScroll = new QScrollArea(this);
    unitsScroll->setWidget(units_);
    // setWidget() turns background filling on, which would square off the control's rounded ends.
    units_->setAutoFillBackground(false);
    unitsScroll->viewport()->setAutoFillBackground(false);
    // The control keeps its own size, and a window too narrow for it scrolls sideways instead of
    // squeezing the segments.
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
        // textEdited reports typing only. The setText() and clear() calls in syncHeight()
        // therefore do not come back through pushHeight() and overwrite the stored height with a
        // reformatted one.
        connect(f, &QLineEdit::textEdited, this, [this] { pushHeight(); });
    }
    column_->addLayout(heights);
    heightError_ = plainLabel(QString(), this, QStringLiteral("heightError"));
    heightError_->setWordWrap(true);
    followTextStyle(*heightError_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    heightError_->hide();
    reserveMessageLine(*heightError_);
    column_->addSpacing(6);
    column_->addWidget(heightError_);
    column_->addSpacing(18);

    column_->addWidget(new SectionLabel(QStringLiteral("DATE OF BIRTH"), this));
    column_->addSpacing(8);
    // Has no text yet; the refresh() at the end of the constructor supplies the date or the hint.
    birth_ = new TvlButton(QString(), TvlButton::Variant::outlined, this);
    birth_->setObjectName(QStringLiteral("birthDateButton"));
    birth_->setGlyph(icon(u"calendar_today"));
    connect(birth_, &QPushButton::clicked, this, [this] { pickBirthDate(); });
    column_->addWidget(birth_, 0, Qt::AlignLeft);
    column_->addSpacing(24);

    column_->addWidget(new SectionLabel(QStringLiteral("SEX"), this));
    column_->addSpacing(8);
    column_->addWidget(new StyledLabel(QStringLiteral("Used only as an input to the calorie and body-composition equations, which were derived "
                       "on sex-stratified samples. Leave it unspecified and those particular estimates are simply "
                       "not shown."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this));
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
        // Kept in the same order as the chips in the group, so a chip's index in the group is also
        // its index in this list. The handler below and refresh() both depend on that.
        sexChips_.append({chip, value});
    }
    connect(chips_, &ChipGroup::changed, this, [this](int index) {
        // An index that matches no chip, such as -1, leaves the stored sex as it is.
        if (index >= 0 && index < sexChips_.size()) controller_.setSex(sexChips_[index].second);
    });
    column_->addWidget(chipsHolder);

    // These run last because they touch the height fields, the error label, the birth date button
    // and the chips, which must all exist by now.
    showHeightFields(draft.unitSystem);
    syncHeight(draft);
    refresh(draft);
}

// Updates the birth date button and the sex chips only. It also runs after each keystroke that
// changes the draft, so rewriting the name or height here would move the cursor and reformat
// half-typed numbers.
void ProfileStep::refresh(const OnboardingDraft& draft) {
    // value_or() returns a temporary, which the const reference keeps alive to the end of the
    // function. The null date it gives for an empty draft is never formatted, as the text is
    // chosen by draft.birthDate.
    const QDateTime& b = draft.birthDate.value_or(QDateTime());
    birth_->setText(draft.birthDate ? b.date().toString(QStringLiteral("yyyy-MM-dd"))
                                    : QStringLiteral("Optional \u2014 used for age-based estimates"));
    for (int i = 0; i < sexChips_.size(); ++i) {
        if (sexChips_[i].second == draft.sex && chips_->checkedIndex() != i) {
            // Marking a chip to match the draft must not count as a choice by the user, which
            // would call setSex() again from within a refresh.
            QSignalBlocker block(chips_);
            chips_->setCheckedIndex(i);
        }
    }
}

// Shows either the centimetre field or the feet and inches pair. It changes no text; syncHeight()
// does that.
void ProfileStep::showHeightFields(UnitSystemValue system) {
    const bool metric = system == UnitSystemValue::metric;
    cm_->setVisible(metric);
    feet_->setVisible(!metric);
    inches_->setVisible(!metric);
}

// Writes the draft's height into the fields of its unit system and empties the main field of the
// other one, so no old number waits there for the next switch. An entry that was refused is not
// carried over, since the draft holds no height for it.
void ProfileStep::syncHeight(const OnboardingDraft& draft) {
    // The fields are filled from the draft, which only ever holds a plausible height.
    heightError_->hide();
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        setFieldError(*f, false);
    }
    const auto [height, inches] = heightFieldTexts(draft.unitSystem, draft.heightCm);
    if (draft.unitSystem == UnitSystemValue::metric) {
        cm_->setText(height);
        feet_->clear();
    } else {
        cm_->clear();
        feet_->setText(height);
    }
    inches_->setText(inches);
}

// Runs on each keystroke in a height field: it reads the fields of the current system, shows or
// clears the range message and the error marks, and stores the result.
void ProfileStep::pushHeight() {
    const bool metric = controller_.state().unitSystem == UnitSystemValue::metric;
    const std::optional<double> height = heightCmFromFields(controller_.state().unitSystem,
                                                            (metric ? cm_ : feet_)->text(), inches_->text());
    const bool plausible =
        heightFieldsAcceptable(controller_.state().unitSystem, (metric ? cm_ : feet_)->text(), inches_->text());
    heightError_->setText(plausible ? QString() : heightRangeText(controller_.state().unitSystem));
    heightError_->setVisible(!plausible);
    for (QLineEdit* f : {static_cast<QLineEdit*>(cm_), static_cast<QLineEdit*>(feet_),
                         static_cast<QLineEdit*>(inches_)}) {
        setFieldError(*f, !plausible);
    }
    // A refused entry clears the stored height and does not leave the last good one. After 180 is
    // changed to a number out of range, the draft holds none, so a value that is no longer on
    // screen cannot be saved.
    controller_.setHeightCm(plausible ? height : std::nullopt);
}

// Opens the date picker with the stored date, if there is one, and with today taken from the
// controller, so that the form follows the program's clock.
void ProfileStep::pickBirthDate() {
    const auto& current = controller_.state().birthDate;
    // The tvl:: is needed: inside this method the plain name would find the member itself, not the
    // free function. The chosen day is stored as local midnight, and refresh() shows only its date
    // part.
    tvl::pickBirthDate(this, controller_.today(), current ? std::optional<QDate>(current->date()) : std::nullopt,
                       [this](const QDate& day) { controller_.setBirthDate(QDateTime(day, QTime(0, 0))); });
}

}  // namespace tvl
