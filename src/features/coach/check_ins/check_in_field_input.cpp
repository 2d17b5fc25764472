/*
 * Builds one input for a check-in field, chosen by the field's type, and passes the user's answers
 * as JSON values to a single callback through report(). The constructor makes the layout first,
 * then the input, then applies the error and enabled states, which need the widgets in place.
 * Values come back through setValue(), which moves the slider, switch or chips with `showing_`
 * raised so that the move is not taken for an answer. Text inputs are filled only when built.
 * Methods test which widgets exist to tell the kinds apart.
 */
#include "features/coach/check_ins/check_in_field_input.h"

#include "features/coach/check_ins/check_in_texts.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/labels.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace tvl {

namespace {

// A paragraph field as tall as its text, from 3 lines up to 8; past that it scrolls.
class CheckInParagraphEdit final : public QPlainTextEdit {
public:
    explicit CheckInParagraphEdit(QWidget* parent) : QPlainTextEdit(parent) {
        // Tab moves on to the next field of the form and is not typed into the text.
        setTabChangesFocus(true);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        // Wrapping can change the number of lines without a change of text, so the layout's size
        // is followed too.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fit(); });
        fit();
    }

protected:
    void changeEvent(QEvent* event) override {
        QPlainTextEdit::changeEvent(event);
        // Another font has another line height, which the fixed height is computed from.
        if (event->type() == QEvent::FontChange) fit();
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    // Counts lines as wrapped, not paragraphs, and limits the count: 1 line gives a height of 3, 5
    // lines give 5 and 12 give 8. A paragraph not yet laid out counts as one line. Margins and
    // frame are added so that the last line is not cut.
    void fit() {
        int lines = 0;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
        }
        lines = std::clamp(lines, 3, 8);
        const QMargins m = contentsMargins();
        const int height = fontMetrics().lineSpacing() * lines + 2 * static_cast<int>(document()->documentMargin()) +
                           m.top() + m.bottom() + 2 * frameWidth();
        // Setting the height causes a resize, which calls fit() again; the comparison ends that
        // round once the height is right.
        if (height != this->height()) setFixedHeight(height);
    }
};

QString checkInCaption(const CheckInField& field) {
    return field.required ? field.label + QStringLiteral(" *") : field.label;
}

}  // namespace

CheckInFieldInput::CheckInFieldInput(CheckInField field, const CheckInJson& value, bool enabled, bool needsAnswer,
                                     OnChange onChange, QWidget* parent)
    : QWidget(parent), field_(std::move(field)), onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("checkInField_") + field_.id);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(4);
    switch (field_.type) {
    case CheckInFieldType::text:
    case CheckInFieldType::longText:
    case CheckInFieldType::number: buildTextField(value); break;
    case CheckInFieldType::scale: buildScale(value); break;
    case CheckInFieldType::yesNo:
        switch_ = new SwitchRow(checkInCaption(field_), {}, this);
        switch_->setObjectName(QStringLiteral("checkInSwitch_") + field_.id);
        // Set before the signal is connected, so the initial value is not reported as an answer. A
        // value that is not a boolean shows as off, which looks the same as an answer of no.
        switch_->setChecked(value.is_boolean() && value.get<bool>());
        connect(switch_, &SwitchRow::toggled, this, [this](bool on) {
            if (!showing_) report(CheckInJson(on));
        });
        column->addWidget(switch_);
        break;
    case CheckInFieldType::choice: buildChoices(value); break;
    }
    // Comes after the switch because it works on the error label that buildTextField() creates.
    setNeedsAnswer(needsAnswer);
    setInputEnabled(enabled);
}

CheckInFieldInput::~CheckInFieldInput() = default;

