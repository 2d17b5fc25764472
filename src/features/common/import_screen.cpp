/*
 * Shows what a decoded profile package holds compared with this device, lets the user choose
 * categories and how to treat overlaps, and then applies the import. The constructor asks the
 * repository for a preview, and showPreview builds one tile for each category from the answer. The
 * tiles report through choose into strategies_, which drives the button and becomes the plan that
 * runImport hands over. While an import runs, importing_ locks the inputs, and progress_ carries
 * the counts one way and the stop request the other. On success finish emits the result and leaves
 * the page, after showing any notes. The functions at the end read a package from disk and word
 * the errors from doing so.
 */
#include "features/common/import_screen.h"

#include "features/common/page_navigation.h"
#include "platform/futures.h"
#include "platform/text/error_text.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/centred_column.h"
#include "platform/ui/chips.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/section_label.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/futures.h"
#include "state/transfer/transfer_providers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace import_texts {

QString summary(const CategoryPreview& p) {
    if (p.inFile == 0) return QStringLiteral("Nothing in the file");
    // Parts with a zero count are dropped, except the new count, which is shown even at 0. With 12
    // in the file, 9 new, 2 already here and 1 that looks the same, all four parts appear.
    QString out = QString::number(p.inFile) + QStringLiteral(" in the file \u00b7 ") + QString::number(p.newRecords()) +
                  QStringLiteral(" new");
    if (p.alreadyHere > 0) out += QStringLiteral(" \u00b7 ") + QString::number(p.alreadyHere) + QStringLiteral(" already here");
    if (p.lookSame > 0) out += QStringLiteral(" \u00b7 ") + QString::number(p.lookSame) + QStringLiteral(" look the same");
    return out;
}

QString examples(const CategoryPreview& p) {
    if (p.examples.isEmpty()) return {};
    return QStringLiteral("For example: ") + p.examples.join(QStringLiteral(", ")) +
           (p.newRecords() > p.examples.size() ? QStringLiteral("\u2026") : QString());
}

QString made(const ImportPreview& p) {
    // The date is taken after the change to local time, so a package made at 23:30 UTC on the 4th
    // reads as the 5th on a device one hour ahead.
    const QDate d = p.generatedAt.toLocalTime().date();
    return QStringLiteral("Made ") + QString::number(d.day()) + QLatin1Char('/') + QString::number(d.month()) +
           QLatin1Char('/') + QString::number(d.year()) + QStringLiteral(" \u00b7 ") +
           QString::number(p.totalRecords()) + QStringLiteral(" records");
}

QString unreadSections(const QStringList& keys) {
    if (keys.isEmpty()) return {};
    const qsizetype n = keys.size();
    const QString them = n == 1 ? QStringLiteral("it") : QStringLiteral("them");
    return QStringLiteral("This build did not recognise ") + QString::number(n) + QStringLiteral(" section") +
           (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" of the file (") +
           keys.join(QStringLiteral(", ")) + QStringLiteral("), so nothing from ") + them +
           QStringLiteral(" will be imported. A newer version may read ") + them + QLatin1Char('.');
}

QString importButton(int chosen, bool importing) {
    // A running import takes precedence over the count, because the choices are still held in
    // strategies_ while it runs.
    if (importing) return QStringLiteral("Importing\u2026");
    if (chosen == 0) return QStringLiteral("Choose what to bring in");
    return QStringLiteral("Import ") + QString::number(chosen) +
           (chosen == 1 ? QStringLiteral(" category") : QStringLiteral(" categories"));
}

QString noCopy(ImportCategory category) {
    return QStringLiteral("A copy is not offered here: one ") +
           (category == ImportCategory::measurements ? QStringLiteral("measurement") : QStringLiteral("record")) +
           QStringLiteral(" at one moment is a single fact, and this device will not hold two of them.");
}

