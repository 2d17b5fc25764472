/*
 * Builds the page for one library exercise and keeps it in step with its provider. rebuild()
 * watches exerciseDetailProvider and switches a stacked body between a spinner, a message and the
 * detail. showDetail() keeps the detail in shown_, refreshes the title and the app bar buttons,
 * and calls layOut() when there is no content yet or more than the favourite flag changed.
 * layOut() builds the artwork and a WrittenParts column from shown_, side by side or stacked by
 * the window's width; resize and show events call it again when that choice flips. Choosing a
 * substitute replaces the page on its PageStack.
 */
#include "features/training/detail/exercise_detail_screen.h"

#include "features/common/evidence_badge.h"
#include "features/common/write_action.h"
#include "features/training/detail/exercise_artwork.h"
#include "features/training/plans/add_to_plan_sheet.h"
#include "platform/text/number_format.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/centred_column.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/click_tracker.h"
#include "platform/ui/focus_visibility.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/training/exercise_detail_providers.h"
#include "state/training/exercise_library.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The widest the written parts may get, without margins. layOut() adds the side margins of each
// arrangement on top, so both end at the same 720 for the text.
constexpr int kColumnMax = 720;
constexpr int kCardGap = 12;

// The enum's `other` leaves the switch and shares the final return, so a force without a direction
// of its own reads "Mixed". Leaving out a default case lets a compiler warn when a new enumerator
// has no label.
QString forceLabel(ForceVector force) {
    switch (force) {
        case ForceVector::push:
            return QStringLiteral("Push");
        case ForceVector::pull:
            return QStringLiteral("Pull");
        case ForceVector::staticHold:
            return QStringLiteral("Static hold");
        case ForceVector::other:
            break;
    }
    return QStringLiteral("Mixed");
}

// Looks the label up in the options of kindFilters(), so a chip here and the filter for the same
// kind carry the same words. A kind without an option there reads "Other".
QString kindLabel(ExerciseKind kind) {
    for (const auto& option : kindFilters())
        if (option.value == kind) return option.label;
    return QStringLiteral("Other");
}

// True for text with at least one character that is not white space; the optional is tested before
// it is read. The trimming serves the test alone, so callers show the text as stored.
bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

