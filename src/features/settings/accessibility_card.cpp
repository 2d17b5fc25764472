/*
 * Shows the stored accessibility settings and writes each change back through the settings
 * repository. Data goes round in a loop: a control's signal starts a write, and display later
 * brings the stored row back to the controls. The switches and the palette choice return to their
 * stored state as soon as they are clicked, while the slider runs ahead of storage. display sets
 * the switches and the slider with their signals blocked, so showing a value does not write it
 * again.
 */
#include "features/settings/accessibility_card.h"

#include "core/theme/tvl_theme.h"
#include "features/settings/settings_widgets.h"
#include "platform/ui/button.h"
#include "platform/ui/section_label.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/theme_host.h"
#include "system_tables.g.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tvl {

namespace {

// Rounds instead of truncating: 0.57 * 100 falls just under 57 in floating point, yet reads as
// 57%.
QString percent(double scale) { return QString::number(std::llround(scale * 100)) + QLatin1Char('%'); }

// The series colours of the applied chart palette, one rounded box each.
class PalettePreview final : public QWidget {
public:
    explicit PalettePreview(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("palettePreview"));
        setFixedHeight(18);
        // The preview keeps no colours of its own. It reads the palette while painting, so a
        // repaint is all a theme change needs.
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        const int n = static_cast<int>(palette.series.size());
        // An empty series would otherwise lead to a division by zero in the box width.
        if (n == 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Each box is followed by a 2 pixel gap. With a width of 200 and 8 colours a box is (200 -
        // 16) / 8 = 23 wide, and the boxes start at 0, 25, 50 and so on. The half-pixel offset and
        // the size less 1 keep the 1 pixel outline, which is centred on the rectangle's edge,
        // inside the box.
        const double box = (width() - 2.0 * n) / n;
        for (int i = 0; i < n; ++i) {
            p.setPen(QPen(palette.border, 1.0));
            p.setBrush(palette.series[i]);
            p.drawRoundedRect(QRectF(i * (box + 2) + 0.5, 0.5, box - 1, height() - 1), 3, 3);
        }
    }
};

}  // namespace

AccessibilityCard::AccessibilityCard(QWidget* parent, std::shared_ptr<SettingsRepository> repo)
    : TvlCard(parent), repo_(std::move(repo)) {
    setObjectName(QStringLiteral("accessibilityCard"));
    QVBoxLayout* l = contentLayout();
    l->setSpacing(0);
    // The parameter repo has been moved from by now, so the closures copy repo_. Each copy shares
    // ownership of the repository.
    motion_ = addSwitch("reduceMotion", QStringLiteral("Reduce motion"),
                        QStringLiteral("Stops exercise animations from looping and shortens transitions."),
                        [repo = repo_](bool on) { return repo->setReduceMotion(on); });
    contrast_ = addSwitch("highContrast", QStringLiteral("Higher contrast"),
                          QStringLiteral("Pushes text and borders further from their backgrounds."),
                          [repo = repo_](bool on) { return repo->setHighContrast(on); });
    focus_ = addSwitch("alwaysShowFocus", QStringLiteral("Always show the focus outline"),
                       QStringLiteral("Keeps a ring around whatever the keyboard is pointing at. Normally it "
                                      "appears only while you navigate by keyboard and disappears the moment you "
                                      "touch anything."),
                       [repo = repo_](bool on) { return repo->setAlwaysShowFocus(on); });

    l->addSpacing(12);
    l->addWidget(heading(QStringLiteral("CHART COLOURS"), this));
    l->addSpacing(8);
    charts_ = new QButtonGroup(this);
    const QList<ChartPalette>& palettes = allChartPalettes();
    // A button's id is its index in allChartPalettes(). The click handler and display both rely on
    // that, so the list must keep one order while the program runs.
    for (int i = 0; i < palettes.size(); ++i)
        addRadioEntry(l, charts_, i, QStringLiteral("chart_") + chartPaletteName(palettes[i]),
                      chartPaletteLabel(palettes[i]), chartPaletteDescription(palettes[i]));
    QObject::connect(charts_, &QButtonGroup::idClicked, this, [this](int id) {
        // The click has already moved the mark, so it is put back to the stored choice until
        // display reports a new one. idClicked comes from user clicks only, so changing the
        // checked button in code does not start a write.
        checkOnly(charts_, shownChart_);
        writeFromCard(this, [repo = repo_, key = chartPaletteKey(allChartPalettes().at(id))] {
            return repo->setChartPalette(key);
        });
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
    // Connected after setRange on purpose: raising the minimum to 8 moves the slider off its
    // initial 0 and emits valueChanged. At that point value_ is not yet assigned, and the handler
    // would also store a scale of 0.8 nobody chose.
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int tenths) {
        const double scale = tenths / 10.0;
        value_->setText(percent(scale));
        // Every step writes while the slider stays live, so a drag or held arrow key is never cut short.
        writeFromCard(this, ActionControls(), [repo = repo_, scale] { return repo->setTextScaleOverride(scale); });
    });
    value_ = new StyledLabel({}, &TvlTextTheme::labelMedium, &TvlPalette::text, this);
    value_->setObjectName(QStringLiteral("textScaleValue"));
    value_->setWordWrap(false);
    // Reserves room for the widest value the slider can give, so the slider does not change length
    // as the text goes from 90% to 100%.
    value_->setMinimumWidth(QFontMetrics(value_->font()).horizontalAdvance(QStringLiteral("200%")) + 4);
    auto* system = new TvlButton(QStringLiteral("Use system"), TvlButton::Variant::text, this);
    system->setObjectName(QStringLiteral("useSystemTextScale"));
    QObject::connect(system, &QPushButton::clicked, this,
                     [this] {
                         // An empty optional removes the fixed scale, which is different from
                         // storing 1.0: display then shows 100% in both cases, but the note says
                         // that the device's size is followed.
                         writeFromCard(this, [repo = repo_] { return repo->setTextScaleOverride(std::nullopt); });
                     });
    row->addWidget(slider_, 1);
    row->addWidget(value_);
    row->addWidget(system);
    l->addLayout(row);
    scaleNote_ = helpText({}, this);
    scaleNote_->setObjectName(QStringLiteral("textScaleNote"));
    l->addWidget(scaleNote_);
}

// Brings the controls in line with a stored row and may be called any number of times.
void AccessibilityCard::display(const AppSetting& row) {
    for (auto [control, on] : {std::pair{motion_, row.reduceMotion}, std::pair{contrast_, row.highContrast},
                               std::pair{focus_, row.alwaysShowFocus}}) {
        // Without the block, setChecked would emit toggled, and the handler in addSwitch would put
        // the switch back and write the value again.
        const QSignalBlocker block(control);
        control->setChecked(on);
    }
    // Remembered because the click handler needs the stored choice to return to.
    shownChart_ = static_cast<int>(allChartPalettes().indexOf(chartPaletteByKey(row.chartPalette)));
    checkOnly(charts_, shownChart_);

    const double scale = row.textScaleOverride.value_or(1.0);
    // While the user drags, the slider leads and the stored values trail behind it.
    if (!slider_->isSliderDown()) {
        const QSignalBlocker block(slider_);
        // The slider only holds whole tenths from 8 to 20, while the label shows the stored scale
        // itself. A stored 1.25 puts the slider at 13 (12.5 rounded away from zero) and the label
        // at 125%.
        slider_->setValue(static_cast<int>(std::lround(scale * 10)));
        value_->setText(percent(scale));
    }
    // Updated even during a drag, so the note tells what is stored while the label beside the
    // slider tells where the handle is.
    scaleNote_->setText(row.textScaleOverride
                            ? QStringLiteral("Fixed at ") + percent(*row.textScaleOverride) +
                                  QStringLiteral(" regardless of the device setting.")
                            : QStringLiteral("Following the size set on this device."));
}

// Adds the row at the end of the card, so the order of the calls is the order on screen.
SwitchRow* AccessibilityCard::addSwitch(const char* name, const QString& title, const QString& subtitle,
                                        std::function<QFuture<void>(bool)> write) {
    auto* row = new SwitchRow(title, subtitle, this);
    row->setObjectName(QString::fromLatin1(name));
    QObject::connect(row, &SwitchRow::toggled, this, [this, row, write = std::move(write)](bool on) {
        // The switch shows the stored value only; the stream moves it once the write lands.
        {
            const QSignalBlocker block(row);
            // With false stored, a click emits toggled(true), the row goes back to false and true
            // is written. A write that fails thus needs no undoing. The block keeps this
            // setChecked from calling the handler again.
            row->setChecked(!on);
        }
        // write is copied, not moved, because the handler has to serve each later toggle too.
        writeFromCard(this, [write, on] { return write(on); });
    });
    contentLayout()->addWidget(row);
    return row;
}

}  // namespace tvl