QString resultMessage(const ImportResult& r) {
    return QString::number(r.imported()) + QStringLiteral(" brought in, ") + QString::number(r.replaced()) +
           QStringLiteral(" replaced, ") + QString::number(r.skipped()) + QStringLiteral(" left alone.");
}

}  // namespace import_texts

namespace {

// One category of the preview: its tick, label, summary, examples and, when ticked and some records are here,
// the strategy chips. Outlined in the accent while ticked.
class ImportCategoryTile final : public QWidget {
public:
    using Choice = std::function<void(std::optional<ImportStrategy>)>;

    ImportCategoryTile(const CategoryPreview& preview, Choice choose, QWidget* parent)
        : QWidget(parent), preview_(preview), choose_(std::move(choose)) {
        setObjectName(QStringLiteral("importTile-") + categoryKey(preview.category));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(16, 12, 16, 12);
        l->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        tick_ = new QCheckBox(categoryLabel(preview.category), this);
        tick_->setObjectName(QStringLiteral("importTick-") + categoryKey(preview.category));
        // A category with nothing in the file cannot be ticked, so it cannot enter the plan.
        // setInputEnabled repeats this test when it unlocks the tiles.
        tick_->setEnabled(preview.inFile > 0);
        top->addWidget(tick_);
        if (categoryCarriesHealthInformation(preview.category)) {
            QLabel* health = glyphLabel(QStringLiteral("health_and_safety"), &TvlPalette::warning, 18, this);
            health->setObjectName(QStringLiteral("importHealthIcon"));
            top->addWidget(health);
        }
        top->addStretch(1);
        l->addLayout(top);
        auto* summary = new StyledLabel(import_texts::summary(preview), &TvlTextTheme::bodySmall, &TvlPalette::text, this);
        summary->setObjectName(QStringLiteral("importSummary"));
        summary->setWordWrap(true);
        l->addWidget(summary);
        const QString examples = import_texts::examples(preview);
        if (!examples.isEmpty()) {
            auto* ex = new StyledLabel(examples, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this);
            ex->setObjectName(QStringLiteral("importExamples"));
            ex->setWordWrap(true);
            // The examples come from the file's contents, so they are shown literally. Otherwise
            // QLabel could take text that looks like markup for rich text and render it.
            ex->setTextFormat(Qt::PlainText);
            l->addWidget(ex);
        }
        strategies_ = new QWidget(this);
        auto* sl = new QVBoxLayout(strategies_);
        sl->setContentsMargins(0, 8, 0, 0);
        sl->setSpacing(6);
        auto* label = new SectionLabel(QStringLiteral("WHERE IT IS ALREADY HERE"), strategies_);
        sl->addWidget(label);
        auto* chips = new QWidget(strategies_);
        auto* flow = new FlowLayout(chips, 8, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        group_ = new ChipGroup(this);
        // keepMine has to stay first, because ticking the category selects chip 0 and reports
        // keepMine separately. The two would disagree if the order changed.
        for (ImportStrategy s : {ImportStrategy::keepMine, ImportStrategy::takeTheirs, ImportStrategy::importCopy}) {
            // Skipping the chip and its strategyOf_ entry together keeps both lists in step, so a
            // chip's index still finds its strategy when no copy is allowed.
            if (s == ImportStrategy::importCopy && !preview.copyAllowed) continue;
            auto* chip = new TvlChip(importStrategyLabel(s), TvlChip::Kind::choice, chips);
            // Only what follows the first dot of the strategy's text goes into the object name, so
            // a text of the form "a.b" gives "importStrategy-b".
            chip->setObjectName(QStringLiteral("importStrategy-") + importStrategyText(s).section(u'.', 1));
            group_->addChip(chip);
            strategyOf_.append(s);
            flow->addWidget(chip);
        }
        sl->addWidget(chips);
        if (!preview.copyAllowed) {
            auto* note = new StyledLabel(import_texts::noCopy(preview.category), &TvlTextTheme::bodySmall,
                                         &TvlPalette::textMuted, strategies_);
            note->setObjectName(QStringLiteral("importNoCopy"));
            note->setWordWrap(true);
            sl->addWidget(note);
        }
        strategies_->hide();
        l->addWidget(strategies_);

        connect(tick_, &QCheckBox::toggled, this, [this](bool on) {
            // Each fresh tick starts again from keepMine, so a strategy picked before the category
            // was unticked does not come back. Unticking sends nullopt, which takes the category
            // out of the plan.
            if (on) group_->setCheckedIndex(0);
            choose_(on ? std::optional(ImportStrategy::keepMine) : std::nullopt);
            refresh();
        });
        connect(group_, &ChipGroup::changed, this, [this](int index) {
            // A chip change counts only while the category is ticked, or it would put an unticked
            // category into the plan. The bounds test also covers a negative index, when no chip
            // is selected.
            if (!tick_->isChecked() || index < 0 || index >= strategyOf_.size()) return;
            choose_(strategyOf_.at(index));
        });
        // The outline and fill are painted by hand from the palette, so a theme change needs an
        // explicit repaint.
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { update(); });
    }