// A compact chip that only shows a value: an outlined pill on the sunken tone.
class AttributeChip final : public QWidget {
    Q_OBJECT
public:
    // The fixed size policy makes sizeHint() the chip's real size, which the flow layout relies on
    // to place chips in lines. A theme change can alter the font, hence updateGeometry() to have
    // the size asked for again as well as update() for the colours.
    AttributeChip(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        setObjectName(QStringLiteral("exerciseAttribute"));
        setAccessibleName(text);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] {
            updateGeometry();
            update();
        });
    }
    const QString& text() const { return text_; }
    QSize sizeHint() const override {
        const TvlTextStyle& style = tvlText().labelMedium;
        // Leaves 10 pixels left and right of the text and 5 above and below: text 40 wide with a
        // line height of 16 gives a chip of 60 by 26. paintEvent() centres the text, so it needs
        // no padding of its own but must use the same labelMedium style that is measured here.
        return {textWidth(ThemeHost::instance().font(style), text_) + 20,
                ThemeHost::instance().lineHeight(style) + 10};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TvlPalette& palette = tvlPalette();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side puts the one-pixel outline on pixel centres; drawn on the
        // bare rect, half of the line would fall outside the widget and be cut off.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(palette.border, 1));
        p.setBrush(palette.surfaceSunken);
        p.drawRoundedRect(box, 8, 8);
        p.setPen(palette.text);
        p.setFont(ThemeHost::instance().font(tvlText().labelMedium));
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// A titled panel: an icon and the title in a heading row, the content 12 below it.
class DetailCard final : public TvlCard {
    Q_OBJECT
public:
    // `name` becomes the card's object name, and the title label gets it with "Title" appended, so
    // "cardSetup" also yields "cardSetupTitle".
    DetailCard(const QString& title, const QString& glyph, const QString& name, QWidget* parent) : TvlCard(parent) {
        setObjectName(name);
        setPadding(16);
        contentLayout()->setSpacing(12);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        heading->addWidget(glyphLabel(glyph, &TvlPalette::textMuted, 18, this));
        // The title takes all spare width through its stretch of 1, which keeps the icon at its
        // own size on the left.
        title_ = new StyledLabel(title, &TvlTextTheme::titleSmall, &TvlPalette::text, this, name + QStringLiteral("Title"));
        heading->addWidget(title_, 1);
        contentLayout()->addLayout(heading);
    }
    QString title() const { return title_->text(); }
    void add(QWidget* content) { contentLayout()->addWidget(content); }
    void add(QLayout* content) { contentLayout()->addLayout(content); }

private:
    QLabel* title_;
};

// The clickable head of a research note: tinted while hovered or under the keyboard.
class NoteHeader final : public QWidget {
public:
    explicit NoteHeader(QWidget* parent) : QWidget(parent) {}
    // Set after construction because the tracker itself is built on this header; until then
    // tracker_ is null, which paintEvent() allows for.
    void setTracker(ClickTracker* tracker) { tracker_ = tracker; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!showsFocus(*this) && !(tracker_ && tracker_->isHovered())) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint is the text colour at 6 percent opacity, so it darkens a light theme and
        // lightens a dark one without a palette entry of its own.
        QColor tint = tvlPalette().text;
        tint.setAlphaF(0.06f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    ClickTracker* tracker_ = nullptr;
};

// One research note: the headline and its grade; a click (or Enter) shows the body, the practical advice and the
// citations under it.
class NoteTile final : public QWidget {
    Q_OBJECT
public:
    // `index` has to be unique among the notes of a card: the object names of the header,
    // headline, body and citations are all built from it, such as "researchNote_0Citation_1".
    NoteTile(const ResearchNoteView& note, int index, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("researchNote_%1").arg(index));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        header_ = new NoteHeader(this);
        header_->setObjectName(objectName() + QStringLiteral("Header"));
        // Strong focus lets the header be reached with Tab as well as by a click, which the
        // keyboard way of opening a note depends on.
        header_->setFocusPolicy(Qt::StrongFocus);
        header_->setCursor(Qt::PointingHandCursor);
        header_->setAccessibleName(note.headline);
        auto* headerRow = new QHBoxLayout(header_);
        headerRow->setContentsMargins(4, 6, 4, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(new StyledLabel(note.headline, &TvlTextTheme::bodyMedium, &TvlPalette::text, header_, objectName() + QStringLiteral("Headline")));
        auto* badgeRow = new QHBoxLayout;
        badgeRow->addWidget(new EvidenceStrengthBadge(note.strength, header_));
        badgeRow->addStretch(1);
        texts->addLayout(badgeRow);
        headerRow->addLayout(texts, 1);
        chevron_ = glyphLabel(QStringLiteral("expand_more"), &TvlPalette::textMuted, 20, header_);
        headerRow->addWidget(chevron_, 0, Qt::AlignTop);
        column->addWidget(header_);
        // The tracker is handed to the header as well, because the header's paintEvent() asks it
        // for the hover state. The callback flips whatever expanded() reports at the moment of the
        // click.
        header_->setTracker(new ClickTracker(header_, [this] { setExpanded(!expanded()); }));

        body_ = new QWidget(this);
        body_->setObjectName(objectName() + QStringLiteral("Body"));
        auto* inner = new QVBoxLayout(body_);
        inner->setContentsMargins(0, 4, 0, 12);
        inner->setSpacing(12);
        inner->addWidget(new StyledLabel(note.body, &TvlTextTheme::bodyMedium, &TvlPalette::text, body_));
        // Advice of nothing but white space gets no box, which would otherwise show as an empty
        // tinted strip with a light bulb.
        if (!note.practical.trimmed().isEmpty()) inner->addWidget(new AdviceBox(note.practical, body_));
        auto* citations = new QVBoxLayout;
        citations->setSpacing(4);
        for (int i = 0; i < note.sources.size(); ++i) {
            QLabel* line = new StyledLabel(researchCitation(note.sources[i]), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, body_, objectName() + QStringLiteral("Citation_%1").arg(i));
            // Makes the citation selectable, so that a reader can copy an identifier out of it;
            // the line is plain text, not a link.
            line->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            citations->addWidget(line);
        }
        inner->addLayout(citations);
        column->addWidget(body_);
        // Hidden explicitly, so a note starts closed and stays closed when the page around it is
        // shown. This matches the "expand_more" chevron chosen above.
        body_->hide();
    }

    // Reads the body's own hidden flag and not isVisible(), which would be false for an open note
    // whenever the page itself is off screen.
    bool expanded() const { return !body_->isHidden(); }
    // Keeps the body and the chevron in agreement; the open state is not stored anywhere but in
    // the body's visibility. The chevron is replaced with a new label for the other glyph, and
    // deleting the old one also takes it out of the header's layout.
    void setExpanded(bool on) {
        body_->setVisible(on);
        chevron_->setText(QString());
        delete chevron_;
        chevron_ = glyphLabel(on ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                              &TvlPalette::textMuted, 20, header_);
        // The cast relies on the constructor having given the header a QHBoxLayout. Appending puts
        // the new chevron after the texts, where the old one was, with the same stretch and
        // alignment.
        static_cast<QHBoxLayout*>(header_->layout())->addWidget(chevron_, 0, Qt::AlignTop);
    }

private:
    // The practical take-away: a light bulb in the accent colour beside the text, on a neutral tint.
    class AdviceBox final : public QWidget {
    public:
        AdviceBox(const QString& text, QWidget* parent) : QWidget(parent) {
            setObjectName(QStringLiteral("researchAdvice"));
            auto* row = new QHBoxLayout(this);
            row->setContentsMargins(12, 12, 12, 12);
            row->setSpacing(8);
            row->addWidget(glyphLabel(QStringLiteral("lightbulb_outline"), &TvlPalette::accent, 16, this), 0,
                           Qt::AlignTop);
            row->addWidget(new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::text, this), 1);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(tvlPalette().surfaceSunken);
            p.drawRoundedRect(QRectF(rect()), 6, 6);
        }
    };

    NoteHeader* header_;
    QLabel* chevron_;
    QWidget* body_;
};

// The page background, for the panes and scrolling columns of the page.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tvlPalette().background);
    }
};

