/*
 * Shows the filters of the exercise query as chips, searchable facet sections and switches, and
 * passes the user's changes on to the query's notifier. The query is the single source of the
 * selection: a click calls the notifier, and ExerciseFilterSheet::rebuild, which watches the
 * query, sets the controls from it again. Those updates must not count as user input, or they
 * would be written back. The facet lists arrive on their own time, and FacetSection shows
 * progress, an error or the chips for them; the search text is its own and never reaches the
 * query.
 */
#include "features/training/library/exercise_filter_sheet.h"

#include "platform/ui/button.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/labels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/training/exercise_library.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kSectionGap = 20;

// A block of the sheet: its title, an explanatory line when there is one, then `content`, with room below.
QWidget* sectionBlock(const QString& title, const QString& subtitle, QWidget* content, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, kSectionGap);
    layout->setSpacing(4);
    auto* heading = new StyledLabel(title, &TvlTextTheme::titleSmall, &TvlPalette::text, block);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(heading);
    // Without a subtitle no label is added, so no empty line is left under the title.
    if (!subtitle.isEmpty()) {
        layout->addWidget(new StyledLabel(subtitle, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, block));
    }
    layout->addSpacing(4);
    // From here on the block owns `content`, which the callers create without a parent.
    content->setParent(block);
    layout->addWidget(content);
    return block;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    // The line is drawn by filling its one pixel of height with the Window colour, which is set to
    // the border colour below.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, tvlPalette().border);
    line->setPalette(pal);
    return line;
}

// Sets a button to match the query without its `toggled` signal reaching anyone.
void setCheckedQuietly(QAbstractButton* button, bool checked) {
    const QSignalBlocker block(button);
    button->setChecked(checked);
}

}  // namespace

// --- facet section ---------------------------------------------------------------------------------------------

FacetSection::FacetSection(const QString& title, const QString& subtitle, std::function<void(const QString&)> onToggle,
                           QWidget* parent)
    : QWidget(parent), title_(title), onToggle_(std::move(onToggle)) {
    // Created without a parent; sectionBlock takes it over further down, when the whole column is
    // built.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    progress_ = new LinearProgress(content);
    column->addWidget(progress_);

    fieldRow_ = new QWidget(content);
    auto* fieldLayout = new QHBoxLayout(fieldRow_);
    fieldLayout->setContentsMargins(0, 0, 0, 8);
    fieldLayout->setSpacing(4);
    field_ = new QLineEdit(fieldRow_);
    field_->setObjectName(QStringLiteral("facetSearch"));
    fieldLayout->addWidget(glyphLabel(QStringLiteral("search"), &TvlPalette::textMuted, 18, fieldRow_));
    fieldLayout->addWidget(field_, 1);
    clearField_ = new IconButton(icon(u"close"), QStringLiteral("Clear"), fieldRow_);
    clearField_->setObjectName(QStringLiteral("facetSearchClear"));
    clearField_->hide();
    fieldLayout->addWidget(clearField_);
    // Stays hidden until setFacets receives a list long enough to be worth searching.
    fieldRow_->hide();
    column->addWidget(fieldRow_);

    note_ = plainLabel(QString(), content, QStringLiteral("facetNote"));
    note_->setWordWrap(true);
    note_->hide();
    column->addWidget(note_);

    chipBox_ = new QWidget(content);
    flow_ = new FlowLayout(chipBox_, 8, 4);
    flow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(chipBox_);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sectionBlock(title, subtitle, content, this));

    // Typed text and text set from code both arrive in setFilterText, so the filter is applied in
    // one place.
    connect(field_, &QLineEdit::textChanged, this, &FacetSection::setFilterText);
    connect(clearField_, &QAbstractButton::clicked, this, [this] {
        // Clearing fires textChanged, which resets the filter and hides this button; the focus
        // then goes back to the field so that typing can go on.
        field_->clear();
        field_->setFocus(Qt::OtherFocusReason);
    });
}

