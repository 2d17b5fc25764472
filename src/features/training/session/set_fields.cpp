/*
 * Builds a row of captioned fields for the quantities an exercise tracks and moves their text in
 * and out as one SetEntryText. A field that is not tracked is never created and its pointer stays
 * null, so the methods test each pointer before using it. Edits and Enter in any field are
 * forwarded as changed() and submitted(); checking the values is left to whoever receives them.
 * The time field also feeds a line below the row that shows how the typed time is understood.
 */
#include "features/training/session/set_fields.h"

#include "platform/ui/number_field.h"
#include "platform/ui/text_style.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Room for any weight or distance below the largest a set takes, with two decimals.
constexpr int kNumberLength = 7;
// Four digits are just enough for 1000, the largest count a set accepts.
constexpr int kRepsLength = 4;

}  // namespace

QLineEdit* clockField(const QString& text, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    // The field owns its validator, so the two are deleted together.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:]{0,9}")), field));
    field->setMaxLength(9);
    field->setPlaceholderText(hint);
    return field;
}

SetFields::SetFields(const SetTracks& tracks, const MeasurementDisplay& mass, const MeasurementDisplay& distance,
                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // The next free grid column. It advances only when a field is added, so untracked quantities
    // leave no gap: with time alone, the time field sits in column 0.
    int at = 0;
    // Captures by reference and runs only inside this constructor, which keeps the references to
    // the local grid and column counter valid.
    auto add = [&](QLineEdit* field, const QString& label, const QString& name) {
        field->setObjectName(name);
        field->setAccessibleName(label);
        field->setMinimumWidth(64);
        auto* caption = new StyledLabel(label, &TvlTextTheme::labelMedium, &TvlPalette::textMuted, this);
        caption->setWordWrap(false);
        caption->setBuddy(field);
        grid->addWidget(caption, 0, at);
        grid->addWidget(field, 1, at);
        grid->setColumnStretch(at, 1);
        ++at;
        connect(field, &QLineEdit::textChanged, this, &SetFields::changed);
        connect(field, &QLineEdit::returnPressed, this, &SetFields::submitted);
    };
    // The order of these blocks sets the column order and, as Qt chains focus in order of
    // creation, the Tab order. fields() lists the same order and has to change with it.
    if (tracks.weight) {
        load_ = new NumberField(NumberField::Mode::decimal, this);
        load_->setMaxLength(kNumberLength);
        add(load_, mass.unitLabel(), QStringLiteral("setLoadField"));
    }
    if (tracks.reps) {
        reps_ = new NumberField(NumberField::Mode::integer, this);
        reps_->setMaxLength(kRepsLength);
        add(reps_, QStringLiteral("reps"), QStringLiteral("setRepsField"));
    }
    if (tracks.duration) {
        time_ = clockField(QString(), QStringLiteral("mm:ss"), this);
        add(time_, QStringLiteral("time"), QStringLiteral("setTimeField"));
        // Connected only when there is a time field, which is why syncReading can use time_
        // without a null check. This connection comes after the one made in add, so changed() goes
        // out before the reading is updated.
        connect(time_, &QLineEdit::textChanged, this, &SetFields::syncReading);
    }
    if (tracks.distance) {
        distance_ = new NumberField(NumberField::Mode::decimal, this);
        distance_->setMaxLength(kNumberLength);
        add(distance_, distance.unitLabel(), QStringLiteral("setDistanceField"));
    }
    column->addLayout(grid);
    reading_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, this);
    reading_->setObjectName(QStringLiteral("setTimeReading"));
    reading_->hide();
    column->addWidget(reading_);
}

// The text of an untracked quantity stays empty.
SetEntryText SetFields::text() const {
    SetEntryText t;
    if (load_) t.load = load_->text();
    if (reps_) t.reps = reps_->text();
    if (time_) t.time = time_->text();
    if (distance_) t.distance = distance_->text();
    return t;
}

// Each field whose text really changes emits changed() on its own, so a listener may see the row
// half filled. Text for a quantity without a field is ignored.
void SetFields::setText(const SetEntryText& text) {
    if (load_) load_->setText(text.load);
    if (reps_) reps_->setText(text.reps);
    if (time_) time_->setText(text.time);
    if (distance_) distance_->setText(text.distance);
}

void SetFields::clearTimeAndDistance() {
    if (time_) time_->clear();
    if (distance_) distance_->clear();
}

QList<QWidget*> SetFields::fields() const {
    QList<QWidget*> out;
    for (QWidget* w : std::initializer_list<QWidget*>{load_, reps_, time_, distance_}) {
        if (w) out.append(w);
    }
    return out;
}

void SetFields::focusFirst() {
    const QList<QWidget*> all = fields();
    if (!all.isEmpty()) all.front()->setFocus(Qt::OtherFocusReason);
}

QLineEdit* SetFields::loadField() const { return load_; }
QLineEdit* SetFields::repsField() const { return reps_; }

// Runs on every change of the time text, including those made by setText and clearTimeAndDistance.
// While the text does not parse the line is hidden, so no outdated reading stays in view.
void SetFields::syncReading() {
    const std::optional<Duration> typed = parseClock(time_->text());
    reading_->setVisible(typed.has_value());
    if (typed) reading_->setText(QStringLiteral("= ") + describeDuration(*typed));
}

}  // namespace tvl