// A column at most `maxWidth` wide, centred in the width it gets, its height measured at that width.
QWidget* centred(QWidget* content, int maxWidth, QWidget* parent) {
    auto* holder = new Backdrop(parent);
    setCentredColumn(holder, content, maxWidth, {});
    return holder;
}

// Wraps `content` in a vertical scroll area, which takes ownership of it. The resizable setting
// makes the content follow the viewport's width, so long text wraps instead of running under the
// edge, where no horizontal bar could reach it.
QScrollArea* scroller(QWidget* content, QWidget* parent, const QString& name) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    // The viewport leaves its background unpainted; the content passed in here is a Backdrop,
    // which fills itself with the page colour.
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Prefers the everyday name and falls back to the anatomical `name` where a muscle has none, in
// the order of the list. An empty list gives an empty string, so addMuscles() leaves such a role
// out beforehand.
QString joinedNames(const QList<Muscle>& muscles) {
    QStringList names;
    for (const Muscle& m : muscles) names << (m.commonName ? *m.commonName : m.name);
    return names.join(QStringLiteral(", "));
}

// The written parts, top to bottom, in one column.
class WrittenParts final : public QWidget {
    Q_OBJECT
public:
    // Copies what it needs out of `detail` while it runs and keeps no reference to it, so the
    // caller may replace its detail afterwards. Later changes do not reach these widgets: the page
    // builds a new WrittenParts instead. The order of the blocks is the order of the cards on
    // screen, and a part without data gets no card.
    WrittenParts(const ExerciseDetail& detail, std::function<void(const QString&)> openSubstitute, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("exerciseWrittenParts"));
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(kCardGap);
        const Exercise& e = detail.exercise;

