/*
 * Builds the page of one gym from three providers: the gym's detail, the equipment catalogue and
 * the coverage count. The constructor makes the fixed widgets once and ends in rebuild(), which
 * reads the providers again and either shows a message or fills those widgets. Chips and menu
 * entries start a write through GymActions under runAction, and the page takes on the new state
 * when the detail provider brings it back. Callbacks that run after a dialog or a write hold a
 * QPointer to the page and test it before they touch it.
 */
#include "features/training/gyms/gym_detail_screen.h"

#include "features/common/write_action.h"
#include "features/training/gyms/gym_import.h"
#include "features/training/gyms/gym_texts.h"
#include "features/common/menu.h"
#include "features/training/plans/plan_sheet_parts.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/section_label.h"
#include "state/services/platform_providers.h"
#include "state/training/gym_actions.h"
#include "state/training/gym_providers.h"
#include "platform/futures.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvl {

GymDetailScreen::GymDetailScreen(ProviderScope& scope, QString gymUuid, QWidget* parent)
    : RecordPage(scope, QStringLiteral("gymDetail"), QString(), parent), gymUuid_(std::move(gymUuid)) {
    setBottomSpace(56);
    column()->setSpacing(0);
    auto* box = new TvlCard;
    box->setObjectName(QStringLiteral("gymCoverage"));
    box->setPadding(16);
    possible_ = new StyledLabel(QString(), &TvlTextTheme::headlineMedium, &TvlPalette::text, box);
    possible_->setObjectName(QStringLiteral("gymCoveragePossible"));
    box->contentLayout()->addWidget(possible_);
    total_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box);
    total_->setObjectName(QStringLiteral("gymCoverageTotal"));
    box->contentLayout()->addWidget(total_);
    box->contentLayout()->addWidget(
        new StyledLabel(QStringLiteral("An exercise counts when every piece of equipment it needs is ticked below. "
                                       "Bodyweight movements need nothing, so they always count."),
                        &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, box));
    coverageBox_ = box;
    column()->addWidget(box);
    column()->addSpacing(16);
    column()->addWidget(new SectionLabel(QStringLiteral("EQUIPMENT")));
    column()->addSpacing(8);
    // This notice and categories_ share one place in the column: showCatalogue() shows one and
    // hides the other, depending on whether the catalogue is empty.
    noCatalogue_ = new StyledLabel(QStringLiteral("The equipment catalogue has not finished installing."),
                                   &TvlTextTheme::bodyMedium, &TvlPalette::textMuted);
    noCatalogue_->setObjectName(QStringLiteral("gymNoCatalogue"));
    column()->addWidget(noCatalogue_);
    categories_ = new QWidget;
    categories_->setObjectName(QStringLiteral("gymCategories"));
    auto* categoryColumn = new QVBoxLayout(categories_);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->setSpacing(12);
    column()->addWidget(categories_);
    // Comes last because rebuild() writes to the labels, the coverage card and the category box
    // made above, which are null until then.
    rebuild();
}

GymDetailScreen::~GymDetailScreen() = default;

// Null both while there is no data and when the data says that there is no such gym; rebuild()
// tells the two apart, the other callers just stop. The pointer leads into the provider's value
// and is no copy, so the writes capture the uuid, key or flag they need and not this pointer.
const GymDetail* GymDetailScreen::detail() const {
    const auto& value = scope().read(gymDetailProvider(gymUuid_));
    if (!value.hasData() || !value.value().has_value()) return nullptr;
    return &*value.value();
}

QStringList GymDetailScreen::categoryTitles() const { return titles_; }
// Asks for the card's own hidden flag, so the answer holds even while the page itself is not on
// screen, where isVisible() would say no.
bool GymDetailScreen::showsCoverage() const { return !coverageBox_->isHidden(); }

