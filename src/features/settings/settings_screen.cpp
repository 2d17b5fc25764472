#include "features/settings/settings_screen.h"

#include "core/theme/tvl_themes.h"
#include "domain/units/units.h"
#include "features/settings/app_lock_card.h"
#include "features/settings/food_library_card.h"
#include "features/settings/reminders_card.h"
#include "platform/errors.h"
#include "platform/ui/card.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/profile/profile_providers.h"
#include "state/settings/experience_mode.h"
#include "state/settings/settings_providers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

const QString kWebsite = QStringLiteral("https://tarvolin.app");
const QString kDonate = QStringLiteral("https://tarvolin.app/donate");

SettingsScreen::UrlOpener& urlOpener() {
    static SettingsScreen::UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

// Halves away from zero, unlike the printf rounding behind QString::number.
QString fixed(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(value * scale) / scale, 'f', decimals);
}

QString describe(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const TvlError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QString percent(double scale) { return QString::number(std::llround(scale * 100)) + QLatin1Char('%'); }

StyledLabel* helpText(const QString& text, QWidget* parent, StyledLabel::Role color = &TvlPalette::textSubtle) {
    return new StyledLabel(text, &TvlTextTheme::labelSmall, color, parent);
}

SectionLabel* heading(const QString& text, QWidget* parent) {
    auto* label = new SectionLabel(text, parent);
    label->setTone(SectionLabel::Tone::subtle);
    return label;
}

QPushButton* outlinedButton(const QString& text, QStringView glyph, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("tvlVariant", QStringLiteral("outlined"));
    auto paintGlyph = [button, glyph = glyph.toString()] {
        button->setIcon(qicon(icon(glyph), tvlPalette().text));
        button->setIconSize(QSize(18, 18));
    };
    paintGlyph();
    QObject::connect(&ThemeHost::instance(), &ThemeHost::changed, button, paintGlyph);
    return button;
}

TvlCard* makeCard(const char* name, QWidget* parent) {
    auto* card = new TvlCard(parent);
    card->setObjectName(QString::fromLatin1(name));
    card->setPadding(12);
    card->contentLayout()->setSpacing(0);
    return card;
}

// A radio entry: the label as the button, the description under it, lined up with the label's text.
QRadioButton* addRadioEntry(QVBoxLayout* layout, QButtonGroup* group, int id, const QString& objectName,
                            const QString& title, const QString& subtitle) {
    auto* radio = new QRadioButton(title);
    radio->setObjectName(objectName);
    radio->setAccessibleDescription(subtitle);
    group->addButton(radio, id);
    auto* description = helpText(subtitle, nullptr, &TvlPalette::textMuted);
    description->setContentsMargins(28, 0, 0, 0);
    layout->addWidget(radio);
    layout->addWidget(description);
    layout->addSpacing(8);
    return radio;
}

void checkOnly(QButtonGroup* group, int id) {
    const QSignalBlocker block(group);
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = group->checkedButton()) {
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

// Reports a failed write nowhere: the control follows the stream, so it keeps showing the stored value.
template <class T>
void fireAndForget(QFuture<T> future, QObject* context) {
    whenDone(std::move(future), context, [](auto&&...) {}, [](std::exception_ptr) {});
}

// ---------------------------------------------------------------------------------------------------------------

class ThemeSwatch final : public QAbstractButton {
public:
    ThemeSwatch(const TvlThemeSpec& spec, QWidget* parent) : QAbstractButton(parent), spec_(spec) {
        setObjectName(QStringLiteral("swatch_") + spec.id());
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(spec.description());
        setAccessibleName(spec.name());
        setAccessibleDescription(spec.description());
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    const TvlThemeSpec& spec() const { return spec_; }
    QSize sizeHint() const override {
        const int text = ThemeHost::instance().lineHeight(tvlText().labelSmall);
        return {92, 8 + 14 + 4 + text + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& current = tvlPalette();
        const TvlPalette preview = buildPalette(spec_, current.isDark);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool selected = isChecked();
        const double inset = selected ? 1.0 : 0.5;
        const QRectF frame = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        p.setPen(QPen(selected ? current.accent : preview.border, selected ? 2.0 : 1.0));
        p.setBrush(preview.background);
        p.drawRoundedRect(frame, 6, 6);
        if (hasFocus()) {
            p.setPen(QPen(current.accent, 1.0, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(frame.adjusted(2, 2, -2, -2), 5, 5);
        }

        const int rowTop = 8;
        const QColor dots[] = {preview.accent, preview.surface, preview.textMuted};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(dots[i]);
            p.drawEllipse(QRectF(8 + i * 15, rowTop + 1, 12, 12));
        }
        if (selected) paintIcon(p, QRect(width() - 8 - 14, rowTop, 14, 14), tvl::icon(u"check"), current.accent, 14);

        const QFont font = ThemeHost::instance().font(tvlText().labelSmall);
        p.setFont(font);
        p.setPen(preview.text);
        const QRect textRect(8, rowTop + 14 + 4, width() - 16, height() - rowTop - 14 - 4 - 8 + 2);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
                   QFontMetrics(font).elidedText(spec_.name(), Qt::ElideRight, textRect.width()));
    }

private:
    TvlThemeSpec spec_;
};

class PalettePreview final : public QWidget {
public:
    explicit PalettePreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("palettePreview"));
        setFixedHeight(18);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        const int n = static_cast<int>(palette.series.size());
        if (n == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double box = (width() - 2.0 * n) / n;
        for (int i = 0; i < n; ++i) {
            p.setPen(QPen(palette.border, 1.0));
            p.setBrush(palette.series[i]);
            p.drawRoundedRect(QRectF(i * (box + 2) + 0.5, 0.5, box - 1, height() - 1), 3, 3);
        }
    }
};

// ---------------------------------------------------------------------------------------------------------------

class ProfileCard final : public QWidget {
public:
    ProfileCard(QWidget* parent, std::function<void()> onEdit) : QWidget(parent) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        card_ = makeCard("profileCard", this);
        outer->addWidget(card_);
        QVBoxLayout* l = card_->contentLayout();
        empty_ = new StyledLabel(QStringLiteral("No profile yet."), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted,
                                 card_);
        empty_->setObjectName(QStringLiteral("profileEmpty"));
        l->addWidget(empty_);

        filled_ = new QWidget(card_);
        auto* fl = new QVBoxLayout(filled_);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(8);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        name_ = new StyledLabel({}, &TvlTextTheme::titleSmall, &TvlPalette::text, filled_);
        name_->setObjectName(QStringLiteral("profileName"));
        summary_ = new StyledLabel({}, &TvlTextTheme::labelSmall, &TvlPalette::textMuted, filled_);
        summary_->setObjectName(QStringLiteral("profileSummary"));
        texts->addWidget(name_);
        texts->addWidget(summary_);
        row->addLayout(texts, 1);
        auto* edit = new QPushButton(QStringLiteral("Edit"), filled_);
        edit->setObjectName(QStringLiteral("profileEdit"));
        QObject::connect(edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
        row->addWidget(edit, 0, Qt::AlignVCenter);
        fl->addLayout(row);
        fl->addWidget(helpText(QStringLiteral("Name, height, date of birth, sex, activity level, the equations you "
                                              "prefer, and your medical notes."),
                               filled_));
        l->addWidget(filled_);
        display(std::nullopt, 0);
    }

    void display(const std::optional<UserProfile>& profile, int activeEntries) {
        empty_->setVisible(!profile);
        filled_->setVisible(profile.has_value());
        if (!profile) return;
        name_->setText(profile->displayName);
        summary_->setText(profileSummary(*profile, activeEntries, QDate::currentDate()));
    }

private:
    TvlCard* card_;
    StyledLabel* empty_;
    QWidget* filled_;
    StyledLabel* name_;
    StyledLabel* summary_;
};

class UnitsCard final : public TvlCard {
public:
    UnitsCard(QWidget* parent, std::function<void(UnitSystemValue)> onPick) : TvlCard(parent) {
        setObjectName(QStringLiteral("unitsCard"));
        setPadding(12);
        contentLayout()->setSpacing(8);
        units_ = new SegmentedButton(this);
        units_->setObjectName(QStringLiteral("unitSystem"));
        units_->setAccessibleName(QStringLiteral("Units"));
        units_->addSegment(QStringLiteral("Metric"));
        units_->addSegment(QStringLiteral("US customary"));
        QObject::connect(units_, &SegmentedButton::changed, this, [this, onPick] {
            const int i = units_->selectedIndex();
            if (i >= 0) onPick(i == 0 ? UnitSystemValue::metric : UnitSystemValue::usCustomary);
        });
        contentLayout()->addWidget(units_, 0, Qt::AlignLeft);
        contentLayout()->addWidget(helpText(QStringLiteral("Everything is stored in one canonical unit and converted "
                                                           "only for display, so switching back and forth never "
                                                           "alters a recorded value."),
                                            this));
    }
    void display(const std::optional<UserProfile>& profile) {
        const QSignalBlocker block(units_);
        const bool us = profile && profile->unitSystem == UnitSystemValue::usCustomary;
        units_->setSelected(us ? 1 : 0);
        units_->setEnabled(profile.has_value());
        units_->update();
    }

private:
    SegmentedButton* units_;
};

class AppearanceCard final : public TvlCard {
public:
    AppearanceCard(QWidget* parent, SettingsRepository& repo) : TvlCard(parent), repo_(repo) {
        setObjectName(QStringLiteral("appearanceCard"));
        setPadding(12);
        QVBoxLayout* l = contentLayout();
        l->setSpacing(0);
        mode_ = new SegmentedButton(this);
        mode_->setObjectName(QStringLiteral("themeMode"));
        mode_->setAccessibleName(QStringLiteral("Theme mode"));
        mode_->addSegment(QStringLiteral("Light"));
        mode_->addSegment(QStringLiteral("Dark"));
        mode_->addSegment(QStringLiteral("System"));
        QObject::connect(mode_, &SegmentedButton::changed, this, [this] {
            static const QString keys[] = {QStringLiteral("light"), QStringLiteral("dark"), QStringLiteral("system")};
            const int i = mode_->selectedIndex();
            if (i >= 0) fireAndForget(repo_.setThemeMode(keys[i]), this);
        });
        l->addWidget(mode_, 0, Qt::AlignLeft);
        l->addSpacing(16);
        l->addWidget(heading(QStringLiteral("COLOUR SCHEME"), this));
        l->addSpacing(8);

        auto* swatches = new QWidget(this);
        swatches->setObjectName(QStringLiteral("swatches"));
        auto* flow = new FlowLayout(swatches, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const TvlThemeSpec& spec : TvlThemes::all()) {
            auto* swatch = new ThemeSwatch(spec, swatches);
            QObject::connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
                // The swatch shows the stored choice only; the stream sets it once the write lands.
                swatch->setChecked(swatch->spec().id() == shownName_);
                fireAndForget(repo_.setThemeName(swatch->spec().id()), this);
            });
            swatches_.push_back(swatch);
            flow->addWidget(swatch);
        }
        l->addWidget(swatches);
        l->addSpacing(8);
        description_ = helpText({}, this, &TvlPalette::textMuted);
        description_->setObjectName(QStringLiteral("themeDescription"));
        l->addWidget(description_);
        l->addSpacing(4);
        l->addWidget(helpText(QStringLiteral("Success, warning and danger colours stay the same in every scheme, so a "
                                             "red figure always means the same thing."),
                              this));
    }

    void display(const AppSetting& row) {
        const QSignalBlocker block(mode_);
        const QString& m = row.themeMode;
        mode_->setSelected(m == QStringLiteral("light")    ? 0
                           : m == QStringLiteral("dark")   ? 1
                           : m == QStringLiteral("system") ? 2
                                                           : -1);
        mode_->update();
        shownName_ = row.themeName;
        for (ThemeSwatch* swatch : swatches_) swatch->setChecked(swatch->spec().id() == row.themeName);
        description_->setText(TvlThemes::byId(row.themeName).description());
    }

private:
    SettingsRepository& repo_;
    SegmentedButton* mode_;
    QList<ThemeSwatch*> swatches_;
    StyledLabel* description_;
    QString shownName_;
};

class ModeCard final : public TvlCard {
public:
    ModeCard(QWidget* parent, SettingsRepository& repo) : TvlCard(parent), repo_(repo) {
        setObjectName(QStringLiteral("modeCard"));
        setPadding(12);
        QVBoxLayout* l = contentLayout();
        l->setSpacing(2);
        group_ = new QButtonGroup(this);
        const QList<ExperienceMode>& modes = allExperienceModes();
        for (int i = 0; i < modes.size(); ++i)
            addRadioEntry(l, group_, i, QStringLiteral("mode_") + experienceModeKey(modes[i]),
                          experienceModeLabel(modes[i]), experienceModeDescription(modes[i]));
        QObject::connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
            checkOnly(group_, shown_);
            fireAndForget(repo_.setExperienceMode(experienceModeKey(allExperienceModes().at(id))), this);
        });
        l->addWidget(helpText(QStringLiteral("This only changes what is on screen. Nothing you have recorded is "
                                             "hidden, altered or removed, and switching back brings every section "
                                             "straight back."),
                              this));
    }
    void display(const AppSetting& row) {
        shown_ = static_cast<int>(allExperienceModes().indexOf(experienceModeFromKey(row.experienceMode)));
        checkOnly(group_, shown_);
    }

