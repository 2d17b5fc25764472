/*
 * Builds the library's two pages, the searchable list of articles and the page of a single one,
 * from values watched in the provider scope. Typing goes through the debounce into the search
 * provider, and rebuild then picks one page of a stack: spinner, message, empty state, categories
 * or results. Choosing a row in either kind of list pushes an article page on the page stack. That
 * page lays its column out again only when something it shows has changed, while the bookmark
 * button is updated on its own. Both constructors call rebuild last, because it uses the widgets
 * and fields set up before it.
 */
#include "features/knowledge/knowledge_screen.h"

#include "features/common/evidence_badge.h"
#include "features/common/page_navigation.h"
#include "features/common/search_debounce.h"
#include "features/common/write_action.h"
#include "features/knowledge/article_markup.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/centred_column.h"
#include "platform/ui/circular_progress.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/sliced_build.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/knowledge/knowledge_providers.h"
#include "state/services/platform_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tvl {

namespace {

constexpr int kColumnMax = 720;
constexpr Qt::TextInteractionFlags kSelectable = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// Hands back the label it was given, so a call can be wrapped round a new label right where it is
// added to a layout.
StyledLabel* selectable(StyledLabel* label) {
    label->setTextInteractionFlags(kSelectable);
    return label;
}

// The page background behind a scrolling column.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tvlPalette().background);
    }
};

// A scroll area whose content is a column at most 720 wide, centred, with the page's margins.
QScrollArea* centredScroller(QWidget* column, QWidget* parent, const QString& name) {
    // Made without a parent because setWidget below gives the holder to the scroll area, which
    // then owns it.
    auto* holder = new Backdrop(nullptr);
    setCentredColumn(holder, column, kColumnMax, {16, 16, 16, 24});
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    // The holder follows the viewport's width, which is what gives the column something to be
    // centred in. With the horizontal bar off, content has to wrap: whatever is wider than the
    // viewport is cut off, not scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// A glyph at the start of a line edit, centred on its height, with the text starting after it. (An action icon
// would sit where the style puts it, which ignores the field's padding.)
class LeadingGlyph final : public QObject {
public:
    LeadingGlyph(QLineEdit* field, const QString& glyph)
        : QObject(field), field_(field), label_(glyphLabel(glyph, &TvlPalette::textMuted, 18, field)) {
        // A click on the glyph goes through to the field and puts the cursor there.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        field->setTextMargins(kRoom, 0, 0, 0);
        // The field is also this object's parent, so the filter goes when the field goes and
        // field_ is valid for as long as events arrive.
        field->installEventFilter(this);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, &LeadingGlyph::place);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only watches: returning false lets the field handle its own resize as usual.
        if (watched == field_ && event->type() == QEvent::Resize) place();
        return false;
    }

private:
    // kInset is the glyph's left edge inside the field. kRoom is the text margin that pushes the
    // typed text to the right of it, and has to grow if the glyph does.
    static constexpr int kInset = 12;
    static constexpr int kRoom = 26;

    // Centres by the label's current height: a label 20 high in a field 40 high goes to y = 10. It
    // has to run again whenever either height may have changed, hence the calls on resize and on a
    // theme change.
    void place() { label_->move(kInset, (field_->height() - label_->height()) / 2); }

    QLineEdit* field_;
    QLabel* label_;
};

// A centred spinner, for a load under way.
QWidget* loadingPage(QWidget* parent, const QString& name) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* spinner = new CircularProgress(32, page);
    spinner->setObjectName(name);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

// A centred, selectable message (a load failure, a missing article, no match).
QWidget* messagePage(QWidget* parent, const QString& name, QLabel** label) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    *label = selectable(new StyledLabel(QString(), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, page, name));
    (*label)->setAlignment(Qt::AlignCenter);
    // The label stays a direct child of the page. KnowledgeScreen::showMessage finds the page to
    // show through the label's parentWidget, so a widget put between the two would break it.
    layout->addWidget(*label, 0, Qt::AlignCenter);
    return page;
}