void GymDetailScreen::rebuild() {
    // All three are watched before the first early return, so a pass that ends in a message still
    // follows the catalogue and the coverage.
    const auto& value = watch(gymDetailProvider(gymUuid_));
    const auto& catalogue = watch(equipmentCatalogueProvider);
    const auto& coverage = watch(gymCoverageProvider(gymUuid_));
    const GymDetail* gym = detail();
    // Without a gym there is nothing for the menu to act on. Setting menu_ to null along with the
    // button lets a later pass that has a gym add it again, and the test on menu_ further down
    // keeps repeated passes from adding a second one.
    if (!gym && menu_) {
        appBar()->clearActions();
        menu_ = nullptr;
    }
    if (!gym) appBar()->setTitle(QString());
    // The order of these tests matters: an error is reported first, then missing data counts as
    // loading, and only data that holds no gym is reported as a gym that no longer exists. Testing
    // gym first would show that message while the detail is still loading.
    if (value.hasError()) return showMessage(value.errorText(), true);
    if (!value.hasData()) return showLoading();
    if (!gym) return showMessage(QStringLiteral("That gym no longer exists."), false);

    appBar()->setTitle(gym->gym.name);
    if (!menu_) {
        menu_ = appBar()->addAction(icon(u"more_vert"), QStringLiteral("Gym options"), [this] { openMenu(); });
        menu_->setObjectName(QStringLiteral("gymDetailMenu"));
    }
    // The count has its own provider, so the card stays hidden until it arrives while the rest of
    // the page is already usable.
    coverageBox_->setVisible(coverage.hasData());
    if (coverage.hasData()) {
        possible_->setText(QString::number(coverage.value().possible));
        total_->setText(QStringLiteral("of ") + QString::number(coverage.value().total) +
                        QStringLiteral(" library exercises are possible with this equipment"));
    }
    // A catalogue without data goes on as an empty list, which shows the notice and no chips. This
    // has to run before the loop over chips_ below, since it may replace every chip.
    showCatalogue(catalogue.hasData() ? catalogue.value() : QList<EquipmentType>());
    QHash<QString, QString> rowOf;
    for (const GymEquipmentData& row : gym->equipment) rowOf.insert(row.equipmentKey, row.uuid);
    // Each chip is ticked exactly when the gym has a row with its key; a row whose key is not in
    // the catalogue has no chip and changes nothing here. setChecked() does not emit clicked, so
    // this refresh cannot start a write through tick().
    for (auto it = chips_.cbegin(); it != chips_.cend(); ++it) it.value()->setChecked(rowOf.contains(it.key()));
    showContent();
}