private:
    SettingsRepository& repo_;
    QButtonGroup* group_;
    int shown_ = -1;
};

class CoachCard final : public TvlCard {
public:
    CoachCard(QWidget* parent, SettingsRepository& repo) : TvlCard(parent), repo_(repo) {
        setObjectName(QStringLiteral("coachCard"));
        setPadding(12);
        coach_ = new SwitchRow(QStringLiteral("I coach other people"),
                               QStringLiteral("Adds a second workspace for clients, sessions and notes. Your own "
                                              "training stays exactly where it is, and the two never mix."),
                               this);
        coach_->setObjectName(QStringLiteral("coachSwitch"));
        QObject::connect(coach_, &SwitchRow::toggled, this, [this](bool on) {
            fireAndForget(repo_.setWorkspaceMode(on ? WorkspaceMode::both : WorkspaceMode::individual), this);
        });
        contentLayout()->addWidget(coach_);
        more_ = helpText(QStringLiteral("The coach workspace covers clients, the schedule, programmes and diet plans, "
                                        "check-ins and intake forms, invoicing and payments, documents, enquiries "
                                        "and inventory. Switch between it and your own training with the button in "
                                        "the navigation bar."),
                         this);
        more_->setObjectName(QStringLiteral("coachDetails"));
        contentLayout()->addWidget(more_);
    }
    void display(const AppSetting& row) {
        const bool on = row.workspaceMode != WorkspaceMode::individual;
        const QSignalBlocker block(coach_);
        coach_->setChecked(on);
        more_->setVisible(on);
    }

private:
    SettingsRepository& repo_;
    SwitchRow* coach_;
    StyledLabel* more_;
};