// An article's row: its title, its summary under it and its evidence grade in the grade's colour at the right.
QVariant knowledgeArticleData(const KnowledgeArticle& article, int role) {
    // One function answers for the rows of the categories and of the search results alike, so a
    // change here shows in both. A role not listed gets an invalid QVariant, which tells the view
    // there is nothing for it.
    switch (role) {
        case RowDelegate::headlineRole: return article.title;
        case RowDelegate::supportingRole: return article.summary;
        case RowDelegate::trailingRole: return evidenceBadgeText(article.evidenceStrength).label;
        case RowDelegate::trailingColorRole: return evidenceColor(article.evidenceStrength);
        // The row has room for one line of the summary; a screen reader reads the whole of it.
        case Qt::ToolTipRole: return evidenceBadgeText(article.evidenceStrength).description;
        // Read out as one text, for example "Title, Grade. Summary", since the grade is otherwise
        // only a short label at the row's right.
        case Qt::AccessibleTextRole:
            return article.title + QStringLiteral(", ") + evidenceBadgeText(article.evidenceStrength).label +
                   QStringLiteral(". ") + article.summary;
        default: return {};
    }
}

KnowledgeRowsModel* knowledgeRowsModel(QObject* parent) {
    // The uuid is what identifies a row, so an article whose title or summary changes still counts
    // as the same row.
    return new KnowledgeRowsModel([](const KnowledgeArticle& a) { return a.uuid; }, knowledgeArticleData, parent);
}

// The not-finished-installing state: an open book, the title and what to do.
QWidget* emptyLibraryPage(QWidget* parent) {
    auto* page = new EmptyState(QStringLiteral("menu_book"), QStringLiteral("The Knowledge Centre has not finished installing"),
                                QStringLiteral("Reopening the app will retry."), parent);
    page->setObjectName(QStringLiteral("knowledgeEmpty"));
    page->setPartNames(QStringLiteral("knowledgeEmpty"));
    page->textLabel()->setObjectName(QStringLiteral("knowledgeEmptyHint"));
    page->setContentsMargins(24, 24, 24, 24);
    return page;
}

// A hairline across the column.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), tvlPalette().border);
    }
};

// The practical advice: a tinted box with an accent bar on its left edge, a lightbulb and the text.
class PracticalBox final : public QWidget {
public:
    PracticalBox(const QString& text, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("knowledgePractical"));
        auto* row = new QHBoxLayout(this);
        // The left margin of 16 is the 4 of the accent bar plus 12 of air, which matches the 12 on
        // the other sides.
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(12);
        row->addWidget(glyphLabel(QStringLiteral("lightbulb"), &TvlPalette::accent, 20, this), 0, Qt::AlignTop);
        row->addWidget(selectable(new StyledLabel(text, &TvlTextTheme::bodyMedium, &TvlPalette::text, this, QStringLiteral("knowledgePracticalText"))),
                       1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = tvlPalette().accent;
        // The tint is made from the palette at each paint, so it follows a change of theme without
        // being stored.
        tint.setAlphaF(0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Painted after the tint so that the bar is in the full accent colour. It is square and
        // covers the first 4 pixels, inside the box's corner radius of 8.
        p.fillRect(QRect(0, 0, 4, height()), tvlPalette().accent);
    }
};

// One paragraph of the body: its runs as one selectable text, bold runs built from escaped text.
QLabel* inlineParagraph(const QString& line, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("articleParagraph"));
    // Set outright instead of leaving QLabel to guess the format from the text. The escaping in
    // inlineRichText counts on it: read as plain text, the tags and entities would show as typed.
    label->setTextFormat(Qt::RichText);
    label->setText(inlineRichText(line));
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(kSelectable);
    followTextStyle(*label, &TvlTextTheme::bodyMedium, &TvlPalette::text);
    return label;
}