    void setInputEnabled(bool enabled) {
        tick_->setEnabled(enabled && preview_.inFile > 0);
        strategies_->setEnabled(enabled);
    }
    QCheckBox* tick() const { return tick_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const TvlPalette& palette = tvlPalette();
        QPainterPath path;
        // The half-pixel inset centres a 1 px outline on whole pixels, which keeps its straight
        // edges sharp.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(path, palette.surface);
        p.setPen(QPen(tick_->isChecked() ? palette.accent : palette.border, tick_->isChecked() ? 2 : 1));
        p.drawPath(path);
    }

private:
    void refresh() {
        // The choice of strategy matters only where the file overlaps with what is here. With no
        // overlap the chips stay hidden and the category goes into the plan as keepMine.
        strategies_->setVisible(tick_->isChecked() && (preview_.alreadyHere > 0 || preview_.lookSame > 0));
        update();
    }

    // Held by value, because the tile outlives the ImportPreview reference that showPreview was
    // given.
    CategoryPreview preview_;
    Choice choose_;
    QCheckBox* tick_ = nullptr;
    QWidget* strategies_ = nullptr;
    ChipGroup* group_ = nullptr;
    // The strategy behind each chip, in the same order as the chips in group_.
    QList<ImportStrategy> strategyOf_;
};

}  // namespace

