/*
 * Reports the state of the food library and of the packaged content install. The constructor
 * builds every row once; after that rebuild() reads the providers and passes the library status to
 * display(), which fills in texts and switches rows on and off, while restyle() applies fonts,
 * colours and icons whenever the theme changes. For a status with data and no error, exactly one
 * of the available, problem and note rows is visible. The content problem row is independent of
 * them and is set by rebuild() alone. Both restyle() and rebuild() use the labels, so they may run
 * only after the rows exist.
 */
#include "features/settings/food_library_card.h"

#include "platform/text/number_format.h"
#include "platform/ui/card.h"
#include "platform/ui/icons.h"
#include "platform/ui/labels.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/sliced_build.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/database/database_providers.h"
#include "state/nutrition/food_library_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

// Size before theme scaling; restyle() passes it through ThemeHost::scaled().
constexpr int kIconPx = 20;

// Used for the visible note and for the card's accessible name, so both say the same.
const QString kNotShipped = QStringLiteral("No food library came with this copy of Tarvolin, so only foods you have "
                                           "entered yourself can be searched.");

QString availableDetail(qint64 bytes) {
    // The builder takes whichever USDA data sets it is given (the shipped pack holds one reference release), so
    // the text names none of them.
    QString text = QStringLiteral("Foods from the USDA food composition data, plus anything you have added "
                                  "yourself. ");
    // Whole megabytes, halves rounded up (the length is never negative).
    const qint64 megabytes = (std::max<qint64>(bytes, 0) + 524288) / 1048576;
    // A megabyte is 1048576 bytes here. 524287 bytes give 1048575 / 1048576 = 0 and the sentence
    // is left out, 524288 bytes give 1, and 1572864 bytes give 2097152 / 1048576 = 2.
    if (megabytes >= 1) text += QString::number(megabytes) + QStringLiteral(" MB on disk. ");
    text += QStringLiteral("It came with the application \u2014 there is nothing to download and nothing to install.");
    return text;
}

// Plain text format keeps QLabel from reading a "<" in an error message as markup.
QLabel* libraryLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row of an error icon and a selectable, wrapped text, named `name`; its parts are `name` + "Icon" and + "Text".
QWidget* problemRow(QWidget* parent, const char* name, QLabel*& icon, QLabel*& text) {
    auto* row = new QWidget(parent);
    const QString base = QString::fromLatin1(name);
    row->setObjectName(base);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // `icon` and `text` are references to the caller's pointers, so the card's members end up
    // pointing at labels that the row owns. The name given here is only a placeholder: the real
    // one is joined at run time and set on the next line.
    icon = libraryLabel(row, "");
    icon->setObjectName(base + QStringLiteral("Icon"));
    layout->addWidget(icon, 0, Qt::AlignTop);
    text = libraryLabel(row, "");
    text->setObjectName(base + QStringLiteral("Text"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text, 1);
    return row;
}

}  // namespace

// Without install data the result is nullopt, which rebuild() treats like a run without failure,
// so the row stays hidden.
const Provider<std::optional<ContentInstallFailure>> contentInstallFailureProvider(
    "contentInstallFailureProvider", [](Ref& ref) {
        const AsyncValue<ContentInstallReport>& install = ref.watch(contentInstallProvider);
        return install.hasData() ? install.value().failure : std::nullopt;
    });