class AccessibilityCard final : public TvlCard {
public:
    AccessibilityCard(QWidget* parent, SettingsRepository& repo) : TvlCard(parent), repo_(repo) {
        setObjectName(QStringLiteral("accessibilityCard"));
        setPadding(12);
        QVBoxLayout* l = contentLayout();
        l->setSpacing(0);
        motion_ = addSwitch("reduceMotion", QStringLiteral("Reduce motion"),
                            QStringLiteral("Stops exercise animations from looping and shortens transitions."),
                            [this](bool on) { return repo_.setReduceMotion(on); });
        contrast_ = addSwitch("highContrast", QStringLiteral("Higher contrast"),
                              QStringLiteral("Pushes text and borders further from their backgrounds."),
                              [this](bool on) { return repo_.setHighContrast(on); });
        focus_ = addSwitch("alwaysShowFocus", QStringLiteral("Always show the focus outline"),
                           QStringLiteral("Keeps a ring around whatever the keyboard is pointing at. Normally it "
                                          "appears only while you navigate by keyboard and disappears the moment you "
                                          "touch anything."),
                           [this](bool on) { return repo_.setAlwaysShowFocus(on); });

        l->addSpacing(12);
        l->addWidget(heading(QStringLiteral("CHART COLOURS"), this));
        l->addSpacing(8);
        charts_ = new QButtonGroup(this);
        const QList<ChartPalette>& palettes = allChartPalettes();
        for (int i = 0; i < palettes.size(); ++i)
            addRadioEntry(l, charts_, i, QStringLiteral("chart_") + chartPaletteName(palettes[i]),
                          chartPaletteLabel(palettes[i]), chartPaletteDescription(palettes[i]));
        QObject::connect(charts_, &QButtonGroup::idClicked, this, [this](int id) {
            checkOnly(charts_, shownChart_);
            fireAndForget(repo_.setChartPalette(chartPaletteKey(allChartPalettes().at(id))), this);
        });
        l->addWidget(new PalettePreview(this));

        l->addSpacing(12);
        l->addWidget(heading(QStringLiteral("TEXT SIZE"), this));
        l->addSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        slider_ = new QSlider(Qt::Horizontal, this);
        slider_->setObjectName(QStringLiteral("textScale"));
        slider_->setAccessibleName(QStringLiteral("Text size"));
        slider_->setRange(8, 20);  // tenths: 0.8 to 2.0
        slider_->setSingleStep(1);
        slider_->setPageStep(1);
        slider_->setMinimumWidth(160);
        QObject::connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
            const double scale = tenths / 10.0;
            value_->setText(percent(scale));
            fireAndForget(repo_.setTextScaleOverride(scale), this);
        });
        value_ = new StyledLabel({}, &TvlTextTheme::labelMedium, &TvlPalette::text, this);
        value_->setObjectName(QStringLiteral("textScaleValue"));
        value_->setWordWrap(false);
        value_->setMinimumWidth(QFontMetrics(value_->font()).horizontalAdvance(QStringLiteral("200%")) + 4);
        auto* system = new QPushButton(QStringLiteral("Use system"), this);
        system->setObjectName(QStringLiteral("useSystemTextScale"));
        system->setProperty("tvlVariant", QStringLiteral("text"));
        QObject::connect(system, &QPushButton::clicked, this,
                         [this] { fireAndForget(repo_.setTextScaleOverride(std::nullopt), this); });
        row->addWidget(slider_, 1);
        row->addWidget(value_);
        row->addWidget(system);
        l->addLayout(row);
        scaleNote_ = helpText({}, this);
        scaleNote_->setObjectName(QStringLiteral("textScaleNote"));
        l->addWidget(scaleNote_);
    }

    void display(const AppSetting& row) {
        for (auto [control, on] : {std::pair{motion_, row.reduceMotion}, std::pair{contrast_, row.highContrast},
                                   std::pair{focus_, row.alwaysShowFocus}}) {
            const QSignalBlocker block(control);
            control->setChecked(on);
        }
        shownChart_ = static_cast<int>(allChartPalettes().indexOf(chartPaletteByKey(row.chartPalette)));
        checkOnly(charts_, shownChart_);

        const double scale = row.textScaleOverride.value_or(1.0);
        // While the user drags, the slider leads and the stored values trail behind it.
        if (!slider_->isSliderDown()) {
            const QSignalBlocker block(slider_);
            slider_->setValue(static_cast<int>(std::lround(scale * 10)));
            value_->setText(percent(scale));
        }
        scaleNote_->setText(row.textScaleOverride
                                ? QStringLiteral("Fixed at ") + percent(*row.textScaleOverride) +
                                      QStringLiteral(" regardless of the device setting.")
                                : QStringLiteral("Following the size set on this device."));
    }

