#include "features/onboarding/onboarding_screen.h"

#include "platform/ui/brand_mark.h"
#include "domain/units/number_format.h"
#include "domain/units/units.h"
#include "platform/ui/breakpoint.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/theme_host.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

const ThemeHost& theme() { return ThemeHost::instance(); }

QLabel* textLabel(const QString& text, const TvlTextStyle& style, const QColor& colour, QWidget* parent,
                  const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setFont(theme().font(style));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

QLabel* glyphLabel(const QString& name, const QColor& colour, int px, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(px, px);
    l->setPixmap(iconPixmap(icon(name), colour, px, parent ? parent->devicePixelRatioF() : 1.0));
    return l;
}

// An icon beside a wrapped small-body text, the icon at the top of the text.
QHBoxLayout* iconTextRow(const QString& glyph, const QColor& glyphColour, int glyphPx, const QString& text,
                         const QColor& textColour, QWidget* parent) {
    auto* row = new QHBoxLayout();
    row->setSpacing(glyphPx >= 24 ? 12 : 10);
    row->addWidget(glyphLabel(glyph, glyphColour, glyphPx, parent), 0, Qt::AlignTop);
    row->addWidget(textLabel(text, theme().text().bodySmall, textColour, parent), 1);
    return row;
}

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

// A tinted, outlined box painted from the palette.
class TintBox : public QWidget {
public:
    TintBox(std::function<QColor()> fill, std::function<QColor()> border, int borderWidth, int radius, QWidget* parent)
        : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), width_(borderWidth), radius_(radius) {}
    void setLook(std::function<QColor()> fill, std::function<QColor()> border, int width) {
        fill_ = std::move(fill);
        border_ = std::move(border);
        width_ = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal inset = width_ / 2.0;
        p.setPen(width_ > 0 ? QPen(border_(), width_) : Qt::NoPen);
        p.setBrush(fill_());
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
    }

private:
    std::function<QColor()> fill_;
    std::function<QColor()> border_;
    int width_;
    int radius_;
};

// The common frame of steps 1 to 5: a headline, the subtitle, then the step's own children.
class FramedStep : public OnboardingStepView {
public:
    FramedStep(const QString& title, const QString& subtitle, QWidget* parent) : OnboardingStepView(parent) {
        const TvlPalette& p = theme().palette();
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(0);
        column_->addWidget(textLabel(title, theme().text().headlineSmall, p.text, this, QStringLiteral("stepTitle")));
        column_->addSpacing(8);
        column_->addWidget(textLabel(subtitle, theme().text().bodyLarge, p.textMuted, this,
                                     QStringLiteral("stepSubtitle")));
        column_->addSpacing(24);
    }

protected:
    QVBoxLayout* column_;
};

// --- welcome ---------------------------------------------------------------------------------------------------------

class WelcomeStep final : public OnboardingStepView {
public:
    explicit WelcomeStep(QWidget* parent) : OnboardingStepView(parent) {
        const TvlPalette& p = theme().palette();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_256.png"), 120, 96, this), 0,
                          Qt::AlignHCenter);
        column->addSpacing(24);
        column->addWidget(textLabel(QStringLiteral("Welcome to Tarvolin"), theme().text().headlineMedium, p.text, this,
                                    QStringLiteral("stepTitle")));
        column->addSpacing(8);
        column->addWidget(
            textLabel(QStringLiteral("Training, nutrition, progress and coaching in one place \u2014 free, and yours."),
                      theme().text().bodyLarge, p.textMuted, this));
        column->addSpacing(28);
        const std::tuple<const char*, const char*, const char*> points[] = {
            {"offline_bolt", "Works offline", "No account, no subscription, no server. Everything runs on this device."},
            {"lock", "Your data stays yours",
             "Nothing leaves this device unless you export, back up or share it yourself."},
            {"science", "Honest about the science",
             "Estimates are labelled as estimates, and claims carry their sources."},
        };
        for (const auto& [glyph, title, text] : points) {
            auto* row = new QHBoxLayout();
            row->setSpacing(14);
            auto* box = new TintBox([] { return withAlpha(theme().palette().accent, 0.14); },
                                    [] { return QColor(Qt::transparent); }, 0, 8, this);
            box->setFixedSize(36, 36);
            auto* inner = new QVBoxLayout(box);
            inner->setContentsMargins(6, 6, 6, 6);
            inner->addWidget(glyphLabel(QString::fromLatin1(glyph), p.accent, 24, box));
            row->addWidget(box, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addWidget(textLabel(QString::fromUtf8(title), theme().text().titleMedium, p.text, this));
            texts->addWidget(textLabel(QString::fromUtf8(text), theme().text().bodyMedium, p.textMuted, this));
            row->addLayout(texts, 1);
            column->addLayout(row);
            column->addSpacing(20);
        }
    }
    void refresh(const OnboardingDraft&) override {}
};