// Joins three parts, each of the first two ending in a space. A full disk with library "Exercise
// library" and installed version "3" gives "The exercise library could not be installed because
// the disk is full. Version 3, installed before, stays in use. Free some disk space; Tarvolin
// tries again at the next start." Both switches go by the same problem and have no default, so a
// new ContentProblem value needs a case in each, or the text lacks its beginning or its advice.
QString contentFailureText(const ContentInstallFailure& failure) {
    const QString library = QStringLiteral("The ") + failure.library.toLower();
    QString text;
    switch (failure.problem) {
        case ContentProblem::unreadable:
            text = library + QStringLiteral(" that comes with Tarvolin could not be read, so it was not installed. ");
            break;
        case ContentProblem::malformed:
            text = library + QStringLiteral(" that comes with Tarvolin is damaged, so it was not installed. ");
            break;
        case ContentProblem::diskFull:
            text = library + QStringLiteral(" could not be installed because the disk is full. ");
            break;
        case ContentProblem::database:
            text = library + QStringLiteral(" could not be installed: ") + failure.detail + QStringLiteral(" ");
            break;
    }
    text += failure.installedVersion
                ? QStringLiteral("Version ") + *failure.installedVersion + QStringLiteral(", installed before, stays in use. ")
                : QStringLiteral("Nothing of it is installed yet. ");
    switch (failure.problem) {
        case ContentProblem::unreadable:
        case ContentProblem::malformed:
            text += QStringLiteral("Reinstalling Tarvolin will replace the file.");
            break;
        case ContentProblem::diskFull:
            text += QStringLiteral("Free some disk space; Tarvolin tries again at the next start.");
            break;
        case ContentProblem::database: text += QStringLiteral("Tarvolin tries again at the next start."); break;
    }
    return text;
}