        auto* chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("exerciseAttributes"));
        auto* flow = new FlowLayout(chips, 8, 4);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& label : exerciseAttributeLabels(e)) flow->addWidget(new AttributeChip(label, chips));
        column_->addWidget(chips);

        if (!detail.aliases.isEmpty()) {
            auto* card = addCard(QStringLiteral("Also called"), QStringLiteral("label_outlined"),
                                 QStringLiteral("cardAliases"));
            card->add(new StyledLabel(detail.aliases.join(QStringLiteral(" \u00b7 ")), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, card, QStringLiteral("cardAliasesText")));
        }
        if (e.originNote) {
            auto* card = addCard(QStringLiteral("Where the name comes from"), QStringLiteral("history_edu_outlined"),
                                 QStringLiteral("cardOrigin"));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(8);
            texts->addWidget(new StyledLabel(*e.originNote, &TvlTextTheme::bodyMedium, &TvlPalette::text, card, QStringLiteral("cardOriginText")));
            // The address is shown only together with a title; without a title there is no source
            // line at all.
            if (e.originSourceTitle) {
                QString source = QStringLiteral("Source: ") + *e.originSourceTitle;
                if (e.originSourceUrl) source += QStringLiteral(" \u2014 ") + *e.originSourceUrl;
                texts->addWidget(new StyledLabel(source, &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card, QStringLiteral("cardOriginSource")));
            }
            card->add(texts);
        }
        if (!detail.targets.isEmpty()) addMuscles(detail);
        if (!detail.equipment.isEmpty()) addEquipment(detail);

        // The table fixes the order of the prose cards and ties each to its icon and object name.
        // Its `text` members are references into the exercise, not copies, so the table must not
        // outlive `detail`; here it ends with the constructor.
        const struct {
            const char* title;
            const char* glyph;
            const char* name;
            const std::optional<QString>& text;
        } prose[] = {
            {"Set-up", "checklist", "cardSetup", e.setupText},
            {"How to perform it", "play_circle_outline", "cardExecution", e.executionText},
            {"Breathing", "air", "cardBreathing", e.breathingText},
            {"Common mistakes", "warning_amber", "cardMistakes", e.commonMistakesText},
            {"Safety", "health_and_safety_outlined", "cardSafety", e.safetyText},
            {"Progression", "trending_up", "cardProgression", e.progressionText},
        };
        for (const auto& part : prose) {
            // Skips missing and blank parts alike, which is also what makes reading *part.text
            // below valid.
            if (!hasText(part.text)) continue;
            const QString name = QLatin1String(part.name);
            auto* card = addCard(QLatin1String(part.title), QLatin1String(part.glyph), name);
            card->add(new StyledLabel(*part.text, &TvlTextTheme::bodyMedium, &TvlPalette::text, card, name + QStringLiteral("Text")));
        }

        if (!detail.researchNotes.isEmpty()) {
            auto* card = addCard(QStringLiteral("What the research says"), QStringLiteral("science_outlined"),
                                 QStringLiteral("cardResearch"));
            auto* notes = new QVBoxLayout;
            notes->setSpacing(0);
            // The running index gives each tile its unique object name.
            for (int i = 0; i < detail.researchNotes.size(); ++i)
                notes->addWidget(new NoteTile(detail.researchNotes[i], i, card));
            notes->addSpacing(8);
            notes->addWidget(new StyledLabel(QStringLiteral("General information about training, not medical advice. "
                                                     "Nothing here diagnoses or treats a condition."), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card, QStringLiteral("cardResearchDisclaimer")));
            card->add(notes);
        }
        if (e.metValue) {
            auto* card = addCard(QStringLiteral("Calorie cost"), QStringLiteral("local_fire_department_outlined"),
                                 QStringLiteral("cardMet"));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(4);
            texts->addWidget(new StyledLabel(metValueText(*e.metValue), &TvlTextTheme::titleMedium, &TvlPalette::text, card, QStringLiteral("cardMetValue")));
            texts->addWidget(new StyledLabel(metExplanation(e.metCode), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("cardMetText")));
            card->add(texts);
        }
        if (!detail.substitutions.isEmpty()) {
            auto* card =
                addCard(QStringLiteral("Swap for"), QStringLiteral("swap_horiz"), QStringLiteral("cardSubstitutions"));
            auto* tiles = new QVBoxLayout;
            tiles->setSpacing(0);
            for (int i = 0; i < detail.substitutions.size(); ++i) {
                const ExerciseDetail::Substitution& s = detail.substitutions[i];
                // A substitution without a rationale gets an empty second line of text; the
                // target's name alone is then the tile's content.
                auto* tile = new ListTile(TvlIcon(), s.target.name, s.sub.rationale.value_or(QString()), card);
                tile->setObjectName(QStringLiteral("substitution_%1").arg(i));
                tile->setContentsMargins(0, 0, 0, 0);
                tile->setTrailing(glyphLabel(QStringLiteral("chevron_right"), &TvlPalette::textMuted, 20, tile));
                // Copied so that the click handler holds its own string; the detail it came from
                // is replaced when the page reloads.
                const QString uuid = s.target.uuid;
                connect(tile, &ListTile::clicked, this, [openSubstitute, uuid] { openSubstitute(uuid); });
                tiles->addWidget(tile);
            }
            card->add(tiles);
        }
        column_->addSpacing(32 - kCardGap);
        // Takes up the height left over when the column is taller than its cards, which keeps the
        // cards at the top instead of spreading them out.
        column_->addStretch(1);
    }