private:
    SwitchRow* addSwitch(const char* name, const QString& title, const QString& subtitle,
                         std::function<QFuture<void>(bool)> write) {
        auto* row = new SwitchRow(title, subtitle, this);
        row->setObjectName(QString::fromLatin1(name));
        QObject::connect(row, &SwitchRow::toggled, this,
                         [this, write = std::move(write)](bool on) { fireAndForget(write(on), this); });
        contentLayout()->addWidget(row);
        return row;
    }

    SettingsRepository& repo_;
    SwitchRow* motion_;
    SwitchRow* contrast_;
    SwitchRow* focus_;
    QButtonGroup* charts_;
    int shownChart_ = -1;
    QSlider* slider_;
    StyledLabel* value_;
    StyledLabel* scaleNote_;
};

class StorageCard final : public TvlCard {
public:
    StorageCard(QWidget* parent, std::shared_ptr<AttachmentStore> store) : TvlCard(parent), store_(std::move(store)) {
        setObjectName(QStringLiteral("storageCard"));
        setPadding(12);
        QVBoxLayout* l = contentLayout();
        l->setSpacing(0);
        auto* top = new QHBoxLayout;
        auto* title = new StyledLabel(QStringLiteral("Photos and attachments"), &TvlTextTheme::bodyMedium,
                                      &TvlPalette::text, this);
        size_ = new StyledLabel(QStringLiteral("\u2014"), &TvlTextTheme::bodyMedium, &TvlPalette::text, this);
        size_->setObjectName(QStringLiteral("mediaSize"));
        size_->setWordWrap(false);
        top->addWidget(title, 1);
        top->addWidget(size_);
        l->addLayout(top);
        if (store_) {
            l->addSpacing(4);
            auto* path = helpText(QDir::toNativeSeparators(store_->mediaDirectory()), this);
            path->setObjectName(QStringLiteral("mediaFolder"));
            path->setTextInteractionFlags(Qt::TextSelectableByMouse);
            l->addWidget(path);
        }
        l->addSpacing(8);
        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        clear_ = outlinedButton(QStringLiteral("Clear unused media"), u"cleaning_services", this);
        clear_->setObjectName(QStringLiteral("clearUnusedMedia"));
        clear_->setEnabled(store_ != nullptr);
        QObject::connect(clear_, &QPushButton::clicked, this, [this] { sweep(); });
        status_ = helpText({}, this, &TvlPalette::textMuted);
        status_->setObjectName(QStringLiteral("sweepResult"));
        status_->hide();
        actions->addWidget(clear_);
        actions->addWidget(status_);
        actions->addStretch(1);
        l->addLayout(actions);
        l->addSpacing(4);
        l->addWidget(helpText(QStringLiteral("This deletes only files that no record points at any more. Photos "
                                             "still on your timeline are never touched."),
                              this));
        if (store_) QTimer::singleShot(0, this, [this] { measure(); });
    }

private:
    void measure() {
        whenDone(
            store_->bytesOnDisk(), this,
            [this](qint64 bytes) { size_->setText(formatByteSize(bytes)); },
            [this](std::exception_ptr e) {
                size_->setText(QStringLiteral("\u2014"));
                showStatus(QStringLiteral("Could not measure the folder: ") + describe(e));
            });
    }
    void sweep() {
        if (!store_ || busy_) return;
        busy_ = true;
        clear_->setEnabled(false);
        whenDone(
            store_->sweep(), this,
            [this](AttachmentSweep result) {
                busy_ = false;
                clear_->setEnabled(true);
                const int removed = result.removed;
                QString status = removed == 0 ? QStringLiteral("Nothing to remove")
                                              : QString::number(removed) +
                                                    (removed == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                                                    QStringLiteral(" removed");
                if (result.skipped > 0) status += QStringLiteral(", ") + QString::number(result.skipped) +
                                                  QStringLiteral(" skipped");
                showStatus(status);
                measure();
            },
            [this](std::exception_ptr e) {
                busy_ = false;
                clear_->setEnabled(true);
                showStatus(QStringLiteral("The clean-up stopped: ") + describe(e));
                measure();
            });
    }
    void showStatus(const QString& text) {
        status_->setText(text);
        status_->show();
    }

    std::shared_ptr<AttachmentStore> store_;
    StyledLabel* size_;
    QPushButton* clear_;
    StyledLabel* status_;
    bool busy_ = false;
};

class AboutCard final : public TvlCard {
public:
    explicit AboutCard(QWidget* parent) : TvlCard(parent) {
        setObjectName(QStringLiteral("aboutCard"));
        setPadding(12);
        QVBoxLayout* l = contentLayout();
        l->setSpacing(0);
        l->addWidget(new StyledLabel(QStringLiteral("Tarvolin"), &TvlTextTheme::titleSmall, &TvlPalette::text, this));
        l->addSpacing(2);
        l->addWidget(helpText(QStringLiteral("Free, local-first, and funded by nobody. Written and looked after by "
                                             "the Tarvolin developers."),
                              this));
        l->addSpacing(12);
        auto* buttons = new QWidget(this);
        auto* flow = new FlowLayout(buttons, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        auto* website = outlinedButton(QStringLiteral("Website"), u"public", buttons);
        website->setObjectName(QStringLiteral("website"));
        auto* donate = outlinedButton(QStringLiteral("Donate"), u"favorite_border", buttons);
        donate->setObjectName(QStringLiteral("donate"));
        QObject::connect(website, &QPushButton::clicked, this, [this] { open(kWebsite); });
        QObject::connect(donate, &QPushButton::clicked, this, [this] { open(kDonate); });
        flow->addWidget(website);
        flow->addWidget(donate);
        l->addWidget(buttons);
        l->addSpacing(4);
        l->addWidget(helpText(QStringLiteral("Both open in your browser. Nothing about you is sent."), this));
    }

private:
    void open(const QString& address) {
        QString failure;
        try {
            if (!urlOpener()(QUrl(address))) failure = QStringLiteral("Could not open ") + address;
        } catch (const std::exception& e) {
            failure = QStringLiteral("Could not open ") + address + QStringLiteral(": ") + QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) OverlayHost::of(this).showSnackBar(failure);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

QString formatByteSize(qint64 bytes) {
    constexpr qint64 kb = 1024;
    constexpr qint64 mb = kb * 1024;
    constexpr qint64 gb = mb * 1024;
    const double n = static_cast<double>(bytes);
    if (bytes < kb) return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < mb) return fixed(n / kb, 0) + QStringLiteral(" KB");
    if (bytes >= gb) return fixed(n / gb, 2) + QStringLiteral(" GB");
    return fixed(n / mb, 1) + QStringLiteral(" MB");
}

int ageInYears(const QDate& birth, const QDate& today) {
    const bool hadBirthday =
        birth.month() < today.month() || (birth.month() == today.month() && today.day() >= birth.day());
    return today.year() - birth.year() - (hadBirthday ? 0 : 1);
}

QString profileSummary(const UserProfile& profile, int activeHealthEntries, const QDate& today) {
    QStringList parts;
    if (profile.heightCm) {
        if (profile.unitSystem == UnitSystemValue::usCustomary) {
            const FeetInches fi = Length(*profile.heightCm).roundedFeetInches();
            parts << QString::number(fi.feet) + QStringLiteral("' ") + QString::number(fi.inches, 'f', 1) +
                         QLatin1Char('"');
        } else {
            parts << QString::number(UnitRounding::toPlaces(*profile.heightCm), 'f', 1) + QStringLiteral(" cm");
        }
    }
    if (profile.birthDate) {
        const QDate birth = QDateTime::fromMSecsSinceEpoch(*profile.birthDate).date();
        parts << QString::number(ageInYears(birth, today)) + QStringLiteral(" years");
    }
    switch (profile.sex) {
        case SexValue::male: parts << QStringLiteral("Male"); break;
        case SexValue::female: parts << QStringLiteral("Female"); break;
        case SexValue::unspecified: parts << QStringLiteral("Sex not stated"); break;
    }
    if (activeHealthEntries > 0)
        parts << QString::number(activeHealthEntries) + QStringLiteral(" medical ") +
                     (activeHealthEntries == 1 ? QStringLiteral("entry") : QStringLiteral("entries"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

// ---------------------------------------------------------------------------------------------------------------

struct SettingsScreen::Cards {
    ProfileCard* profile = nullptr;
    UnitsCard* units = nullptr;
    AppearanceCard* appearance = nullptr;
    ModeCard* mode = nullptr;
    CoachCard* coach = nullptr;
    AccessibilityCard* accessibility = nullptr;
    std::optional<UserProfile> shownProfile;
};

SettingsScreen::SettingsScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    loading_ = new LinearProgress(this);
    loading_->setObjectName(QStringLiteral("settingsLoading"));
    loading_->setFixedWidth(160);
    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("settingsError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setAlignment(Qt::AlignCenter);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    error_->setContentsMargins(24, 24, 24, 24);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("settingsScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(loading_, 1, Qt::AlignCenter);
    layout->addWidget(error_, 1);
    layout->addWidget(scroll_, 1);
    error_->hide();
    scroll_->hide();

    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
        applyTextStyle(*error_, tvlText().bodyMedium, tvlPalette().text);
        update();
    });
    applyTextStyle(*error_, tvlText().bodyMedium, tvlPalette().text);
    rebuild();
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::setUrlOpener(UrlOpener opener) {
    urlOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void SettingsScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void SettingsScreen::buildList() {
    cards_ = std::make_unique<Cards>();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("settingsList"));
    page->setProperty("tvlRole", QStringLiteral("page"));
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 0, 16, 56);
    column->setSpacing(0);

    SettingsRepository& repo = *read(settingsRepositoryProvider);

    // A section: its label (20 above, 8 below) and its cards, 8 apart. Sections owned elsewhere come as hidden
    // slots that hold only their label until their card is added.
    auto section = [&](const QString& label, QWidget* holder = nullptr) {
        QWidget* box = holder ? holder : new QWidget(page);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(8);
        auto* title = new SectionLabel(label.toUpper(), box);
        title->setTone(SectionLabel::Tone::subtle);
        // The space above is a layout item, not the label's margin: a slot shown later gets its label polished
        // again by the style sheet, which drops margins set on the label.
        l->addSpacing(20);
        l->addWidget(title);
        column->addWidget(box);
        return l;
    };
    auto slot = [&](const QString& label, const char* name) {
        auto* box = new QWidget(page);
        box->setObjectName(QString::fromLatin1(name));
        section(label, box);
        box->hide();
    };

    cards_->profile = new ProfileCard(page, [this] { Q_EMIT editProfileRequested(); });
    section(QStringLiteral("Profile"))->addWidget(cards_->profile);

    cards_->units = new UnitsCard(page, [this](UnitSystemValue system) {
        const std::optional<UserProfile>& profile = cards_->shownProfile;
        if (!profile) return;
        UserProfilesCompanion change;
        change.unitSystem = system;
        cards_->units->display(profile);  // shows the stored value until the stream brings the new one
        fireAndForget(read(profileRepositoryProvider)->updateProfile(profile->uuid, change), this);
    });
    section(QStringLiteral("Units"))->addWidget(cards_->units);

    cards_->appearance = new AppearanceCard(page, repo);
    section(QStringLiteral("Appearance"))->addWidget(cards_->appearance);
    cards_->mode = new ModeCard(page, repo);
    section(QStringLiteral("How much to show"))->addWidget(cards_->mode);
    cards_->coach = new CoachCard(page, repo);
    section(QStringLiteral("Coaching"))->addWidget(cards_->coach);
    cards_->accessibility = new AccessibilityCard(page, repo);
    section(QStringLiteral("Accessibility"))->addWidget(cards_->accessibility);
    section(QStringLiteral("Reminders"))->addWidget(new RemindersCard(page));

    QVBoxLayout* privacy = section(QStringLiteral("Privacy"));
    auto* lockSlot = new QWidget(page);
    lockSlot->setObjectName(QStringLiteral("appLockCardSlot"));
    auto* lockLayout = new QVBoxLayout(lockSlot);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    lockLayout->setSpacing(0);
    lockLayout->addWidget(new AppLockCard(scope(), lockSlot));
    privacy->addWidget(lockSlot);
    TvlCard* privacyCard = makeCard("privacyCard", page);
    privacyCard->contentLayout()->addWidget(new StyledLabel(
        QStringLiteral("Tarvolin has no account, no analytics and no crash reporting, and it makes no network request "
                       "at all. There is no setting for that because there is nothing to turn off: on Android the app "
                       "does not even ask for permission to use the network."),
        &TvlTextTheme::bodySmall, &TvlPalette::text, privacyCard));
    privacy->addWidget(privacyCard);

    slot(QStringLiteral("Food libraries"), "foodPacksCardSlot");
    placeFoodPacksCard(*page, scope());
    slot(QStringLiteral("Backup"), "backupCardSlot");
    slot(QStringLiteral("Export your data"), "dataExportCardSlot");
    slot(QStringLiteral("Move to another device"), "profilePackageCardSlot");

    section(QStringLiteral("Storage"))->addWidget(new StorageCard(page, read(attachmentStoreProvider)));
    section(QStringLiteral("About"))->addWidget(new AboutCard(page));
    column->addStretch(1);

    scroll_->setWidget(page);
    scroll_->viewport()->setAutoFillBackground(false);
}

void SettingsScreen::rebuild() {
    const AsyncValue<AppSetting>& settings = watch(settingsProvider);
    const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
    const AsyncValue<QList<HealthEntry>>& entries = watch(profileHealthEntriesProvider);

    loading_->setVisible(settings.isLoading());
    error_->setVisible(settings.hasError());
    scroll_->setVisible(settings.hasData());
    if (settings.hasError())
        error_->setText(QStringLiteral("Settings could not be loaded: ") + settings.errorText());
    if (!settings.hasData()) return;

    if (!cards_) buildList();
    const AppSetting& row = settings.value();
    cards_->appearance->display(row);
    cards_->mode->display(row);
    cards_->coach->display(row);
    cards_->accessibility->display(row);

    cards_->shownProfile = profile.hasData() ? profile.value() : std::nullopt;
    int active = 0;
    if (entries.hasData())
        for (const HealthEntry& e : entries.value()) active += e.active ? 1 : 0;
    cards_->profile->display(cards_->shownProfile, active);
    cards_->units->display(cards_->shownProfile);
}

}  // namespace tvl
