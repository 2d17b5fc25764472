/*
 * Lists the gyms as cards and leads on to a gym's detail page. GymsScreen::rebuild watches the gym
 * summaries and shows an error, a loading state, the empty state or the cards. Cards are kept by
 * gym uuid, so a changed summary reaches its existing card through GymCard::setGym. A clicked card
 * and a newly added gym both go through openGymDetail. Adding a gym runs in callbacks, first the
 * name prompt, then the write, then the detail, and holds the screen through a QPointer since it
 * may be gone by then.
 */
#include "features/training/gyms/gyms_screen.h"

#include "features/common/write_action.h"
#include "features/training/gyms/gym_detail_screen.h"
#include "features/training/gyms/gym_import.h"
#include "features/training/gyms/gym_texts.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/card.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/fab.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"
#include "state/training/gym_actions.h"
#include "state/training/gym_providers.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tvl {

namespace {

// "Default": small accent text on a faint accent pill with round ends.
class DefaultPill final : public QWidget {
public:
    explicit DefaultPill(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("gymCardDefault"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 2, 8, 2);
        auto* text = new StyledLabel(QStringLiteral("Default"), &TvlTextTheme::labelSmall, &TvlPalette::accent, this);
        text->setWordWrap(false);
        layout->addWidget(text);
        // Keeps the pill at its size hint, so the spare width of the card's top row goes to the
        // name.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = tvlPalette().accent;
        fill.setAlphaF(0.16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Half the height as corner radius makes the ends semicircles: a pill 20 high gets a
        // radius of 10.
        const qreal r = height() / 2.0;
        painter.drawRoundedRect(QRectF(rect()), r, r);
    }
};

}  // namespace

void openGymDetail(QWidget* from, ProviderScope& scope, const QString& gymUuid) {
    // With no page stack around `from`, no detail screen is made and the call does nothing.
    if (PageStack* stack = PageStack::of(from)) stack->push(new GymDetailScreen(scope, gymUuid));
}

// Builds the labels empty and leaves the filling to setGym, so the first summary and later ones
// take the same path.
GymCard::GymCard(ProviderScope& scope, GymSummary gym, QWidget* parent)
    : ConsumerWidget(scope, parent), gym_(std::move(gym)) {
    setObjectName(QStringLiteral("gymCard_") + gym_.gym.uuid);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = new TvlCard(this);
    card_->setObjectName(QStringLiteral("gymCardFrame"));
    card_->setClickable(true);
    outer->addWidget(card_);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    name_ = new ElidedLabel(QString(), &TvlTextTheme::titleMedium, &TvlPalette::text, card_);
    name_->setObjectName(QStringLiteral("gymCardName"));
    top->addWidget(name_, 1);
    pill_ = new DefaultPill(card_);
    top->addWidget(pill_, 0, Qt::AlignVCenter);
    card_->contentLayout()->addLayout(top);
    address_ = new ElidedLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card_);
    address_->setObjectName(QStringLiteral("gymCardAddress"));
    card_->contentLayout()->addWidget(address_);
    equipment_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card_);
    equipment_->setObjectName(QStringLiteral("gymCardEquipment"));
    card_->contentLayout()->addWidget(equipment_);
    coverage_ = new StyledLabel(QString(), &TvlTextTheme::bodySmall, &TvlPalette::textSubtle, card_);
    coverage_->setObjectName(QStringLiteral("gymCardCoverage"));
    card_->contentLayout()->addWidget(coverage_);
    // The uuid is read from gym_ at the time of the click. `this->` is needed because plain
    // `scope` would name the constructor's parameter, which the lambda does not capture.
    connect(card_, &TvlCard::clicked, this, [this] { openGymDetail(this, this->scope(), gym_.gym.uuid); });
    setGym(gym_);
}

GymCard::~GymCard() = default;