void CheckInFieldInput::buildTextField(const CheckInJson& value) {
    // The constructor has already installed a vertical layout, which makes this cast valid.
    auto* column = static_cast<QVBoxLayout*>(layout());
    caption_ = plainLabel(checkInCaption(field_), this, QStringLiteral("checkInCaption_") + field_.id);
    caption_->setWordWrap(true);
    followTextStyle(*caption_, &TvlTextTheme::labelLarge, &TvlPalette::text);
    column->addWidget(caption_);
    const QString start = checkInValueText(value);
    if (field_.type == CheckInFieldType::longText) {
        paragraph_ = new CheckInParagraphEdit(this);
        paragraph_->setObjectName(QStringLiteral("checkInText_") + field_.id);
        paragraph_->setAccessibleName(field_.label);
        // Filled before the connection below, so showing the stored text does not report it.
        paragraph_->setPlainText(start);
        connect(paragraph_, &QPlainTextEdit::textChanged, this,
                [this] { report(CheckInJson(paragraph_->toPlainText().toStdString())); });
        caption_->setBuddy(paragraph_);
        column->addWidget(paragraph_);
    } else {
        line_ = new QLineEdit(start, this);
        line_->setObjectName(QStringLiteral("checkInText_") + field_.id);
        line_->setAccessibleName(field_.label);
        if (field_.type == CheckInFieldType::number) {
            // Digits, the point and the minus sign only; what they make is read when it changes.
            line_->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), line_));
            line_->setMaxLength(32);
            connect(line_, &QLineEdit::textChanged, this, [this](const QString& text) {
                const std::optional<double> number = checkInNumberFrom(text);
                // Half-typed text such as "-" can make no number; a default-built value is then
                // reported in place of the earlier number, so a stale answer does not stay behind.
                report(number ? CheckInJson(*number) : CheckInJson());
            });
        } else {
            connect(line_, &QLineEdit::textChanged, this,
                    [this](const QString& text) { report(CheckInJson(text.toStdString())); });
        }
        caption_->setBuddy(line_);
        column->addWidget(line_);
    }
    if (field_.help && field_.type != CheckInFieldType::number) {
        QLabel* help = plainLabel(*field_.help, this, QStringLiteral("checkInHelp_") + field_.id);
        help->setWordWrap(true);
        followTextStyle(*help, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
        column->addWidget(help);
    }
    error_ = plainLabel(QString(), this, QStringLiteral("checkInError_") + field_.id);
    followTextStyle(*error_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    // The label is in the layout even while its text is empty, as showMessage() changes the text
    // and does not hide it.
    reserveMessageLine(*error_);
    column->addWidget(error_);
}

void CheckInFieldInput::buildScale(const CheckInJson& value) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    caption_ = plainLabel(QString(), this, QStringLiteral("checkInCaption_") + field_.id);
    caption_->setWordWrap(true);
    followTextStyle(*caption_, &TvlTextTheme::labelLarge, &TvlPalette::text);
    column->addWidget(caption_);
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName(QStringLiteral("checkInScale_") + field_.id);
    slider_->setAccessibleName(field_.label);
    slider_->setRange(1, 10);
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);
    caption_->setBuddy(slider_);
    column->addWidget(slider_);
    // Called before the connections, so the starting position answers nothing. It also writes the
    // first caption, which was created empty.
    setValue(value);
    // Every move by the user answers, also back to where it stood; an untouched slider answers nothing.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        // The caption follows every change of position, while the report is held back when
        // setValue() made the move.
        caption_->setText(checkInCaption(field_) + QStringLiteral(" — ") + QString::number(v));
        if (!showing_) report(CheckInJson(v));
    });
    // A drag that ends on 7 reports 7 while moving and again on release, so the callback must
    // accept the same answer twice.
    connect(slider_, &QSlider::sliderReleased, this, [this] { report(CheckInJson(slider_->value())); });
}