ImportScreen::ImportScreen(ProviderScope& scope, std::shared_ptr<const ProfilePayload> payload,
                           QString targetProfileUuid, QStringList unreadSections, QWidget* parent)
    : ConsumerWidget(scope, parent),
      payload_(std::move(payload)),
      target_(std::move(targetProfileUuid)),
      unread_(std::move(unreadSections)) {
    setObjectName(QStringLiteral("importScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    appBar_ = new AppBar(QStringLiteral("Open a package"), this);
    appBar_->setObjectName(QStringLiteral("importAppBar"));
    outer->addWidget(appBar_);

    // The order in which pages are added matters: 0 is loading, 1 the error and 2 the preview.
    // showError and showPreview switch by these numbers, and page 0 shows first because a stacked
    // widget starts on the first page it gets.
    body_ = new QStackedWidget(this);
    auto* loading = new QWidget(body_);
    auto* ll = new QVBoxLayout(loading);
    auto* ring = new CircularProgress(32, loading);
    ring->setObjectName(QStringLiteral("importLoading"));
    ll->addWidget(ring, 0, Qt::AlignCenter);
    body_->addWidget(loading);

    auto* errorPage = new QWidget(body_);
    auto* el = new QVBoxLayout(errorPage);
    el->setContentsMargins(24, 24, 24, 24);
    error_ = new StyledLabel({}, &TvlTextTheme::bodyMedium, &TvlPalette::danger, errorPage, QStringLiteral("importError"));
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    el->addWidget(error_);
    el->addStretch(1);
    body_->addWidget(errorPage);

    auto* scroll = new QScrollArea(body_);
    scroll->setObjectName(QStringLiteral("importScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the holder leave their backgrounds unfilled, so the colour painted by
    // paintEvent shows through.
    scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* content = new QWidget;
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    setCentredColumn(holder, content, 720, {16, 16, 16, 32});
    scroll->setWidget(holder);
    body_->addWidget(scroll);
    outer->addWidget(body_, 1);

    progressTimer_.setInterval(100);
    // The bar is fed by polling the shared counters ten times a second. It stays where it is until
    // a total is known, which also avoids dividing by zero; 30 done of 120 sets it to 0.25.
    connect(&progressTimer_, &QTimer::timeout, this, [this] {
        if (!progress_ || !bar_) return;
        const qint64 total = progress_->total.load();
        if (total > 0) bar_->setValue(double(progress_->done.load()) / double(total));
    });

    QPointer<ImportScreen> self(this);
    QFuture<ImportPreview> future;
    // A failure can come as an exception from the call itself or later through the future. Both
    // end on the error page with the same wording.
    try {
        future = read(profileTransferRepositoryProvider)->preview(payload_, target_, unread_);
    } catch (const std::exception& e) {
        showError(QStringLiteral("That package could not be read: ") + errorText(e));
        return;
    }
    whenDone(
        future, this, [this](const ImportPreview& preview) { showPreview(preview); },
        [this](std::exception_ptr e) { showError(QStringLiteral("That package could not be read: ") + errorText(e)); });
}

ImportScreen::~ImportScreen() {
    // An import still running when the page goes is stopped and rolled back.
    if (progress_) progress_->stop = true;
}

void ImportScreen::showError(const QString& text) {
    // The error page is final for this screen: only showPreview switches to the tiles, and it runs
    // just once, when the preview arrives.
    error_->setText(text);
    body_->setCurrentIndex(1);
}

void ImportScreen::showPreview(const ImportPreview& preview) {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("importHeader"));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    hl->addWidget(new StyledLabel(preview.profile.displayName, &TvlTextTheme::titleMedium, &TvlPalette::text, header, QStringLiteral("importName")));
    hl->addWidget(new StyledLabel(import_texts::made(preview), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, header, QStringLiteral("importMade")));
    if (preview.carriesHealthInformation()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(glyphLabel(QStringLiteral("health_and_safety"), &TvlPalette::warning, 18, header));
        row->addWidget(new StyledLabel(QStringLiteral("This package contains health information."), &TvlTextTheme::bodySmall, &TvlPalette::warning, header, QStringLiteral("importHealth")),
                       1);
        hl->addLayout(row);
    }
    hl->addWidget(new StyledLabel(QStringLiteral("These records will be written against the profile you are signed in to on "
                                            "this device, whatever name the file carries."), &TvlTextTheme::bodySmall, &TvlPalette::text, header, QStringLiteral("importTarget")));
    column_->addWidget(header);

    QWidget* previous = nullptr;
    for (const CategoryPreview& p : preview.categories) {
        // Copied so that the callback can capture it by value, since `p` refers into a preview
        // that need not exist when a tile is ticked later.
        const ImportCategory category = p.category;
        auto* tile = new ImportCategoryTile(p, [this, category](std::optional<ImportStrategy> s) { choose(category, s); },
                                            nullptr);
        // Adding the tile to the column first puts its tick in the same window as the previous
        // one, which setTabOrder requires. The chain runs from tick to tick and ends at the import
        // button.
        column_->addWidget(tile);
        tiles_ << tile;
        if (previous) setTabOrder(previous, tile->tick());
        previous = tile->tick();
    }
    const QString unread = import_texts::unreadSections(preview.unreadSections);
    if (!unread.isEmpty())
        column_->addWidget(new StyledLabel(unread, &TvlTextTheme::bodySmall, &TvlPalette::warning, nullptr, QStringLiteral("importUnread")));

    auto* actions = new QWidget;
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 8, 0, 0);
    al->setSpacing(8);
    // Created without text, because updateButton sets the wording and the enabled state at the end
    // of this method.
    import_ = new TvlButton(QString(), TvlButton::Variant::filled, actions);
    import_->setObjectName(QStringLiteral("importApply"));
    connect(import_, &QAbstractButton::clicked, this, [this] { runImport(); });
    cancel_ = new TvlButton(QStringLiteral("Cancel"), TvlButton::Variant::text, actions);
    cancel_->setObjectName(QStringLiteral("importCancel"));
    cancel_->hide();
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (progress_) progress_->stop = true;
    });
    al->addWidget(import_);
    al->addWidget(cancel_);
    al->addStretch(1);
    column_->addWidget(actions);
    bar_ = new LinearProgress;
    bar_->setObjectName(QStringLiteral("importProgress"));
    bar_->hide();
    column_->addWidget(bar_);
    column_->addWidget(new StyledLabel(QStringLiteral("Nothing has been written yet. Everything above is what the file holds "
                                                 "compared with what is already here."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, nullptr, QStringLiteral("importNothingYet")));
    column_->addStretch(1);
    if (previous) setTabOrder(previous, import_);
    // This must come after import_, cancel_ and bar_ have all been created. updateButton tests
    // only import_ for null and then uses the other two.
    updateButton();
    body_->setCurrentIndex(2);
}

void ImportScreen::choose(ImportCategory category, std::optional<ImportStrategy> strategy) {
    // A category is in the map exactly while it is ticked, so the map's size is the count on the
    // button and an empty map means there is nothing to import.
    if (strategy)
        strategies_[category] = *strategy;
    else
        strategies_.erase(category);
    updateButton();
}

void ImportScreen::updateButton() {
    // The controls do not exist until the preview has arrived.
    if (!import_) return;
    import_->setText(import_texts::importButton(int(strategies_.size()), importing_));
    import_->setEnabled(!importing_ && !strategies_.empty());
    // tiles_ holds plain QWidget pointers, as the tile type is local to this source file. The cast
    // holds because showPreview adds nothing but ImportCategoryTile objects to the list.
    for (QWidget* tile : tiles_) static_cast<ImportCategoryTile*>(tile)->setInputEnabled(!importing_);
    cancel_->setVisible(importing_);
    bar_->setVisible(importing_);
}

void ImportScreen::runImport() {
    // Guards against a second run as well as an empty plan, whatever state the button is in.
    if (importing_ || strategies_.empty()) return;
    importing_ = true;
    // A new object for each run, so a stop request from a cancelled import does not carry over to
    // the next attempt. It must be set before the timer starts and before apply receives it.
    progress_ = std::make_shared<TransferProgress>();
    bar_->setValue(0.0);
    updateButton();
    progressTimer_.start();
    QFuture<ImportResult> future;
    try {
        future = read(profileTransferRepositoryProvider)->apply(payload_, ImportPlan{target_, strategies_}, progress_);
    } catch (const std::exception& e) {
        // The call failed before there was a future to wait for, so neither callback below will
        // run and the state has to be put back here. Leaving importing_ set would keep Escape
        // blocked on the error page.
        importing_ = false;
        progressTimer_.stop();
        showError(QStringLiteral("The import did not finish: ") + errorText(e) + QStringLiteral(". Nothing was changed."));
        return;
    }
    whenDone(
        future, this,
        [this](const ImportResult& result) {
            // importing_ stays true after a success. The import button therefore stays disabled
            // while the notes dialog is open, and the same package cannot be applied twice from
            // this page.
            progressTimer_.stop();
            progress_.reset();
            finish(result);
        },
        [this](std::exception_ptr e) {
            progressTimer_.stop();
            progress_.reset();
            importing_ = false;
            // Rethrowing is the way to learn the type held in an exception_ptr. A cancelled import
            // returns to the preview with the user's choices intact and only a brief message,
            // while other failures fall through to the error page.
            try {
                std::rethrow_exception(e);
            } catch (const ImportCancelled& cancelled) {
                updateButton();
                OverlayHost::of(this).showSnackBar(cancelled.message());
                return;
            } catch (...) {
            }
            showError(QStringLiteral("The import did not finish: ") + errorText(e) +
                      QStringLiteral(". Nothing was changed."));
        });
}

void ImportScreen::finish(const ImportResult& result) {
    QStringList notes;
    // Notes from all categories are gathered into one list, in the order of the outcomes.
    for (const CategoryOutcome& o : result.outcomes) notes += o.notes;
    QPointer<ImportScreen> self(this);
    // The result is captured by value because the callback may run long after this method returns,
    // when the dialog closes. The guarded pointer covers the page being deleted in the meantime.
    auto done = [self, result] {
        if (!self) return;
        Q_EMIT self->imported(result);
        // The page pops only itself. If it is not on a stack, or another page lies above it, the
        // signal alone reports the result.
        if (PageStack* stack = PageStack::of(self); stack && stack->top() == self)
            stack->pop(QVariant::fromValue(result));
    };
    if (notes.isEmpty()) {
        done();
        return;
    }
    auto* content = new QScrollArea;
    content->setObjectName(QStringLiteral("importNotes"));
    content->setFrameShape(QFrame::NoFrame);
    content->setWidgetResizable(true);
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    for (const QString& note : notes)
        ll->addWidget(new StyledLabel(QStringLiteral("\u2022 ") + note, &TvlTextTheme::bodyMedium, &TvlPalette::text, list, QStringLiteral("importNote")));
    ll->addStretch(1);
    content->setWidget(list);
    TvlDialog* dialog = OverlayHost::of(this).showDialog(content, QStringLiteral("Imported, with some things left out"));
    dialog->addButton(QStringLiteral("Close"), TvlDialog::Role::primary);
    // With notes to read, the signal and the pop wait until the dialog has finished, however it
    // was closed. Without notes they happen at once.
    connect(dialog, &ModalLayer::finished, this, [done](const QVariant&) { done(); });
}

void ImportScreen::keyPressEvent(QKeyEvent* event) {
    // Returning without ignoring the event leaves it accepted, so Escape does not travel on to a
    // parent widget that might close the page.
    if (importing_ && event->key() == Qt::Key_Escape) return;  // the import finishes or is cancelled first
    if (!popOnEscape(this, event)) ConsumerWidget::keyPressEvent(event);
}

void ImportScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

void ImportScreen::showEvent(QShowEvent* event) {
    ConsumerWidget::showEvent(event);
    // Done on show rather than in the constructor, because the page can be put on a stack only
    // after it has been built.
    showBackWhenPushed(this, appBar_);
}

QFuture<OpenedProfilePackage> openProfilePackage(const QString& path, const QDateTime& now) {
    // The path and the time are captured by value, since the work may run after the caller's
    // references have ended.
    return onPool([path, now] {
        const QByteArray bytes = ProfilePayload::readFileBytes(path);
        OpenedProfilePackage out;
        out.payload = std::make_shared<const ProfilePayload>(ProfilePayload::decode(bytes, now));
        // Both steps work on the same bytes from a single read, so the list of unread sections
        // matches the payload even if the file on disk changes in between.
        out.unread = ProfilePayload::unreadCategories(bytes);
        return out;
    });
}

QString profilePackageOpenError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ProfilePackageException& refused) {
        // A ProfilePackageException brings its own wording for the user, so it is shown as it is.
        // Other errors get a lead-in that says what failed.
        return refused.message();
    } catch (...) {
        return QStringLiteral("That file could not be read: ") + errorText(error);
    }
}

}  // namespace tvl