FoodPacksCard::FoodPacksCard(ProviderScope& scope, QWidget* parent) : ConsumerWidget(scope, parent) {
    setObjectName(QStringLiteral("foodPacksCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new TvlCard(this);
    outer->addWidget(card_);
    QVBoxLayout* column = card_->contentLayout();
    column->setSpacing(10);

    title_ = plainLabel({}, card_, QStringLiteral("foodLibraryTitle"));
    title_->setText(QStringLiteral("Food library"));
    column->addWidget(title_);

    progress_ = new LinearProgress(card_);
    progress_->setObjectName(QStringLiteral("foodLibraryProgress"));
    progress_->setFixedHeight(2);
    // The bar never gets a fraction; display() only shows it while the status is loading and hides
    // it afterwards.
    progress_->setValue(std::nullopt);
    progress_->setAccessibleName(QStringLiteral("Reading the food library"));
    column->addWidget(progress_);

    available_ = new QWidget(card_);
    available_->setObjectName(QStringLiteral("foodLibraryAvailable"));
    auto* availableColumn = new QVBoxLayout(available_);
    availableColumn->setContentsMargins(0, 0, 0, 0);
    availableColumn->setSpacing(6);
    auto* countRow = new QHBoxLayout();
    countRow->setSpacing(8);
    availableIcon_ = plainLabel({}, available_, QStringLiteral("foodLibraryAvailableIcon"));
    countRow->addWidget(availableIcon_, 0, Qt::AlignVCenter);
    count_ = plainLabel({}, available_, QStringLiteral("foodLibraryCount"));
    count_->setWordWrap(true);
    count_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    countRow->addWidget(count_, 1);
    availableColumn->addLayout(countRow);
    detail_ = plainLabel({}, available_, QStringLiteral("foodLibraryDetail"));
    detail_->setWordWrap(true);
    availableColumn->addWidget(detail_);
    column->addWidget(available_);

    problem_ = problemRow(card_, "foodLibraryProblem", problemIcon_, problemText_);
    column->addWidget(problem_);
    note_ = problemRow(card_, "foodLibraryNote", noteIcon_, noteText_);
    // This text is fixed, so it is set once and display() only switches the row.
    noteText_->setText(kNotShipped);
    column->addWidget(note_);
    contentProblem_ = problemRow(card_, "contentInstallProblem", contentProblemIcon_, contentProblemText_);
    column->addWidget(contentProblem_);
    contentProblem_->hide();

    // With the card as receiver, Qt drops the connection when the card is destroyed, although
    // ThemeHost outlives it.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, &FoodPacksCard::restyle);
    restyle();
    rebuild();
}

// One path or one error is enough to count as shipped, and the error is not watched when a path is
// there. That flag decides whether display() treats a library that is not attached as a problem or
// as a plain note.
void FoodPacksCard::rebuild() {
    // Start-up passes on a path or an error whenever a pack came with the program.
    const bool shipped = watch(foodLibraryPathProvider).has_value() || watch(foodLibraryErrorProvider).has_value();
    display(watch(foodLibraryStatusProvider), shipped);
    const std::optional<ContentInstallFailure>& failure = watch(contentInstallFailureProvider);
    // The text is replaced only when there is a failure; otherwise the row is hidden with its old
    // text still in it.
    if (failure) contentProblemText_->setText(contentFailureText(*failure));
    contentProblem_->setVisible(failure.has_value());
}

void FoodPacksCard::display(const AsyncValue<FoodLibraryStatus>& status, bool packShipped) {
    progress_->setVisible(status.isLoading());
    std::optional<QString> problem;
    // All four conditions are needed. With no library attached and no error, packShipped = false
    // shows the note, while packShipped = true falls through to the problem row with the general
    // text below. A reported error makes it a problem in either case.
    const bool notShipped = status.hasData() && !status.value().attached && !status.value().error && !packShipped;
    if (status.hasError()) {
        problem = status.errorText();
    } else if (status.hasData() && !status.value().attached && !notShipped) {
        // The status's own error takes precedence over the general text.
        problem = status.value().error.value_or(
            QStringLiteral("The food library is not available, so only foods you have entered yourself can be "
                           "searched. Reinstalling the application will replace it."));
    }
    const bool available = status.hasData() && status.value().attached;
    // The accessible name follows the same choice as the visible rows, so a screen reader gets the
    // count or the reason; while loading it is just the card's title.
    if (available) {
        count_->setText(formatGrouped(status.value().foodCount) + QStringLiteral(" foods, searchable now"));
        detail_->setText(availableDetail(status.value().bytesOnDisk));
        card_->setAccessibleName(QStringLiteral("Food library: ") + count_->text());
    } else if (problem) {
        problemText_->setText(*problem);
        card_->setAccessibleName(QStringLiteral("Food library: ") + *problem);
    } else if (notShipped) {
        card_->setAccessibleName(QStringLiteral("Food library: ") + kNotShipped);
    } else {
        card_->setAccessibleName(QStringLiteral("Food library"));
    }
    // All three rows are set on each call, so the row of an earlier status disappears, for example
    // the problem row once the library is attached.
    available_->setVisible(available);
    problem_->setVisible(problem.has_value());
    note_->setVisible(notShipped);
}

// Holds everything that depends on palette, text theme or scale and changes no wording, so it can
// run at any time after construction. The icons are drawn anew because their colour is part of the
// pixmap.
void FoodPacksCard::restyle() {
    const TvlPalette& p = tvlPalette();
    const TvlTextTheme& t = tvlText();
    applyTextStyle(*title_, t.titleSmall, p.text);
    applyTextStyle(*count_, t.bodyMedium, p.text);
    applyTextStyle(*detail_, t.bodySmall, p.textMuted);
    applyTextStyle(*problemText_, t.bodySmall, p.textMuted);
    applyTextStyle(*noteText_, t.bodySmall, p.textMuted);
    applyTextStyle(*contentProblemText_, t.bodySmall, p.textMuted);
    // One scaled size serves both the pixmaps and the labels' fixed sizes, so icon and label stay
    // equal: if 20 scales to 25, both use 25.
    const int px = ThemeHost::instance().scaled(kIconPx);
    availableIcon_->setPixmap(iconPixmap(icon(u"check_circle_outline"), p.accent, px, devicePixelRatioF()));
    for (QLabel* problemIcon : {problemIcon_, contentProblemIcon_}) {
        problemIcon->setPixmap(iconPixmap(icon(u"error_outline"), p.danger, px, devicePixelRatioF()));
        problemIcon->setFixedSize(px, px);
    }
    availableIcon_->setFixedSize(px, px);
    // The note row has the same layout as the problem rows but reports no fault, so it gets a
    // muted information icon instead of the danger colour.
    noteIcon_->setPixmap(iconPixmap(icon(u"info_outline"), p.textMuted, px, devicePixelRatioF()));
    noteIcon_->setFixedSize(px, px);
}

// A slot without a layout is skipped as well. The new card is a child of the slot, which deletes
// it, and the slot is revealed only once the card is in it.
void placeFoodPacksCard(QWidget& settingsPage, ProviderScope& scope) {
    auto* slot = settingsPage.findChild<QWidget*>(QStringLiteral("foodPacksCardSlot"));
    if (!slot || !slot->layout()) return;
    slot->layout()->addWidget(new FoodPacksCard(scope, slot));
    revealInScrolledPage(settingsPage, *slot);
}

}  // namespace tvl