// Brings the section in line with the state of its facets and with the chosen keys. It can be
// called as often as needed: chips are remade only for a changed list, while the checks and the
// text filter are applied on each call that has data.
void FacetSection::setFacets(const AsyncValue<QList<ExerciseFacet>>& facets, const QStringList& selected) {
    // Stored before anything else because applyFilter reads it to keep chosen facets on show.
    selected_ = selected;
    // Independent of the data, so a list that is being reloaded keeps its chips under the progress
    // bar.
    progress_->setVisible(facets.isLoading());
    if (!facets.hasData()) {
        // Forgetting the list makes the next one count as new, so the chips are built afresh even
        // if it has the same content.
        facets_.reset();
        fieldRow_->hide();
        chipBox_->hide();
        note_->setVisible(facets.hasError());
        if (facets.hasError()) {
            note_->setText(QStringLiteral("Could not load: ") + facets.errorText());
            followTextStyle(*note_, &TvlTextTheme::bodySmall, &TvlPalette::danger);
        }
        return;
    }
    // An unset facets_ differs from any list, even an empty one. If the list is the same and just
    // the selection has changed, the chips stay and only their checks are updated below.
    if (facets_ != facets.value()) {
        facets_ = facets.value();
        while (QLayoutItem* item = flow_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        chips_.clear();
        for (const ExerciseFacet& f : *facets_) {
            // The name and the number of exercises, as in "Chest (42)".
            auto* chip = new TvlChip(QStringLiteral("%1 (%2)").arg(f.name).arg(f.count), TvlChip::Kind::filter, chipBox_);
            chip->setObjectName(QStringLiteral("facet_") + f.key);
            chip->setCheckable(true);
            // A facet that no exercise has cannot narrow the list; it shows, chosen or not, and does not react.
            chip->setEnabled(f.count > 0);
            // Copied for the lambda, since `f` refers into facets_, which a later list replaces.
            const QString key = f.key;
            // `clicked` is not emitted by setChecked, so onToggle_ runs for the user's clicks and
            // not when the selection is mirrored.
            connect(chip, &QAbstractButton::clicked, this, [this, key] { onToggle_(key); });
            flow_->addWidget(chip);
            chips_.insert(key, chip);
        }
        const bool long_ = facets_->size() >= kNameFieldFrom;
        fieldRow_->setVisible(long_);
        // With the title "Muscle" and 30 facets this reads "Search 30 muscle options".
        field_->setPlaceholderText(
            QStringLiteral("Search %1 %2 options").arg(facets_->size()).arg(title_.toLower()));
        field_->setAccessibleName(field_->placeholderText());
        // The field is hidden for a short list, and text left in it would go on filtering with no
        // visible way to remove it. Clearing it resets filter_ through textChanged.
        if (!long_ && !field_->text().isEmpty()) field_->clear();
    }
    // Undoes the hiding from a state without data; applyFilter then has the last word on the box
    // and on the note, which may still hold an earlier error.
    chipBox_->show();
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) setCheckedQuietly(it.value(), selected_.contains(it.key()));
    applyFilter();
}

void FacetSection::setFilterText(const QString& text) {
    // Called with "bi" while the field is empty, this sets the field, whose signal calls the
    // method again with the same text. That inner call does the filtering and the outer one just
    // returns.
    if (field_->text() != text) {
        field_->setText(text);  // comes back here through textChanged
        return;
    }
    filter_ = text;
    clearField_->setVisible(!text.isEmpty());
    applyFilter();
}

void FacetSection::applyFilter() {
    if (!facets_) return;
    const QString f = filter_.trimmed().toLower();
    int shown = 0;
    for (const ExerciseFacet& facet : *facets_) {
        // Matches part of the name, ignoring case and surrounding blanks: " Bi " keeps "Biceps". A
        // chosen facet stays whatever the text says, so that it can still be seen and dropped.
        const bool keep = f.isEmpty() || facet.name.toLower().contains(f) || selected_.contains(facet.key);
        if (TvlChip* chip = chips_.value(facet.key)) chip->setVisible(keep);
        if (keep) ++shown;
    }
    // The box and the note take turns: the chips show if at least one is left, otherwise the note
    // explains why there are none.
    chipBox_->setVisible(shown > 0);
    note_->setVisible(shown == 0);
    if (shown == 0) {
        note_->setText(QStringLiteral("Nothing matches \u201c%1\u201d.").arg(filter_));
        followTextStyle(*note_, &TvlTextTheme::bodySmall, &TvlPalette::textMuted);
    }
    // Hidden chips change how many rows the flow needs, so the surrounding layout has to ask for
    // the size again.
    chipBox_->updateGeometry();
}