// --- workspace -------------------------------------------------------------------------------------------------------

class ChoiceCard final : public QAbstractButton {
public:
    ChoiceCard(const QString& glyph, const QString& title, const QString& description, QWidget* parent)
        : QAbstractButton(parent), glyph_(tvl::icon(glyph)), title_(title), description_(description) {
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(title);
        setAccessibleDescription(description);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(76);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* anim = new QVariantAnimation(this);
        anim->setDuration(160);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            look_ = v.toDouble();
            update();
        });
        connect(this, &QAbstractButton::toggled, this, [this, anim](bool on) {
            anim->stop();
            anim->setStartValue(look_);
            anim->setEndValue(on ? 1.0 : 0.0);
            anim->start();
        });
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const QFontMetrics title(theme().font(theme().text().titleMedium));
        const QFontMetrics body(theme().font(theme().text().bodyMedium));
        const int textWidth = std::max(40, w - 16 - 24 - 14 - 14 - 24 - 16);
        const int h = title.height() + 4 + body.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                                             description_).height();
        return std::max(76, h + 32);
    }
    QSize sizeHint() const override { return QSize(480, heightForWidth(480)); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& p = theme().palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor bg = blend(p.surface, blendOver(p.accent, 0.10, p.surface), look_);
        const double borderWidth = 1 + look_;
        const QColor border = blend(p.border, p.accent, look_);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(bg);
        const qreal inset = borderWidth / 2;
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10, 10);
        const QColor iconColour = blend(p.textMuted, p.accent, look_);
        const QRectF iconRect(16, (height() - 24) / 2.0, 24, 24);
        paintIcon(painter, iconRect, glyph_, iconColour, 24);
        const int left = 16 + 24 + 14;
        const int right = isChecked() ? 16 + 24 + 14 : 16;
        const QRect textRect(left, 16, width() - left - right, height() - 32);
        const QFont titleFont = theme().font(theme().text().titleMedium);
        const QFontMetrics tm(titleFont);
        painter.setFont(titleFont);
        painter.setPen(p.text);
        painter.drawText(QRect(textRect.left(), textRect.top(), textRect.width(), tm.height()), Qt::AlignLeft,
                         title_);
        painter.setFont(theme().font(theme().text().bodyMedium));
        painter.setPen(p.textMuted);
        painter.drawText(QRect(textRect.left(), textRect.top() + tm.height() + 4, textRect.width(),
                               textRect.height() - tm.height() - 4),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, description_);
        if (isChecked()) {
            paintIcon(painter, QRectF(width() - 16 - 24, (height() - 24) / 2.0, 24, 24), tvl::icon(u"check_circle"),
                      p.accent, 24);
        }
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(e);
    }

private:
    static QColor blend(const QColor& a, const QColor& b, double t) {
        return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                                static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                                static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
    }
    TvlIcon glyph_;
    QString title_;
    QString description_;
    double look_ = 0;
};