// Replaces the summary and refreshes the widgets that depend on it. The object name keeps the uuid
// given at construction, which fits because cards are matched by uuid.
void GymCard::setGym(const GymSummary& summary) {
    gym_ = summary;
    const Gym& gym = summary.gym;
    name_->setFullText(gym.name);
    card_->setAccessibleName(gym.name);
    card_->setAccentBorder(gym.isDefault);
    pill_->setVisible(gym.isDefault);
    // A missing address and one of blanks only both end up empty here, and the address row is then
    // hidden.
    const QString address = gym.address.value_or(QString()).trimmed();
    address_->setFullText(address);
    address_->setVisible(!address.isEmpty());
    equipment_->setText(gymEquipmentLine(summary.equipment, summary.available));
    coverage_->setText(gymCoverageLine(summary.coverage));
    coverage_->setVisible(true);
}

QString GymCard::equipmentLine() const { return equipment_->text(); }
QString GymCard::coverageLine() const { return coverage_->isVisible() ? coverage_->text() : QString(); }
// isHidden reads the pill's own flag, so the answer holds even before the card itself is on
// screen.
bool GymCard::showsDefaultPill() const { return !pill_->isHidden(); }

GymsScreen::GymsScreen(ProviderScope& scope, QWidget* parent) : RecordPage(scope, QStringLiteral("gymsScreen"), QString(), parent) {
    appBar()->setTitle(QStringLiteral("Gyms"));
    appBar()->addAction(icon(u"file_open"), QStringLiteral("Open a shared gym"), [this] { openShared(); })
        ->setObjectName(QStringLiteral("gymsOpenShared"));
    setEmptyState(QStringLiteral("storefront"), QStringLiteral("No gyms yet"),
                  QStringLiteral("Add the place you train and tick off the equipment it has. Nothing here is required "
                                 "\u2014 the exercise library works without it \u2014 but recording it lets the app tell "
                                 "you what you can actually do there."));
    addFab(icon(u"add"), QStringLiteral("Add a gym"), QStringLiteral("gymsAddGym"));
    connect(fab(), &QAbstractButton::clicked, this, &GymsScreen::addGym);
    rebuild();
}

GymsScreen::~GymsScreen() = default;

void GymsScreen::rebuild() {
    const auto& value = watch(gymSummariesProvider);
    if (value.hasError()) return showMessage(QStringLiteral("Could not load your gyms: ") + value.errorText(), true);
    if (!value.hasData()) return showLoading();
    // Runs before the empty check, so that cards_ is also brought in line with a list that has
    // just become empty.
    syncKeyedWidgets(
        column(), 0, cards_, value.value(), [](const GymSummary& g) { return g.gym.uuid; },
        [this](const GymSummary& g) { return new GymCard(scope(), g); },
        [](GymCard* card, const GymSummary& g) { card->setGym(g); });
    if (value.value().isEmpty()) return showEmpty();
    showContent();
}

// Walks the column instead of the hash, which has no order, so the cards come back from top to
// bottom. Items that are not gym cards are skipped.
QList<GymCard*> GymsScreen::cards() const {
    QList<GymCard*> out;
    for (int i = 0; i < column()->count(); ++i) {
        if (auto* card = qobject_cast<GymCard*>(column()->itemAt(i)->widget())) out.append(card);
    }
    return out;
}

void GymsScreen::addGym() {
    QPointer<GymsScreen> self(this);
    askGymName(this, QStringLiteral("Add a gym"), std::nullopt, [self](std::optional<QString> name) {
        // No name, or an empty one, ends the flow without a write.
        if (!self || !name || name->isEmpty()) return;
        // The write's lambda holds its own share of the actions object, so it does not depend on
        // the screen staying alive.
        std::shared_ptr<GymActions> actions = self->read(gymActionsProvider);
        runAction(
            OverlayHost::of(self), {self->fab()}, [actions, name = *name] { return actions->create(name); },
            [self](const QString& uuid) {
                // Checked a second time because the screen can be closed while the write is
                // running; the gym is then stored but no detail opens.
                if (self) openGymDetail(self, self->scope(), uuid);
            });
    });
}

void GymsScreen::openShared() { openSharedGym(this, scope()); }

}  // namespace tvl