void CheckInFieldInput::buildChoices(const CheckInJson& value) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    caption_ = plainLabel(checkInCaption(field_), this, QStringLiteral("checkInCaption_") + field_.id);
    caption_->setWordWrap(true);
    followTextStyle(*caption_, &TvlTextTheme::labelLarge, &TvlPalette::text);
    column->addWidget(caption_);
    // Without options only the caption is shown. `chipRow_` and `chips_` stay unset, which is why
    // the other methods test them.
    if (field_.options.isEmpty()) return;
    chipRow_ = new QWidget(this);
    auto* flow = new FlowLayout(chipRow_);
    flow->setContentsMargins(0, 0, 0, 0);
    chips_ = new ChipGroup(this);
    for (int i = 0; i < field_.options.size(); ++i) {
        auto* chip = new TvlChip(field_.options[i], TvlChip::Kind::choice, chipRow_);
        chip->setObjectName(QStringLiteral("checkInChoice_") + field_.id + QLatin1Char('_') + QString::number(i));
        flow->addWidget(chip);
        chips_->addChip(chip);
        // The answer is the option's text and not its index, so setValue() has to look the chip up
        // by text.
        const QString text = field_.options[i];
        // A click on the chosen chip answers its text again; a choice once made cannot be cleared.
        connect(chip, &TvlChip::clicked, this, [this, text] { report(CheckInJson(text.toStdString())); });
    }
    column->addWidget(chipRow_);
    setValue(value);
}

void CheckInFieldInput::setValue(const CheckInJson& value) {
    showing_ = true;
    if (slider_) {
        const int at = checkInScalePosition(value);
        slider_->setValue(at);
        // Written here as well as in the slider's handler, because a slider already at the wanted
        // position sends no signal. A new slider stands at 1, so showing position 1 would
        // otherwise leave the caption empty.
        caption_->setText(checkInCaption(field_) + QStringLiteral(" — ") + QString::number(at));
    }
    if (switch_) switch_->setChecked(value.is_boolean() && value.get<bool>());
    if (chips_) {
        const QString chosen = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        // With the options "Good" and "Bad", the value "Bad" checks index 1. Text that matches no
        // option gives -1, so no chip is picked; of two equal options the first is used.
        chips_->setCheckedIndex(static_cast<int>(field_.options.indexOf(chosen)));
    }
    showing_ = false;
}

void CheckInFieldInput::setNeedsAnswer(bool needs) {
    // Only text, paragraph and number fields have an error label. For a slider, switch or chips
    // the call ends here and shows nothing.
    if (!error_) return;
    needsAnswer_ = needs;
    showMessage();
    if (line_) setFieldError(*line_, needs);
    if (paragraph_) setFieldError(*paragraph_, needs);
}

void CheckInFieldInput::setInputEnabled(bool enabled) {
    // The chips are covered by disabling the row that holds them. Captions, help and error text
    // keep their state.
    for (QWidget* w : {static_cast<QWidget*>(line_), static_cast<QWidget*>(paragraph_),
                       static_cast<QWidget*>(slider_), static_cast<QWidget*>(switch_), chipRow_}) {
        if (w) w->setEnabled(enabled);
    }
}

void CheckInFieldInput::capText(int limit) {
    // Applies to single-line text only, and just once: after a first positive limit later calls
    // are ignored, so the signal below is not connected twice.
    if (!line_ || field_.type != CheckInFieldType::text || limit_ > 0) return;
    limit_ = limit;
    // Text already longer than the limit is cut to it.
    line_->setMaxLength(limit);
    connect(line_, &QLineEdit::textChanged, this, [this] { showMessage(); });
    showMessage();
}

void CheckInFieldInput::showMessage() {
    if (!error_) return;
    // A missing answer goes before the note on length, since both share one label.
    if (needsAnswer_) {
        error_->setText(QStringLiteral("Needs an answer"));
        followTextStyle(*error_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
    } else {
        // With a limit of 40, 39 characters show nothing and 40 show "At most 40 characters." The
        // note is muted and not red, because a full field is still a valid answer.
        const bool atCap = limit_ > 0 && line_ && line_->text().length() >= limit_;
        error_->setText(atCap ? QStringLiteral("At most %1 characters.").arg(limit_) : QString());
        followTextStyle(*error_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    }
}

// A field has a single kind of input, so the order of the tests does not matter. The result is
// null for a choice without options, and callers must allow for that.
QWidget* CheckInFieldInput::focusTarget() const {
    if (line_) return line_;
    if (paragraph_) return paragraph_;
    if (slider_) return slider_;
    if (switch_) return switch_;
    return chipRow_;
}

void CheckInFieldInput::report(const CheckInJson& value) {
    // An empty callback is allowed; the input then works without reporting.
    if (onChange_) onChange_(value);
}

}  // namespace tvl