private:
    // Appends the card at the end of the column, so the order of calls decides the order on
    // screen. The caller fills the returned card; the card itself belongs to this widget.
    DetailCard* addCard(const QString& title, const QString& glyph, const QString& name) {
        auto* card = new DetailCard(title, glyph, name, this);
        column_->addWidget(card);
        return card;
    }

    // Groups the muscles by role, one small caption with one line of names each. The caller makes
    // sure that there are targets, so the card is not created for an exercise without any.
    void addMuscles(const ExerciseDetail& detail) {
        auto* card = addCard(QStringLiteral("Muscles worked"), QStringLiteral("accessibility_new"),
                             QStringLiteral("cardMuscles"));
        auto* rows = new QVBoxLayout;
        rows->setSpacing(8);
        const struct {
            const char* label;
            const char* name;
            QList<Muscle> muscles;
        } roles[] = {
            {"Primary", "musclesPrimary", detail.primaryMuscles()},
            {"Secondary", "musclesSecondary", detail.secondaryMuscles()},
            {"Stabilisers", "musclesStabilisers", detail.stabiliserMuscles()},
        };
        for (const auto& role : roles) {
            // An exercise with primary muscles alone shows a single row, with no empty captions
            // for the other two roles.
            if (role.muscles.isEmpty()) continue;
            auto* row = new QVBoxLayout;
            row->setSpacing(2);
            row->addWidget(new StyledLabel(QLatin1String(role.label), &TvlTextTheme::labelSmall, &TvlPalette::textSubtle, card));
            row->addWidget(new StyledLabel(joinedNames(role.muscles), &TvlTextTheme::bodyMedium, &TvlPalette::text, card, QLatin1String(role.name)));
            rows->addLayout(row);
        }
        card->add(rows);
    }

    void addEquipment(const ExerciseDetail& detail) {
        auto* card = addCard(QStringLiteral("Equipment"), QStringLiteral("handyman_outlined"),
                             QStringLiteral("cardEquipment"));
        QStringList required, optional;
        // The conditional picks one of the two lists itself, not a copy, so the name lands in the
        // right one. With a required barbell and bench and an optional belt, the card reads
        // "Barbell, Bench" and below it "Optional: Belt".
        for (const ExerciseDetail::Equipment& e : detail.equipment) (e.link.required ? required : optional) << e.type.name;
        auto* rows = new QVBoxLayout;
        rows->setSpacing(8);
        if (!required.isEmpty())
            rows->addWidget(new StyledLabel(required.join(QStringLiteral(", ")), &TvlTextTheme::bodyMedium, &TvlPalette::text, card, QStringLiteral("equipmentRequired")));
        if (!optional.isEmpty())
            rows->addWidget(new StyledLabel(QStringLiteral("Optional: ") + optional.join(QStringLiteral(", ")), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card, QStringLiteral("equipmentOptional")));
        card->add(rows);
    }

    QVBoxLayout* column_;
};

// The detail with only the favourite flag set aside: what decides whether the page must be laid out again.
ExerciseDetail withoutFavourite(ExerciseDetail detail) {
    detail.exercise.isFavourite = false;
    return detail;
}

}  // namespace

// Kind, difficulty and impact are present for every exercise; the others appear when they are
// known, so there are three to seven labels in a fixed order. A two-sided exercise gets no label
// for it: of the lateralities, just the unilateral one is worth a chip.
QStringList exerciseAttributeLabels(const Exercise& e) {
    QStringList out{kindLabel(e.kind), difficultyLabel(e.difficulty)};
    if (e.movementPatternKey) out << humaniseKey(*e.movementPatternKey);
    if (e.force) out << forceLabel(*e.force);
    if (e.mechanics) out << (*e.mechanics == Mechanics::compound ? QStringLiteral("Compound") : QStringLiteral("Isolation"));
    out << humaniseKey(e.impact) + QStringLiteral(" impact");
    if (e.laterality == Laterality::unilateral) out << QStringLiteral("Single side");
    return out;
}

QString metValueText(double met) { return shortestRealText(met) + QStringLiteral(" METs"); }

// The code is slipped in before the full stop: with code "X1" the first sentence ends in
// "Activities, code X1.", without one in "Activities.".
QString metExplanation(const std::optional<QString>& metCode) {
    QString text = QStringLiteral("From the 2024 Adult Compendium of Physical Activities");
    if (metCode) text += QStringLiteral(", code ") + *metCode;
    return text + QStringLiteral(". A MET is a multiple of resting energy expenditure; it is a population average, "
                                 "not a measurement of you.");
}