// The body text, block by block.
class ArticleMarkupView final : public QWidget {
    Q_OBJECT
public:
    // The body is read once, here. There is no way to change the text afterwards; a changed
    // article gets a new view through articleBody.
    ArticleMarkupView(const QString& body, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("articleBody"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        for (const ArticleBlock& block : articleBlocks(body)) {
            switch (block.kind) {
                case ArticleBlock::Kind::gap:
                    column->addSpacing(12);
                    break;
                case ArticleBlock::Kind::heading:
                    // Comes on top of a gap: a blank line before a heading gives 12 + 12 = 24,
                    // besides the layout's own spacing.
                    column->addSpacing(12);
                    column->addWidget(new StyledLabel(block.text, &TvlTextTheme::titleMedium, &TvlPalette::text, this, QStringLiteral("articleHeading")));
                    break;
                case ArticleBlock::Kind::bullet: {
                    auto* row = new QHBoxLayout;
                    row->setContentsMargins(8, 0, 0, 0);
                    row->setSpacing(8);
                    auto* dot = new StyledLabel(QStringLiteral("\u2022"), &TvlTextTheme::bodyMedium, &TvlPalette::accent, this, QStringLiteral("articleBullet"));
                    dot->setWordWrap(false);
                    // Kept at the top so that the dot stays beside the first line when the item
                    // wraps. The text beside it has the stretch and takes the rest of the width.
                    row->addWidget(dot, 0, Qt::AlignTop);
                    row->addWidget(inlineParagraph(block.text, this), 1);
                    column->addLayout(row);
                    break;
                }
                case ArticleBlock::Kind::paragraph:
                    column->addWidget(inlineParagraph(block.text, this));
                    break;
            }
        }
    }
};

// The page under the app bar: title, badge, summary, advice, body, sources and the closing note.
QWidget* articleBody(const KnowledgeArticleDetail& detail) {
    // Nothing here reads isFavourite, updatedAt or revision, and showDetail relies on that to keep
    // a column when only those differ. A field that starts being shown here must not be among the
    // ones withoutBookmark blanks.
    const KnowledgeArticle& a = detail.article;
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("knowledgeArticleBody"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    // With no spacing of its own, the layout has just the gaps added by hand. An optional part
    // brings its gap along, so an article without advice does not get 16 twice between summary and
    // body.
    layout->setSpacing(0);
    layout->addWidget(selectable(new StyledLabel(a.title, &TvlTextTheme::headlineSmall, &TvlPalette::text, column, QStringLiteral("articleTitle"))));
    layout->addSpacing(8);
    layout->addWidget(new EvidenceStrengthBadge(a.evidenceStrength, column), 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(selectable(new StyledLabel(a.summary, &TvlTextTheme::titleSmall, &TvlPalette::textMuted, column, QStringLiteral("articleSummary"))));
    layout->addSpacing(16);
    if (a.practicalApplication) {
        layout->addWidget(new PracticalBox(*a.practicalApplication, column));
        layout->addSpacing(16);
    }
    layout->addWidget(new ArticleMarkupView(a.body, column));
    // The divider and heading belong to the list and are left out with it. The closing note below
    // is added either way.
    if (!detail.sources.isEmpty()) {
        layout->addSpacing(24);
        layout->addWidget(new Divider(column));
        layout->addSpacing(16);
        layout->addWidget(new StyledLabel(QStringLiteral("Sources"), &TvlTextTheme::titleMedium, &TvlPalette::text, column, QStringLiteral("articleSourcesHeading")));
        layout->addSpacing(8);
        for (const EvidenceSource& source : detail.sources) {
            layout->addWidget(selectable(new StyledLabel(sourceLine(source), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, column, QStringLiteral("articleSource"))));
            layout->addSpacing(6);
        }
    }
    layout->addSpacing(24);
    layout->addWidget(new StyledLabel(QStringLiteral("General information about training, not medical advice. Nothing here "
                                            "diagnoses or treats a condition, and nothing here changes a figure this "
                                            "app calculates for you."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, column, QStringLiteral("articleNote")));
    return column;
}

// The detail as far as the page shows it: the bookmark and the time stamps it writes are left out.
KnowledgeArticleDetail withoutBookmark(KnowledgeArticleDetail detail) {
    // Works on its own copy, taken by value. Two details that differ just in these three fields
    // compare equal afterwards, for example the same article before and after it is bookmarked.
    detail.article.isFavourite = false;
    detail.article.updatedAt = 0;
    detail.article.revision = 0;
    return detail;
}

}  // namespace

void openKnowledgeArticle(QWidget* from, ProviderScope& scope, const QString& articleUuid) {
    PageStack* stack = from ? PageStack::of(from) : nullptr;
    // Without a widget, or with one that is on no page stack, the call does nothing, and no screen
    // is created that would have no owner.
    if (!stack) return;
    auto* screen = new KnowledgeArticleScreen(scope, articleUuid);
    stack->push(screen);
    // Comes after the push, when the screen has its place in the stack. With the focus on it, its
    // keyPressEvent gets Escape.
    screen->setFocus(Qt::OtherFocusReason);
}

// --- KnowledgeScreen -------------------------------------------------------------------------------------------------

KnowledgeScreen::KnowledgeScreen(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    // The order matters in places: the results model has to exist before articleList connects to
    // it, and the pages, the debounce and the kept text have to be in place before rebuild runs at
    // the end.
    setObjectName(QStringLiteral("knowledgeScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 12, 16, 8);
    barRow->setSpacing(4);
    field_ = new QLineEdit(bar);
    field_->setObjectName(QStringLiteral("knowledgeSearchField"));
    field_->setPlaceholderText(QStringLiteral("Search the Knowledge Centre"));
    field_->setAccessibleName(QStringLiteral("Search the Knowledge Centre"));
    field_->setClearButtonEnabled(false);
    new LeadingGlyph(field_, QStringLiteral("search"));
    barRow->addWidget(field_, 1);
    clear_ = new IconButton(icon(u"close"), QStringLiteral("Clear search"), bar);
    clear_->setObjectName(QStringLiteral("knowledgeSearchClear"));
    clear_->hide();
    barRow->addWidget(clear_);
    outer->addWidget(bar);

    body_ = new QStackedWidget(this);
    body_->setObjectName(QStringLiteral("knowledgeBody"));
    loading_ = loadingPage(body_, QStringLiteral("knowledgeLoading"));
    body_->addWidget(loading_);
    // Also fills in message_, the label whose text showMessage sets. The page itself is not kept
    // in a field.
    body_->addWidget(messagePage(body_, QStringLiteral("knowledgeMessage"), &message_));
    empty_ = emptyLibraryPage(body_);
    body_->addWidget(empty_);
    // The results are one view over one model: a new search changes its rows, never the widgets.
    results_ = new Backdrop(body_);
    results_->setObjectName(QStringLiteral("knowledgeResults"));
    resultsModel_ = knowledgeRowsModel(this);
    resultsList_ = articleList(resultsModel_, results_, QStringLiteral("knowledgeResultsList"));
    setCentredColumn(results_, resultsList_, kColumnMax, {16, 8, 16, 0});
    body_->addWidget(results_);
    outer->addWidget(body_, 1);

    debounce_ = new SearchDebounce(
        read(clockProvider), [this](const QString& text) { notifier(knowledgeSearchProvider).set(text); }, this);
    // textEdited is sent for the user's own edits and not for setText or clear. Putting the kept
    // text back below therefore starts no search, and clearSearch does not schedule one.
    connect(field_, &QLineEdit::textEdited, this, &KnowledgeScreen::searchChanged);
    connect(clear_, &QAbstractButton::clicked, this, &KnowledgeScreen::clearSearch);
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, qOverload<>(&QWidget::update));

    // The field says what the kept search text is, so reopened results never stand for a text no one can see.
    const QString kept = read(knowledgeSearchProvider);
    field_->setText(kept);
    clear_->setVisible(!kept.isEmpty());
    // Giving the screen the focus puts the cursor in the search field.
    setFocusProxy(field_);
    rebuild();
}

KnowledgeScreen::~KnowledgeScreen() = default;

// The clear button follows each keystroke at once, while the search itself waits for the debounce.
// Blanks alone show the button too, although rebuild treats such a text as no search.
void KnowledgeScreen::searchChanged(const QString& text) {
    clear_->setVisible(!text.isEmpty());
    debounce_->schedule(text);
}

void KnowledgeScreen::clearSearch() {
    // Has to come first: a text still held back would otherwise reach the provider after the
    // clearing and bring the old search back.
    debounce_->cancel();
    field_->clear();
    // Done by hand, because clearing the field from code does not send textEdited and so never
    // gets to searchChanged.
    clear_->hide();
    // Set directly and not through the debounce, so the categories need not wait for the quiet
    // time.
    notifier(knowledgeSearchProvider).set(QString());
    // The button just pressed is hidden now, so the focus goes to the field, ready for the next
    // search.
    field_->setFocus(Qt::OtherFocusReason);
}

void KnowledgeScreen::rebuild() {
    // The library is read only once the start-up's install of it has ended.
    const AsyncValue<ContentInstallReport>& install = watch(contentInstallProvider);
    // Each state returns early, and the providers further down are watched only when the code gets
    // to them. Until the install ends, neither the categories nor the results are asked for.
    if (install.isLoading()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    // A failed install shows the same page as a library with no categories, with its hint about
    // reopening the app, and not the error text.
    if (install.hasError()) {
        body_->setCurrentWidget(empty_);
        return;
    }
    const QString& text = watch(knowledgeSearchProvider);
    // Trimmed just for this test: a search of blanks shows the categories. The message for no
    // match quotes the text as it was typed.
    if (text.trimmed().isEmpty()) {
        const AsyncValue<QList<KnowledgeSection>>& sections = watch(knowledgeSectionsProvider);
        if (sections.isLoading()) return body_->setCurrentWidget(loading_);
        if (sections.hasError()) {
            return showMessage(QStringLiteral("The Knowledge Centre could not load: ") + sections.errorText());
        }
        if (sections.value().isEmpty()) return body_->setCurrentWidget(empty_);
        return showSections(sections.value());
    }
    // Watched only while there is a search text; the categories are watched only while there is
    // none.
    const AsyncValue<QList<KnowledgeArticle>>& results = watch(knowledgeResultsProvider);
    if (results.isLoading()) return body_->setCurrentWidget(loading_);
    if (results.hasError()) return showMessage(results.errorText());
    if (results.value().isEmpty()) {
        return showMessage(QStringLiteral("Nothing in the Knowledge Centre matches \u201C") + text +
                           QStringLiteral("\u201D."));
    }
    showResults(results.value());
}

void KnowledgeScreen::showMessage(const QString& text) {
    message_->setText(text);
    // Goes through the label's parent, the page messagePage made, and relies on the label being
    // its direct child.
    body_->setCurrentWidget(message_->parentWidget());
}

RowListView* KnowledgeScreen::articleList(KnowledgeRowsModel* model, QWidget* parent, const QString& name) {
    auto* list = new RowListView(parent);
    list->setObjectName(name);
    list->setModel(model);
    // Looks the article up in the model when a row is chosen, so a list whose rows have been
    // replaced opens what it shows now. The range check drops a row number the model no longer
    // has.
    connect(list, &RowListView::rowChosen, this, [this, model](int row) {
        if (row >= 0 && row < model->rowCount()) openKnowledgeArticle(this, scope(), model->at(row).uuid);
    });
    return list;
}

// Lays the categories out on the first call only. Later calls just bring the same page up again,
// so coming back from a search finds the widgets as they were left.
void KnowledgeScreen::showSections(const QList<KnowledgeSection>& sections) {
    if (!sectionsBuilt_) {
        // Set before any category is made. A rebuild that comes while the later ones are still
        // being built must not start a second column.
        sectionsBuilt_ = true;
        auto* column = new QWidget();
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Goes in first and stays last: blocks are inserted at count() - 1. With the stretch alone
        // that is index 0, with two blocks already there it is index 2, so the categories keep
        // their order and short content stays at the top.
        layout->addStretch(1);
        // The column grows downwards as its categories are made: only what each adds is painted, not the rows
        // above it again at every turn.
        column->setAttribute(Qt::WA_StaticContents);
        sections_ = centredScroller(column, body_, QStringLiteral("knowledgeSections"));
        sections_->widget()->setAttribute(Qt::WA_StaticContents);
        body_->addWidget(sections_);
        body_->setCurrentWidget(sections_);
        // The library has a handful of categories: a heading for each over a list of its articles as rows, each
        // list as tall as its rows inside the page's scrolling. The first categories fill the screen; the ones
        // below it are made in later turns, so that opening the screen never holds the window up for long.
        sectionsBuild_ = new SlicedBuild(sections_);
        for (const KnowledgeSection& section : sections) {
            // The section is captured by copy because the step may run in a later turn, when the
            // list passed to showSections may be gone. Column and layout are captured as pointers,
            // so they have to live until the build is done.
            sectionsBuild_->add([this, column, layout, section] {
                auto* block = new QWidget(column);
                block->setObjectName(QStringLiteral("knowledgeSection_") + section.category.key);
                auto* blockLayout = new QVBoxLayout(block);
                blockLayout->setContentsMargins(0, 8, 0, 8);
                blockLayout->setSpacing(8);
                blockLayout->addWidget(new StyledLabel(section.category.name, &TvlTextTheme::titleLarge,
                                                       &TvlPalette::text, block,
                                                       QStringLiteral("knowledgeSectionName")));
                if (section.category.description) {
                    blockLayout->addWidget(new StyledLabel(*section.category.description, &TvlTextTheme::bodySmall,
                                                           &TvlPalette::textMuted, block,
                                                           QStringLiteral("knowledgeSectionDescription")));
                }
                // Each category has a model of its own, parented to its block, so the rows belong
                // to the widgets that show them.
                KnowledgeRowsModel* model = knowledgeRowsModel(block);
                model->setRows(section.articles);
                RowListView* list =
                    articleList(model, block, QStringLiteral("knowledgeSectionArticles_") + section.category.key);
                list->setFitsRows(true);
                blockLayout->addWidget(list);
                // While the column grows, its layout gives the categories above a few pixels more or less for a
                // moment: only those pixels are painted again, not their rows.
                block->setAttribute(Qt::WA_StaticContents);
                // Above the stretch that closes the column.
                layout->insertWidget(layout->count() - 1, block);
            });
        }
        // Started once every category is queued, in the order they came in, which is the order
        // they have on the page.
        sectionsBuild_->start();
    }
    body_->setCurrentWidget(sections_);
}

void KnowledgeScreen::showResults(const QList<KnowledgeArticle>& articles) {
    // A new answer starts at its top; the same answer again (a bookmark elsewhere) leaves the view where it is.
    const bool fresh = body_->currentWidget() != results_ || resultsModel_->rows() != articles;
    // When the rows are about to be replaced by another answer, the keyboard goes back to the
    // search field instead of staying on a row of the old one.
    if (fresh && resultsList_->hasFocus()) field_->setFocus(Qt::OtherFocusReason);
    // Has to stay below the line that works out fresh: after this call the comparison would set
    // the new rows against themselves and a new answer would pass for the old one.
    resultsModel_->setRows(articles);
    if (fresh) resultsList_->scrollToTop();
    body_->setCurrentWidget(results_);
}

bool KnowledgeScreen::isListBuilt() const {
    // The results are judged by their model, the categories by their sliced build. With a spinner,
    // a message or the empty state up, the answer is false.
    if (body_->currentWidget() == results_) return resultsModel_->status() == ListModelBase::Status::ready;
    // sectionsBuild_ is null until showSections has run once; testing sectionsBuilt_ first keeps
    // it from being used before that.
    return sectionsBuilt_ && sectionsBuild_->isFinished() && body_->currentWidget() == sections_;
}

void KnowledgeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), tvlPalette().background);
}

// --- KnowledgeArticleScreen ------------------------------------------------------------------------------------------

KnowledgeArticleScreen::KnowledgeArticleScreen(ProviderScope& scope, QString articleUuid, QWidget* parent)
    : RecordPage(scope, QStringLiteral("knowledgeArticle"), QStringLiteral("Knowledge"), parent,
                 &TvlTextTheme::bodyMedium),
      uuid_(std::move(articleUuid)) {
    setObjectName(QStringLiteral("knowledgeArticleScreen"));
    // The width includes the side margins set on the next line: 720 + 16 + 16 = 752 leaves 720 for
    // the text, the same column as on the search screen.
    setMaxContentWidth(kColumnMax + 32);
    setColumnSpacing(QMargins(16, 16, 16, 24), 0);
    // Lets the page itself hold the keyboard focus, by click or by Tab, so that keyPressEvent
    // works without a focused child.
    setFocusPolicy(Qt::StrongFocus);
    rebuild();
}

KnowledgeArticleScreen::~KnowledgeArticleScreen() = default;

void KnowledgeArticleScreen::rebuild() {
    const AsyncValue<std::optional<KnowledgeArticleDetail>>& detail = watch(knowledgeArticleProvider(uuid_));
    if (detail.isLoading()) {
        // A reload after a bookmark keeps the page that is up; only the first load shows the spinner.
        if (!laidOut_) showLoading();
        return;
    }
    if (detail.hasError()) {
        appBar()->setTitle(QStringLiteral("Knowledge"));
        // With no article to act on, the button goes away and toggleBookmark does nothing.
        setBookmark(std::nullopt);
        // The message takes the place of the column, so the record of what is laid out has to go
        // as well. Otherwise the same article coming back would compare equal and not be built
        // again.
        laidOut_.reset();
        showMessage(detail.errorText(), true);
        return;
    }
    showDetail(detail.value());
}

void KnowledgeArticleScreen::showDetail(const std::optional<KnowledgeArticleDetail>& detail) {
    // The load worked but found no article with this uuid. The page is reset just as after an
    // error.
    if (!detail) {
        appBar()->setTitle(QStringLiteral("Knowledge"));
        setBookmark(std::nullopt);
        laidOut_.reset();
        showMessage(QStringLiteral("This article no longer exists."), true);
        return;
    }
    appBar()->setTitle(detail->category ? detail->category->name : QStringLiteral("Knowledge"));
    // Updated on every pass, outside the comparison below, because that comparison leaves the
    // bookmark out on purpose.
    setBookmark(detail->article.isFavourite);
    KnowledgeArticleDetail shown = withoutBookmark(*detail);
    // After a bookmark the reloaded detail differs only in blanked fields, so the column is kept
    // and the reader stays at the same place. A changed summary or source makes a new one.
    if (!laidOut_ || *laidOut_ != shown) {
        laidOut_ = std::move(shown);
        // Built from the full detail, since shown has just been moved from.
        showContent(articleBody(*detail));
    }
    showContent();
}

// No value means there is no article to bookmark; true or false is the state of the article shown.
// It is kept in favourite_, which toggleBookmark reads.
void KnowledgeArticleScreen::setBookmark(std::optional<bool> favourite) {
    favourite_ = favourite;
    if (!favourite) {
        // Clears the whole bar, which is fine while the bookmark is the one action this page adds.
        // Another action would go with it.
        if (bookmark_) appBar()->clearActions();
        // Makes the next article create a new button instead of using the one just removed.
        bookmark_ = nullptr;
        return;
    }
    // Made once and then reused. The glyph, tone and tip are set below on every call, which is why
    // the action starts with an empty tip.
    if (!bookmark_) {
        bookmark_ = qobject_cast<IconButton*>(appBar()->addAction(icon(u"bookmark_border"), QString(),
                                                                 [this] { toggleBookmark(); }));
        bookmark_->setObjectName(QStringLiteral("knowledgeBookmark"));
    }
    bookmark_->setGlyph(icon(*favourite ? u"bookmark" : u"bookmark_border"));
    bookmark_->setTone(*favourite ? IconButton::Tone::accent : IconButton::Tone::muted);
    const QString tip = *favourite ? QStringLiteral("Remove bookmark") : QStringLiteral("Bookmark this article");
    bookmark_->setToolTip(tip);
    // The glyph says nothing to a screen reader, so the name has to change along with the tip.
    bookmark_->setAccessibleName(tip);
}

void KnowledgeArticleScreen::toggleBookmark() {
    if (!favourite_) return;
    // The shared pointer is copied into the action, which keeps the repository alive for as long
    // as the write needs it.
    std::shared_ptr<KnowledgeRepository> repo = read(knowledgeRepositoryProvider);
    // The target is fixed at the press: from bookmarked the action writes false, whatever the page
    // shows by the time it runs. favourite_ is not touched here, so the icon does not run ahead of
    // the stored state.
    const bool favourite = !*favourite_;
    // Copied so that the action uses nothing of the page, which may be closed before the write
    // ends.
    const QString uuid = uuid_;
    // The row stream reloads the detail and the icon follows; a failed write leaves it as it was.
    runAction(OverlayHost::of(this), {bookmark_}, [repo, uuid, favourite] { return repo->setFavourite(uuid, favourite); });
}

void KnowledgeArticleScreen::keyPressEvent(QKeyEvent* event) {
    // A key that popOnEscape does not take goes on to the base class, so the page's other keys
    // keep working.
    if (!popOnEscape(this, event)) RecordPage::keyPressEvent(event);
}

}  // namespace tvl

#include "knowledge_screen.moc"