// The keys on offer after filtering, in the order of the facet list. It goes by the widgets' own
// hidden flags, so it does not need the sheet to be on screen; chipBox_ is checked separately
// because hiding it leaves the chips' flags as they are.
QStringList FacetSection::shownKeys() const {
    QStringList out;
    if (!facets_ || chipBox_->isHidden()) return out;
    for (const ExerciseFacet& f : *facets_) {
        if (TvlChip* chip = chips_.value(f.key); chip && !chip->isHidden()) out << f.key;
    }
    return out;
}

// --- sheet -----------------------------------------------------------------------------------------------------

template <class V>
QList<TvlChip*> ExerciseFilterSheet::optionSection(QLayout* column, const QString& title, const QString& subtitle,
                                                   const QList<V>& options, const QString& name) {
    // Has no parent until sectionBlock adopts it at the end.
    auto* box = new QWidget;
    auto* flow = new FlowLayout(box, 8, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    QList<TvlChip*> chips;
    for (int i = 0; i < options.size(); ++i) {
        auto* chip = new TvlChip(options[i].label, TvlChip::Kind::filter, box);
        // Numbered by position, so the section named "force" has the chips "force0", "force1" and
        // so on.
        chip->setObjectName(name + QString::number(i));
        chip->setCheckable(true);
        if (!options[i].hint.isEmpty()) chip->setToolTip(options[i].hint);
        flow->addWidget(chip);
        chips << chip;
    }
    column->addWidget(sectionBlock(title, subtitle, box, this));
    // The chip at position i belongs to options[i]; the click handlers and rebuild depend on this
    // pairing.
    return chips;
}

ExerciseFilterSheet::ExerciseFilterSheet(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("exerciseFilterSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    title_ = new StyledLabel(QStringLiteral("Filters"), &TvlTextTheme::titleLarge, &TvlPalette::text, this);
    title_->setObjectName(QStringLiteral("filterSheetTitle"));
    header->addWidget(title_, 1);
    clearAll_ = new TvlButton(QStringLiteral("Clear all"), TvlButton::Variant::text, this);
    clearAll_->setObjectName(QStringLiteral("filterSheetClearAll"));
    header->addWidget(clearAll_);
    column->addLayout(header);
    column->addSpacing(8);
    column->addWidget(divider(this));
    column->addSpacing(16);

    // The handlers below capture `n` by reference, which reaches the notifier itself and not this
    // local name. The notifier must therefore live as long as the sheet can still send clicks.
    ExerciseQueryNotifier& n = notifier(exerciseQueryProvider);
    forceChips_ = optionSection(column, QStringLiteral("Movement"),
                                QStringLiteral("Push and pull describe the direction of force, not the muscle worked."),
                                forceFilters(), QStringLiteral("force"));
    impactChips_ = optionSection(column, QStringLiteral("Impact"),
                                 QStringLiteral("Ground contact and joint loading \u2014 not how hard the exercise is. "
                                                "A heavy squat is low impact."),
                                 impactFilters(), QStringLiteral("impact"));
    kindChips_ = optionSection(column, QStringLiteral("Type"), QString(), kindFilters(), QStringLiteral("kind"));
    difficultyChips_ =
        optionSection(column, QStringLiteral("Difficulty"), QString(), difficultyFilters(), QStringLiteral("difficulty"));
    for (int i = 0; i < forceChips_.size(); ++i) {
        // The handler keeps the position and looks the value up at the click, so forceFilters()
        // has to return the same order each time. The other three chip rows work the same way.
        connect(forceChips_[i], &QAbstractButton::clicked, this, [&n, i] { n.toggleForce(forceFilters()[i].value); });
    }
    for (int i = 0; i < impactChips_.size(); ++i) {
        connect(impactChips_[i], &QAbstractButton::clicked, this, [&n, i] { n.toggleImpact(impactFilters()[i].value); });
    }
    for (int i = 0; i < kindChips_.size(); ++i) {
        connect(kindChips_[i], &QAbstractButton::clicked, this, [&n, i] { n.toggleKind(kindFilters()[i].value); });
    }
    for (int i = 0; i < difficultyChips_.size(); ++i) {
        connect(difficultyChips_[i], &QAbstractButton::clicked, this,
                [&n, i] { n.toggleDifficulty(difficultyFilters()[i].value); });
    }

    // The sections know nothing of the query: each gets a callback that hands the clicked key to
    // the matching toggle, and receives its selection back through setFacets.
    muscles_ = new FacetSection(
        QStringLiteral("Muscle"),
        QStringLiteral("Choosing a muscle group also finds movements recorded against the individual heads within it."),
        [&n](const QString& key) { n.toggleMuscle(key); }, this);
    muscles_->setObjectName(QStringLiteral("muscleFacets"));
    equipment_ = new FacetSection(QStringLiteral("Equipment"),
                                  QStringLiteral("A specific machine also satisfies a request for the generic one."),
                                  [&n](const QString& key) { n.toggleEquipment(key); }, this);
    equipment_->setObjectName(QStringLiteral("equipmentFacets"));
    patterns_ = new FacetSection(QStringLiteral("Movement pattern"), QString(),
                                 [&n](const QString& key) { n.togglePattern(key); }, this);
    patterns_->setObjectName(QStringLiteral("patternFacets"));
    column->addWidget(muscles_);
    column->addWidget(equipment_);
    column->addWidget(patterns_);
    column->addWidget(divider(this));
    column->addSpacing(8);

    favourites_ = new SwitchRow(QStringLiteral("Favourites only"), QString(), this);
    favourites_->setObjectName(QStringLiteral("filterFavouritesOnly"));
    baseOnly_ = new SwitchRow(QStringLiteral("Base movements only"),
                              QStringLiteral("Hides composed variations such as paused, single-arm or Smith machine "
                                             "versions."),
                              this);
    baseOnly_->setObjectName(QStringLiteral("filterBaseMovementsOnly"));
    column->addWidget(favourites_);
    column->addWidget(baseOnly_);

    connect(clearAll_, &QAbstractButton::clicked, this, [&n] { n.clearFilters(); });
    connect(favourites_, &SwitchRow::toggled, this, [&n](bool on) { n.setFavouritesOnly(on); });
    // The query stores this switch as hideVariants: on means that the variations are left out.
    connect(baseOnly_, &SwitchRow::toggled, this, [&n](bool on) { n.setHideVariants(on); });
    // Has to come last, as it reads and sets the controls created above; it also starts the
    // watching of the query, the count and the facets.
    rebuild();
}

QString ExerciseFilterSheet::title() const { return title_->text(); }

void ExerciseFilterSheet::rebuild() {
    const ExerciseQuery& query = watch(exerciseQueryProvider);
    const AsyncValue<qint64>& count = watch(exerciseCountProvider);
    title_->setText(count.hasData() ? QStringLiteral("Filters \u2014 %1 matching").arg(count.value())
                                    : QStringLiteral("Filters"));
    // There is something to clear only when at least one filter is active.
    clearAll_->setEnabled(query.activeFilterCount() > 0);
    for (int i = 0; i < forceChips_.size(); ++i) {
        setCheckedQuietly(forceChips_[i], query.forces.contains(forceFilters()[i].value));
    }
    for (int i = 0; i < impactChips_.size(); ++i) {
        setCheckedQuietly(impactChips_[i], query.impacts.contains(impactFilters()[i].value));
    }
    for (int i = 0; i < kindChips_.size(); ++i) {
        setCheckedQuietly(kindChips_[i], query.kinds.contains(kindFilters()[i].value));
    }
    for (int i = 0; i < difficultyChips_.size(); ++i) {
        setCheckedQuietly(difficultyChips_[i], query.difficulties.contains(difficultyFilters()[i].value));
    }
    // Each section gets its facets and its chosen keys together, so a change in either one brings
    // both up to date.
    muscles_->setFacets(watch(muscleFacetsProvider), query.muscleKeys);
    equipment_->setFacets(watch(equipmentFacetsProvider), query.equipmentKeys);
    patterns_->setFacets(watch(patternFacetsProvider), query.patternKeys);
    {
        // The switches are connected through `toggled`, which would send the values just read back
        // to the notifier. The blockers last to the end of this block, so the user's next switch
        // is heard again.
        const QSignalBlocker a(favourites_);
        const QSignalBlocker b(baseOnly_);
        favourites_->setChecked(query.favouritesOnly);
        baseOnly_->setChecked(query.hideVariants);
    }
}

}  // namespace tvl