// Gives for example "A, B (2020). Title. Journal. PMID 123. doi:10.1/x". The two identifiers are
// independent and optional. The doi comes last and without a closing full stop, which would look
// like part of it when copied.
QString researchCitation(const ResearchSource& s) {
    QString line = s.authors + QStringLiteral(" (") + QString::number(s.year) + QStringLiteral("). ") + s.title +
                   QStringLiteral(". ") + s.journal + QLatin1Char('.');
    if (s.pmid) line += QStringLiteral(" PMID ") + *s.pmid + QLatin1Char('.');
    if (s.doi) line += QStringLiteral(" doi:") + *s.doi;
    return line;
}

// Builds the fixed frame: the app bar and the stack with its spinner and message pages. The detail
// page is not among them; layOut() adds and replaces it later.
ExerciseDetailScreen::ExerciseDetailScreen(ProviderScope& scope, QString exerciseUuid, QWidget* parent)
    : ConsumerWidget(scope, parent), uuid_(std::move(exerciseUuid)) {
    setObjectName(QStringLiteral("exerciseDetailScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(QStringLiteral("Exercise"), this);
    appBar_->setObjectName(QStringLiteral("exerciseDetailAppBar"));
    outer->addWidget(appBar_);
    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("exerciseDetailBody"));
    loading_ = new QWidget(body_);
    auto* spin = new QVBoxLayout(loading_);
    auto* spinner = new CircularProgress(32, loading_);
    spinner->setObjectName(QStringLiteral("exerciseDetailLoading"));
    spin->addWidget(spinner, 0, Qt::AlignCenter);
    body_->addWidget(loading_);
    auto* messageHolder = new QWidget(body_);
    auto* messageLayout = new QVBoxLayout(messageHolder);
    messageLayout->setContentsMargins(24, 24, 24, 24);
    // Its parent must stay the page that was added to the stack, because showMessage() finds that
    // page through message_->parentWidget().
    message_ = new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, messageHolder);
    message_->setAlignment(Qt::AlignCenter);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageLayout->addWidget(message_, 0, Qt::AlignCenter);
    body_->addWidget(messageHolder);
    outer->addWidget(body_, 1);
    // Lets the page hold the focus that its openers give it after the push, so that Escape reaches
    // keyPressEvent() before anything inside has been clicked.
    setFocusPolicy(Qt::StrongFocus);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { update(); });
    // Has to come last, since it uses the app bar, the stack and both fixed pages. It starts the
    // first watch and puts up the page that fits the provider's state.
    rebuild();
}

ExerciseDetailScreen::~ExerciseDetailScreen() = default;

// Checks the states in a fixed order: loading, error, then a value that may itself be empty
// because the exercise has no row any more. Only past all three checks is there a detail to read.
void ExerciseDetailScreen::rebuild() {
    const AsyncValue<std::optional<ExerciseDetail>>& detail = watch(exerciseDetailProvider(uuid_));
    if (detail.isLoading()) {
        // A reload after a write keeps the page that is up; only the first load shows the spinner.
        if (!shown_) body_->setCurrentWidget(loading_);
        return;
    }
    if (detail.hasError()) {
        showMessage(QStringLiteral("Could not load this exercise: ") + detail.errorText(),
                    QStringLiteral("exerciseDetailError"));
        return;
    }
    if (!detail.value()) {
        showMessage(QStringLiteral("This exercise no longer exists."), QStringLiteral("exerciseDetailGone"));
        return;
    }
    showDetail(*detail.value());
}

// Clears shown_ first, so a later reload shows the spinner again and a later detail is laid out
// afresh. The message page is made current before the old content is deleted, so the stack does
// not have to pick a replacement for a vanished page.
void ExerciseDetailScreen::showMessage(const QString& text, const QString& name) {
    shown_.reset();
    appBar_->setTitle(QStringLiteral("Exercise"));
    setActions(std::nullopt);
    message_->setText(text);
    // The same label serves both messages; the object name is what tells an error from an exercise
    // that is gone.
    message_->setObjectName(name);
    body_->setCurrentWidget(message_->parentWidget());
    delete content_;
    content_ = nullptr;
}