void GymDetailScreen::showCatalogue(const QList<EquipmentType>& catalogue) {
    // Each equipment write brings a new pass, and keeping the chips when the catalogue is the same
    // spares building them again and leaves a chip alive while its write runs. An empty catalogue
    // does not stop here: the first one equals the initial shownCatalogue_, and the notice must
    // still be switched on.
    if (catalogue == shownCatalogue_ && !chips_.isEmpty()) return;
    shownCatalogue_ = catalogue;
    noCatalogue_->setVisible(catalogue.isEmpty());
    categories_->setVisible(!catalogue.isEmpty());
    auto* column = qobject_cast<QVBoxLayout*>(categories_->layout());
    // takeAt() hands the layout item to the caller, hence the delete. The block goes through
    // deleteLater(), so it and the chips inside it live until control is back in the event loop
    // and no running signal handler loses its sender.
    while (QLayoutItem* item = column->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    // The old chips are about to be destroyed, so their pointers must leave the table before the
    // new ones go in.
    chips_.clear();
    titles_.clear();
    QMap<QString, QList<EquipmentType>> groups;
    for (const EquipmentType& type : catalogue) groups[type.category].append(type);
    for (const auto& [category, types] : sortedEquipmentCategories(groups)) {
        auto* block = new QWidget(categories_);
        block->setObjectName(QStringLiteral("gymCategory_") + category);
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(6);
        const QString title = equipmentCategoryLabel(category);
        titles_.append(title);
        blockColumn->addWidget(new StyledLabel(title, &TvlTextTheme::titleSmall, &TvlPalette::textMuted, block));
        auto* chips = new QWidget(block);
        auto* flow = new FlowLayout(chips);
        flow->setContentsMargins(0, 0, 0, 0);
        flow->setHorizontalSpacing(4);
        flow->setVerticalSpacing(4);
        for (const EquipmentType& type : types) {
            auto* chip = new TvlChip(type.name, TvlChip::Kind::filter, chips);
            chip->setObjectName(QStringLiteral("equipment_") + type.key);
            chip->setCheckable(true);
            // The key is captured by value because the loop's type is gone by the time of the
            // click; tick() then looks up the chip and the stored row anew.
            connect(chip, &QAbstractButton::clicked, this, [this, key = type.key] { tick(key); });
            flow->addWidget(chip);
            chips_.insert(type.key, chip);
        }
        blockColumn->addWidget(chips);
        column->addWidget(block);
    }
}

void GymDetailScreen::tick(const QString& key) {
    const GymDetail* gym = detail();
    TvlChip* chip = chips_.value(key);
    if (!gym || !chip) return;
    // The stored row, not the chip's look, decides the direction, since the click has already
    // flipped the chip. With no row for the key, row stays empty, the chip goes back to unticked
    // and addEquipment runs; with a row, the chip goes back to ticked and removeEquipment gets
    // that row's uuid.
    std::optional<QString> row;
    for (const GymEquipmentData& e : gym->equipment) {
        if (e.equipmentKey == key) row = e.uuid;
    }
    // The chip shows what is stored; it changes when the gym's detail brings the write back. It stays disabled while
    // its write runs, so a second tick waits for the first.
    chip->setChecked(row.has_value());
    std::shared_ptr<GymActions> actions = read(gymActionsProvider);
    runAction(OverlayHost::of(this), {chip}, [actions, gym = gymUuid_, key, row] {
        return row ? actions->removeEquipment(gym, *row) : actions->addEquipment(gym, key);
    });
}

void GymDetailScreen::openMenu() {
    const GymDetail* gym = detail();
    if (!gym) return;
    QPointer<GymDetailScreen> self(this);
    // Wraps a method of this page as a menu action that does nothing when the page is gone by the
    // time an entry is chosen.
    auto run = [self](void (GymDetailScreen::*what)()) {
        return [self, what] {
            if (self) (self.data()->*what)();
        };
    };
    QList<MenuEntry> items;
    items.append({QStringLiteral("gymRename"), icon(u"edit"), QStringLiteral("Rename"), run(&GymDetailScreen::rename)});
    // Left out for the gym that is already the default, where it would change nothing.
    if (!gym->gym.isDefault) {
        items.append({QStringLiteral("gymDefault"), icon(u"star"), QStringLiteral("Make this my default gym"),
                      run(&GymDetailScreen::makeDefault)});
    }
    items.append({QStringLiteral("gymExport"), icon(u"ios_share"), QStringLiteral("Share this gym\u2026"),
                  run(&GymDetailScreen::share)});
    items.append({QStringLiteral("gymArchive"), icon(gym->gym.archived ? u"unarchive" : u"archive"),
                  gym->gym.archived ? QStringLiteral("Bring back") : QStringLiteral("Archive this gym"),
                  run(&GymDetailScreen::archive)});
    showMenuAt(this, QStringLiteral("gymOptions"), items, menu_, MenuWhenNarrow::sheet);
}

void GymDetailScreen::rename() {
    const GymDetail* gym = detail();
    if (!gym) return;
    QPointer<GymDetailScreen> self(this);
    askGymName(this, QStringLiteral("Rename gym"), gym->gym.name, [self](std::optional<QString> name) {
        // No name means the dialog was cancelled, and an empty one is dropped as well, so neither
        // reaches the store. An unchanged name is still written.
        if (!self || !name || name->isEmpty()) return;
        std::shared_ptr<GymActions> actions = self->read(gymActionsProvider);
        runAction(OverlayHost::of(self), {self->menu_},
                  [actions, uuid = self->gymUuid_, name = *name] { return actions->rename(uuid, name); });
    });
}

void GymDetailScreen::makeDefault() {
    std::shared_ptr<GymActions> actions = read(gymActionsProvider);
    runAction(OverlayHost::of(this), {menu_}, [actions, uuid = gymUuid_] { return actions->setDefault(uuid); });
}

void GymDetailScreen::archive() {
    const GymDetail* gym = detail();
    if (!gym) return;
    // Fixed before the write, because the callback needs the direction that was asked for and the
    // stored flag will have changed by then. A gym in use gives true: it is archived and the page
    // is left. An archived gym gives false: it is brought back and the page stays open.
    const bool archiving = !gym->gym.archived;
    std::shared_ptr<GymActions> actions = read(gymActionsProvider);
    QPointer<GymDetailScreen> self(this);
    runAction(
        OverlayHost::of(this), {menu_}, [actions, uuid = gymUuid_, archiving] { return actions->archive(uuid, archiving); },
        [self, archiving] {
            if (self && archiving) self->leave();
        });
}

// Runs in three steps, each started by the success of the one before: export the gym to a payload,
// ask where to save it, write the file. The detail is only tested for presence; what goes into the
// file comes from exportGym().
void GymDetailScreen::share() {
    const GymDetail* gym = detail();
    if (!gym) return;
    std::shared_ptr<GymActions> actions = read(gymActionsProvider);
    QPointer<GymDetailScreen> self(this);
    // A gym that is gone fails the export with its own message, "That gym is gone.", which the snack bar shows.
    runAction(OverlayHost::of(this), {menu_}, [actions, uuid = gymUuid_] { return actions->exportGym(uuid); },
              [self](const GymPayload& payload) {
                  if (!self) return;
                  const std::optional<QString> path = self->read(platformServicesProvider)
                                                          ->saveFileName(self, {QStringLiteral("Share this gym"),
                                                                                gymFileStem(payload.name) +
                                                                                    QStringLiteral(".tvlgym"),
                                                                                QStringLiteral("Gym package (*.tvlgym)"),
                                                                                {}, QStringLiteral("gym")});
                  // An empty path means that the user cancelled, which ends the flow without a
                  // message. The page is tested again because it may have been closed while the
                  // file dialog was open.
                  if (!path || !self) return;
                  // Counted from the payload that is written, so the message matches the file even
                  // if the gym's equipment changes meanwhile.
                  const int pieces = static_cast<int>(payload.equipment.size());
                  // Written off the UI thread; a file that cannot be written is reported, never taken for saved.
                  runAction(
                      OverlayHost::of(self), {self->menu_},
                      [payload, path = *path] { return onPool([payload, path] { payload.writeFile(path); }); },
                      [self, pieces] {
                          if (self) OverlayHost::of(self).showSnackBar(gymSavedMessage(pieces));
                      });
              });
}

}  // namespace tvl