class WorkspaceStep final : public FramedStep {
public:
    WorkspaceStep(OnboardingController& controller, QWidget* parent)
        : FramedStep(QStringLiteral("How will you use Tarvolin?"),
                     QStringLiteral("This only decides where you start. You can change it at any time in Settings, "
                                    "and coaches keep their own training log either way."),
                     parent) {
        const std::tuple<const char*, const char*, const char*, WorkspaceMode> cards[] = {
            {"person", "For myself", "Plan and log your own training, nutrition, measurements and progress.",
             WorkspaceMode::individual},
            {"badge", "As a coach",
             "Manage clients, programmes, check-ins, sessions and invoicing \u2014 plus your own training.",
             WorkspaceMode::coach},
            {"swap_horiz", "Both, and let me switch", "Show both workspaces with a switcher in the sidebar.",
             WorkspaceMode::both},
        };
        bool first = true;
        for (const auto& [glyph, title, text, mode] : cards) {
            if (!first) column_->addSpacing(12);
            first = false;
            auto* card = new ChoiceCard(QString::fromLatin1(glyph), QString::fromUtf8(title), QString::fromUtf8(text),
                                        this);
            card->setObjectName(QStringLiteral("workspace_") + enumName(mode));
            connect(card, &QAbstractButton::clicked, this, [&controller, mode = mode, card] {
                card->setChecked(true);  // a tap selects; the draft decides on the next refresh
                controller.setWorkspaceMode(mode);
            });
            column_->addWidget(card);
            cards_.append({card, mode});
        }
    }
    void refresh(const OnboardingDraft& draft) override {
        for (const auto& [card, mode] : cards_) {
            card->blockSignals(true);
            card->setChecked(mode == draft.workspaceMode);
            card->blockSignals(false);
            card->update();
        }
    }

private:
    QList<std::pair<ChoiceCard*, WorkspaceMode>> cards_;
};

// --- profile ---------------------------------------------------------------------------------------------------------