// After a favourite toggle the two details differ in that flag alone, so the content stays, along
// with its scroll position and opened notes, and just the star is refreshed.
void ExerciseDetailScreen::showDetail(const ExerciseDetail& detail) {
    // Must be worked out before shown_ is overwritten on the next line, or the new detail would be
    // compared with itself and the content would not be renewed.
    const bool sameLayout = shown_ && withoutFavourite(*shown_) == withoutFavourite(detail);
    shown_ = detail;
    appBar_->setTitle(detail.exercise.name);
    setActions(detail);
    if (!sameLayout || !content_) layOut();
    body_->setCurrentWidget(content_);
}

// Builds the whole content from shown_ and swaps it for the old one at the end. Scroll position
// and opened notes are lost, which is why callers come here only when the detail or the
// arrangement really changed.
void ExerciseDetailScreen::layOut() {
    if (!shown_) return;
    // Remembered so that resizeEvent() and showEvent() can tell whether the window has crossed the
    // limit since this layout.
    wide_ = exerciseDetailIsWide(window()->width());
    // The handler is stored inside the tiles' connections; the guarded pointer turns a call into
    // nothing once the page no longer exists.
    QPointer<ExerciseDetailScreen> self(this);
    auto open = [self](const QString& uuid) {
        if (self) self->openSubstitute(uuid);
    };
    auto* content = new Backdrop(body_);
    content->setObjectName(wide_ ? QStringLiteral("exerciseDetailWide") : QStringLiteral("exerciseDetailTall"));
    // An exercise without a source id gives an empty key, for which the artwork widget shows
    // nothing and the written parts stand alone.
    const QString key = shown_->exercise.sourceId.value_or(QString());
    auto* artwork = new ExerciseArtwork(scope(), key, content);
    auto* parts = new WrittenParts(*shown_, open, content);
    if (wide_) {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto* left = new QVBoxLayout;
        left->setContentsMargins(16, 16, 16, 16);
        left->addWidget(artwork, 0, Qt::AlignTop);
        left->addStretch(1);
        // The artwork side and the text side share the width 4 to 5: in a row of 900 that is 400
        // and 500, as far as their minimum sizes allow.
        row->addLayout(left, 4);
        auto* column = new Backdrop(content);
        auto* inner = new QVBoxLayout(column);
        // No left margin, because the artwork side already ends in one of 16.
        inner->setContentsMargins(0, 16, 16, 16);
        inner->addWidget(parts);
        // The limit covers the column with its margin: 720 plus the 16 on the right is 736. The
        // artwork stays outside the scroll area, so it remains in view while the text moves.
        row->addWidget(scroller(centred(column, kColumnMax + 16, content), content,
                                QStringLiteral("exerciseDetailScroll")),
                       5);
    } else {
        auto* column = new Backdrop(content);
        auto* inner = new QVBoxLayout(column);
        inner->setContentsMargins(16, 16, 16, 16);
        inner->setSpacing(0);
        inner->addWidget(artwork);
        inner->addWidget(parts);
        auto* outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 0);
        // Here the margins are 16 on both sides, so the limit is 720 plus 32, or 752. The artwork
        // is inside the column and scrolls away with the text.
        outer->addWidget(scroller(centred(column, kColumnMax + 32, content), content,
                                  QStringLiteral("exerciseDetailScroll")));
    }
    // Laid out again from a resize, a show or a new detail, never from inside the old content: it can go at once.
    delete content_;
    content_ = content;
    body_->addWidget(content_);
    body_->setCurrentWidget(content_);
}

// Creates the two buttons with the first detail and afterwards updates them in place, so a reload
// does not take the focus from a button. Both pointers are set together and cleared together;
// planButton_ stands for the pair in the checks.
void ExerciseDetailScreen::setActions(const std::optional<ExerciseDetail>& detail) {
    if (!detail) {
        if (planButton_) appBar_->clearActions();
        // Clearing the actions takes the buttons away, so the pointers must not be used again;
        // null also makes the next detail create a new pair.
        planButton_ = nullptr;
        favouriteButton_ = nullptr;
        return;
    }
    if (!planButton_) {
        planButton_ = qobject_cast<IconButton*>(
            appBar_->addAction(icon(u"playlist_add"), QStringLiteral("Add to a workout plan"), [this] {
                // Reads shown_ at the time of the click, so the sheet gets the name as last loaded
                // and not the one from when the button was made.
                if (shown_) showAddToPlanSheet(this, scope(), shown_->exercise.name, uuid_);
            }));
        planButton_->setObjectName(QStringLiteral("exerciseAddToPlan"));
        favouriteButton_ = qobject_cast<IconButton*>(
            appBar_->addAction(icon(u"star_border"), QString(), [this] { toggleFavourite(); }));
        favouriteButton_->setObjectName(QStringLiteral("exerciseFavourite"));
    }
    const bool favourite = detail->exercise.isFavourite;
    favouriteButton_->setGlyph(icon(favourite ? u"star" : u"star_border"));
    favouriteButton_->setTone(favourite ? IconButton::Tone::accent : IconButton::Tone::muted);
    const QString tip = favourite ? QStringLiteral("Remove from favourites") : QStringLiteral("Add to favourites");
    favouriteButton_->setToolTip(tip);
    favouriteButton_->setAccessibleName(tip);
}