// Writes a field's unit inside it at the right, keeping the typed text clear of it.
class SuffixPlacer final : public QObject {
public:
    SuffixPlacer(NumberField* field, const QString& suffix) : QObject(field), field_(field) {
        label_ = new QLabel(suffix, field);
        label_->setTextFormat(Qt::PlainText);
        QPalette p = label_->palette();
        p.setColor(QPalette::WindowText, theme().palette().textMuted);
        label_->setPalette(p);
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

class ProfileStep final : public FramedStep {
public:
    ProfileStep(OnboardingController& controller, const OnboardingDraft& draft, QWidget* parent)
        : FramedStep(QStringLiteral("About you"),
                     QStringLiteral("Only a name is required. Everything else is optional and can be added later "
                                    "\u2014 some calculations simply stay unavailable until the inputs they need "
                                    "exist."),
                     parent),
          controller_(controller) {
        const TvlPalette& p = theme().palette();
        column_->addWidget(textLabel(QStringLiteral("Name"), theme().text().bodyMedium, p.textMuted, this));
        column_->addSpacing(6);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("nameField"));
        name_->setPlaceholderText(QStringLiteral("What should we call you?"));
        name_->setAccessibleName(QStringLiteral("Name"));
        name_->setText(draft.displayName);
        connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { controller_.setDisplayName(t); });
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
        column_->addSpacing(24);

        column_->addWidget(new SectionLabel(QStringLiteral("DATE OF BIRTH"), this));
        column_->addSpacing(8);
        birth_ = new QPushButton(this);
        birth_->setObjectName(QStringLiteral("birthDateButton"));
        birth_->setProperty("tvlVariant", QStringLiteral("outlined"));
        birth_->setIcon(qicon(icon(u"calendar_today"), p.text));
        connect(birth_, &QPushButton::clicked, this, [this] { pickBirthDate(); });
        column_->addWidget(birth_, 0, Qt::AlignLeft);
        column_->addSpacing(24);

        column_->addWidget(new SectionLabel(QStringLiteral("SEX"), this));
        column_->addSpacing(8);
        column_->addWidget(textLabel(
            QStringLiteral("Used only as an input to the calorie and body-composition equations, which were derived "
                           "on sex-stratified samples. Leave it unspecified and those particular estimates are simply "
                           "not shown."),
            theme().text().bodySmall, p.textMuted, this));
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

    void refresh(const OnboardingDraft& draft) override {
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

private:
    void showHeightFields(UnitSystemValue system) {
        const bool metric = system == UnitSystemValue::metric;
        cm_->setVisible(metric);
        feet_->setVisible(!metric);
        inches_->setVisible(!metric);
    }

    // Fills the height fields from the draft in its unit system.
    void syncHeight(const OnboardingDraft& draft) {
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

    void pushHeight() {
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
        controller_.setHeightCm(height);
    }

    void pickBirthDate() {
        const QDate today = QDate::currentDate();
        auto* content = new QWidget();
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* calendar = new QCalendarWidget(content);
        calendar->setObjectName(QStringLiteral("birthDateCalendar"));
        calendar->setMinimumDate(QDate(today.year() - 120, 1, 1));
        calendar->setMaximumDate(today);
        const auto& current = controller_.state().birthDate;
        calendar->setSelectedDate(current ? current->date() : QDate(today.year() - 30, 1, 1));
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        layout->addWidget(calendar);
        TvlDialog* dialog = OverlayHost::of(this).showDialog(content, QStringLiteral("Date of birth (optional)"));
        dialog->setObjectName(QStringLiteral("birthDateDialog"));
        dialog->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
        QPointer<ProfileStep> self(this);
        dialog->addButton(QStringLiteral("OK"), TvlDialog::Role::primary, [self, dialog, calendar] {
            if (self) self->controller_.setBirthDate(QDateTime(calendar->selectedDate(), QTime(0, 0)));
            dialog->close(QVariant(true));
        });
    }

    OnboardingController& controller_;
    QLineEdit* name_;
    SegmentedButton* units_;
    NumberField* cm_;
    NumberField* feet_;
    NumberField* inches_;
    QPushButton* birth_;
    ChipGroup* chips_;
    QList<std::pair<TvlChip*, SexValue>> sexChips_;
};

// --- measurements ------------------------------------------------------------------------------------------------------

class MeasurementsStep final : public FramedStep {
public:
    MeasurementsStep(OnboardingController& controller, QWidget* parent)
        : FramedStep(QStringLiteral("What would you like to track?"),
                     QStringLiteral("Pick as many or as few as you like. You can add custom measurements, rename "
                                    "these, reorder them or turn them on and off at any time \u2014 and turning one "
                                    "off never deletes its history."),
                     parent) {
        for (const OnboardingMeasurement& m : kDefaultMeasurementsForOnboarding()) {
            auto* box = new QCheckBox(m.label, this);
            box->setObjectName(QStringLiteral("measure_") + m.key);
            box->setMinimumHeight(40);
            connect(box, &QCheckBox::clicked, this, [&controller, key = m.key] { controller.toggleMeasurement(key); });
            column_->addWidget(box);
            boxes_.append({box, m.key});
        }
    }
    void refresh(const OnboardingDraft& draft) override {
        for (const auto& [box, key] : boxes_) box->setChecked(draft.enabledMeasurementKeys.contains(key));
    }

private:
    QList<std::pair<QCheckBox*, QString>> boxes_;
};

// --- privacy and finish ------------------------------------------------------------------------------------------------

class PrivacyStep final : public FramedStep {
public:
    explicit PrivacyStep(QWidget* parent)
        : FramedStep(QStringLiteral("Privacy"),
                     QStringLiteral("Tarvolin collects nothing and sends nothing. It makes no network request at all, "
                                    "and there is no setting that changes that \u2014 nothing here to decide, and "
                                    "nothing to remember to turn off."),
                     parent) {
        const TvlPalette& p = theme().palette();
        column_->addLayout(iconTextRow(QStringLiteral("shield"), p.accent, 24,
                                       QStringLiteral("There is no analytics, no telemetry and no crash reporting. "
                                                      "Your measurements, health information and client records "
                                                      "never leave this device on their own."),
                                       p.text, this));
    }
    void refresh(const OnboardingDraft&) override {}
};

QString workspaceSummary(WorkspaceMode mode) {
    switch (mode) {
        case WorkspaceMode::individual: return QStringLiteral("Personal training log");
        case WorkspaceMode::coach: return QStringLiteral("Coaching");
        case WorkspaceMode::both: return QStringLiteral("Both, with a switcher");
    }
    return {};
}

class FinishStep final : public FramedStep {
public:
    explicit FinishStep(QWidget* parent)
        : FramedStep(QStringLiteral("Ready when you are"),
                     QStringLiteral("Here's what will be set up. Nothing is saved until you finish."), parent) {
        const TvlPalette& p = theme().palette();
        for (const char* label : {"Name", "Workspace", "Units", "Height", "Measurements"}) {
            auto* row = new QHBoxLayout();
            row->setSpacing(0);
            auto* l = textLabel(QString::fromLatin1(label), theme().text().bodyMedium, p.textMuted, this);
            l->setFixedWidth(140);
            row->addWidget(l, 0, Qt::AlignTop);
            auto* v = textLabel(QString(), theme().text().bodyMedium, p.text, this,
                                QStringLiteral("summary_") + QString::fromLatin1(label));
            row->addWidget(v, 1);
            values_.append(v);
            column_->addLayout(row);
            column_->addSpacing(12);
        }
        column_->addSpacing(12);
        auto* notice = new TintBox([] { return theme().palette().surfaceSunken; },
                                   [] { return theme().palette().border; }, 1, 10, this);
        QHBoxLayout* inner = iconTextRow(QStringLiteral("info_outline"), p.textMuted, 20,
                                         QStringLiteral("Tarvolin is a planning, tracking and educational tool. It is "
                                                        "not a medical device and does not provide medical advice. "
                                                        "Talk to a qualified professional about your own health."),
                                         p.textMuted, notice);
        inner->setContentsMargins(14, 12, 14, 12);
        notice->setLayout(inner);
        column_->addWidget(notice);
    }
    void refresh(const OnboardingDraft& d) override {
        const QString name = d.displayName.trimmed();
        values_[0]->setText(name.isEmpty() ? QStringLiteral("Not set") : name);
        values_[1]->setText(workspaceSummary(d.workspaceMode));
        const bool metric = d.unitSystem == UnitSystemValue::metric;
        values_[2]->setText(metric ? QStringLiteral("Kilograms and centimetres") : QStringLiteral("Pounds, feet and inches"));
        QString height = QStringLiteral("Not set");
        if (d.heightCm) {
            if (metric) {
                height = shortestRealText(UnitRounding::toPlaces(*d.heightCm)) + QStringLiteral(" cm");
            } else {
                const FeetInches split = Length(*d.heightCm).roundedFeetInches();
                height = QString::number(split.feet) + QStringLiteral(" ft ") + shortestRealText(split.inches) +
                         QStringLiteral(" in");
            }
        }
        values_[3]->setText(height);
        const qsizetype n = d.enabledMeasurementKeys.size();
        values_[4]->setText(n == 0 ? QStringLiteral("None for now") : QString::number(n) + QStringLiteral(" selected"));
    }

private:
    QList<QLabel*> values_;
};

OnboardingStepView* createStep(const OnboardingDraft& d, OnboardingController& c, QWidget* parent) {
    switch (d.step) {
        case OnboardingStep::welcome: return new WelcomeStep(parent);
        case OnboardingStep::workspace: return new WorkspaceStep(c, parent);
        case OnboardingStep::profile: return new ProfileStep(c, d, parent);
        case OnboardingStep::measurements: return new MeasurementsStep(c, parent);
        case OnboardingStep::privacy: return new PrivacyStep(parent);
        case OnboardingStep::finish: return new FinishStep(parent);
    }
    return new WelcomeStep(parent);
}

}  // namespace


// --- the screen --------------------------------------------------------------------------------------------------------

OnboardingScreen::OnboardingScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("onboardingScreen"));
    const TvlPalette& p = theme().palette();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Progress header.
    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 14, 20, 0);
    headerColumn->setSpacing(10);
    auto* headerRow = new QHBoxLayout();
    headerRow->setSpacing(10);
    headerRow->addWidget(createBrandMark(QStringLiteral(":/assets/brand/tvl_mark_48.png"), 24, 22, header));
    productName_ = new SectionLabel(QStringLiteral("TARVOLIN"), header);
    headerRow->addWidget(productName_, 1);
    stepCount_ = textLabel(QString(), theme().text().labelMedium, p.textMuted, header, QStringLiteral("stepCount"));
    stepCount_->setWordWrap(false);
    headerRow->addWidget(stepCount_);
    headerColumn->addLayout(headerRow);
    progress_ = new LinearProgress(header);
    progress_->setObjectName(QStringLiteral("setupProgress"));
    progress_->setFixedHeight(4);
    progress_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    headerColumn->addWidget(progress_);
    column->addWidget(header);

    // The step, centred and at most 560 wide, scrolling when it does not fit.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("onboardingScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget();
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(16, 24, 16, 24);
    stepHolder_ = new QWidget(page);
    stepHolder_->setMaximumWidth(560);
    auto* holderLayout = new QVBoxLayout(stepHolder_);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    pageRow->addWidget(stepHolder_, 1, Qt::AlignTop);
    scroll_->setWidget(page);
    column->addWidget(scroll_, 1);

    // Error banner after a failed save.
    errorBanner_ = new TintBox([] { return withAlpha(theme().palette().danger, 0.12); },
                               [] { return theme().palette().danger; }, 1, 10, this);
    errorBanner_->setObjectName(QStringLiteral("onboardingError"));
    auto* bannerRow = new QHBoxLayout(errorBanner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(glyphLabel(QStringLiteral("error_outline"), p.danger, 20, errorBanner_), 0, Qt::AlignTop);
    errorText_ = textLabel(kOnboardingSaveFailedMessage, theme().text().bodyMedium, p.text, errorBanner_);
    bannerRow->addWidget(errorText_, 1);
    auto* bannerHolder = new QHBoxLayout();
    bannerHolder->setContentsMargins(16, 0, 16, 12);
    bannerHolder->addWidget(errorBanner_);
    column->addLayout(bannerHolder);

    // Navigation bar, with a line above it.
    navBar_ = new QWidget(this);
    navBar_->setObjectName(QStringLiteral("onboardingNav"));
    auto* navColumn = new QVBoxLayout(navBar_);
    navColumn->setContentsMargins(0, 0, 0, 0);
    navColumn->setSpacing(0);
    auto* line = new QFrame(navBar_);
    line->setProperty("tvlRole", QStringLiteral("hdivider"));
    line->setFixedHeight(1);
    navColumn->addWidget(line);
    auto* nav = new QHBoxLayout();
    nav->setContentsMargins(16, 12, 16, 12);
    nav->setSpacing(8);
    back_ = new QPushButton(QStringLiteral("Back"), navBar_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->setProperty("tvlVariant", QStringLiteral("text"));
    skip_ = new QPushButton(QStringLiteral("Skip for now"), navBar_);
    skip_->setObjectName(QStringLiteral("skipButton"));
    skip_->setProperty("tvlVariant", QStringLiteral("text"));
    primary_ = new QPushButton(navBar_);
    primary_->setObjectName(QStringLiteral("primaryButton"));
    primary_->setLayoutDirection(Qt::RightToLeft);  // the arrow or check after the text
    nav->addWidget(back_);
    nav->addStretch(1);
    nav->addWidget(skip_);
    nav->addWidget(primary_);
    navColumn->addLayout(nav);
    column->addWidget(navBar_);

    spinner_ = new QTimer(this);
    spinner_->setInterval(50);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 30) % 360;
        updateSpinner();
    });
    connect(back_, &QPushButton::clicked, this, [this] { controller().back(); });
    connect(skip_, &QPushButton::clicked, this, [this] { controller().next(); });
    connect(primary_, &QPushButton::clicked, this, [this] {
        if (read(onboardingProvider).step == OnboardingStep::finish) {
            controller().submit();
        } else {
            controller().next();
        }
    });
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &OnboardingScreen::restyle);
    rebuild();
}

void OnboardingScreen::rebuild() {
    const OnboardingDraft& d = watch(onboardingProvider);
    const int n = static_cast<int>(d.step) + 1;
    stepCount_->setText(QStringLiteral("Step %1 of %2").arg(n).arg(kOnboardingStepCount));
    progress_->setValue(double(n) / kOnboardingStepCount);
    progress_->setAccessibleName(QStringLiteral("Setup progress: step %1 of %2").arg(n).arg(kOnboardingStepCount));
    if (shownStep_ != d.step) showStep(d);
    stepView_->refresh(d);

    errorBanner_->setVisible(d.errorMessage.has_value());
    back_->setVisible(d.step != OnboardingStep::welcome);
    back_->setEnabled(!d.saving);
    skip_->setVisible(d.step == OnboardingStep::measurements);
    skip_->setEnabled(!d.saving);
    const bool finish = d.step == OnboardingStep::finish;
    if (finish) {
        primary_->setText(d.saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Finish setup"));
        primary_->setEnabled(!d.saving);
    } else {
        primary_->setText(QStringLiteral("Continue"));
        primary_->setEnabled(d.canAdvance());
    }
    if (d.saving && finish) {
        if (!spinner_->isActive()) spinner_->start();
    } else {
        spinner_->stop();
    }
    restyle();
}

void OnboardingScreen::showStep(const OnboardingDraft& d) {
    shownStep_ = d.step;
    QWidget* old = stepView_;
    stepView_ = createStep(d, controller(), stepHolder_);
    stepHolder_->layout()->addWidget(stepView_);
    if (old) {
        old->hide();
        old->deleteLater();
        // The new step fades in over the old one's place.
        auto* effect = new QGraphicsOpacityEffect(stepView_);
        stepView_->setGraphicsEffect(effect);
        auto* fade = new QPropertyAnimation(effect, "opacity", stepView_);
        fade->setDuration(160);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        QPointer<OnboardingStepView> view(stepView_);
        connect(fade, &QPropertyAnimation::finished, stepView_, [view] {
            if (view) view->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    stepView_->show();
    scroll_->verticalScrollBar();
}

void OnboardingScreen::updateSpinner() {
    const TvlPalette& p = theme().palette();
    const qreal dpr = devicePixelRatioF();
    QPixmap pm(QSize(16, 16) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(p.textSubtle, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(1, 1, 14, 14), -spinnerAngle_ * 16, 270 * 16);
    painter.end();
    primary_->setIcon(QIcon(pm));
}

void OnboardingScreen::restyle() {
    const TvlPalette& p = theme().palette();
    const OnboardingDraft& d = read(onboardingProvider);
    if (d.step == OnboardingStep::finish) {
        if (d.saving) {
            updateSpinner();
        } else {
            primary_->setIcon(qicon(icon(u"check"), p.onAccent));
        }
    } else {
        primary_->setIcon(qicon(icon(u"arrow_forward"), primary_->isEnabled() ? p.onAccent : p.textSubtle));
    }
    back_->setIcon(qicon(icon(u"arrow_back"), p.accent));
    update();
}

void OnboardingScreen::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    const int inset = TvlBreakpoints::pageInset(TvlBreakpoints::of(this));
    scroll_->widget()->layout()->setContentsMargins(inset, 24, inset, 24);
}

void OnboardingScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme().palette().background);
}

}  // namespace tvl