// Asks for the opposite of the state last loaded and changes nothing on screen itself. Until the
// reload arrives shown_ is unchanged, so a second click asks for the same value again.
void ExerciseDetailScreen::toggleFavourite() {
    if (!shown_) return;
    std::shared_ptr<ExerciseRepository> repo = read(exerciseRepositoryProvider);
    const bool favourite = !shown_->exercise.isFavourite;
    const QString uuid = uuid_;
    // The row stream reloads the detail and the star follows; a failed write leaves the star as it was.
    runAction(OverlayHost::of(this), {}, [repo, uuid, favourite] { return repo->setFavourite(uuid, favourite); });
}

// Swaps this page for the substitute's instead of stacking it on top: going from one exercise
// through several substitutes keeps the depth the same, and Back leads to where the first was
// opened.
void ExerciseDetailScreen::openSubstitute(const QString& uuid) {
    PageStack* stack = PageStack::of(this);
    // Acts only while this page is on top, as pop() would otherwise remove another page.
    if (!stack || stack->top() != this) return;
    // Taken before the pop, so that no member of this page is needed after it has left the stack.
    ProviderScope& s = scope();
    stack->pop();
    auto* next = new ExerciseDetailScreen(s, uuid);
    stack->push(next);
    next->setFocus(Qt::OtherFocusReason);
}

void ExerciseDetailScreen::goBack() {
    PageStack* stack = PageStack::of(this);
    if (stack && stack->depth() > 0 && stack->top() == this) stack->pop();
}

void ExerciseDetailScreen::keyPressEvent(QKeyEvent* event) {
    // Escape closes the page only while it is on top; with another page above it, or outside a
    // stack, the key goes to the base class.
    if (event->key() == Qt::Key_Escape && PageStack::of(this) && PageStack::of(this)->top() == this) {
        goBack();
        event->accept();
        return;
    }
    ConsumerWidget::keyPressEvent(event);
}

void ExerciseDetailScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void ExerciseDetailScreen::resizeEvent(QResizeEvent* event) {
    ConsumerWidget::resizeEvent(event);
    // Compares with the stored wide_, so dragging the window's edge rebuilds the content once at
    // the limit and not for each resize. The window's width decides, not the page's own, as in
    // layOut().
    if (shown_ && exerciseDetailIsWide(window()->width()) != wide_) layOut();
}

void ExerciseDetailScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    PageStack* stack = PageStack::of(this);
    // Done on showing because the constructor runs before the page is pushed, when no stack can be
    // found yet. The base page of a stack has nothing to go back to and gets no button; the check
    // for an existing one keeps repeated shows from adding the action again.
    if (stack && stack->base() != this && !appBar_->backButton()) appBar_->setBackAction([this] { goBack(); });
    // A detail that arrived before the push was laid out while the page was its own window, with
    // whatever width that had; here the real window's width is known. It also catches a width that
    // changed while the page was hidden.
    if (shown_ && exerciseDetailIsWide(window()->width()) != wide_) layOut();
}

void openExerciseDetail(QWidget* from, ProviderScope& scope, const QString& uuid) {
    PageStack* stack = from ? PageStack::of(from) : nullptr;
    // Does nothing when `from` is null or not inside a stack; no screen is created in that case.
    if (!stack) return;
    auto* screen = new ExerciseDetailScreen(scope, uuid);
    stack->push(screen);
    // Focus is given after the push, once the screen is part of the stack, so that Escape works at
    // once.
    screen->setFocus(Qt::OtherFocusReason);
}

}  // namespace tvl

#include "exercise_detail_screen.moc"
