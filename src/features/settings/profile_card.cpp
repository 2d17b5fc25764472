/*
 * Shows either a line saying there is no profile, or a name, a summary and an Edit button, by
 * switching the visibility of two widgets that are built once. New data comes in through
 * display(), which turns the stored profile into ProfileFacts and lets profileSummary word them.
 * Edit only calls the callback given to the constructor.
 */
#include "features/settings/profile_card.h"

#include "features/settings/settings_screen.h"
#include "features/settings/settings_widgets.h"
#include "domain/body/profile_summary.h"
#include "platform/ui/button.h"
#include "platform/ui/card.h"
#include "profile_tables.g.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvl {

ProfileCard::ProfileCard(QWidget* parent, std::function<void()> onEdit) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    card_ = makeCard("profileCard", this);
    outer->addWidget(card_);
    QVBoxLayout* l = card_->contentLayout();
    empty_ =
        new StyledLabel(QStringLiteral("No profile yet."), &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, card_);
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
    auto* edit = new TvlButton(QStringLiteral("Edit"), TvlButton::Variant::filled, filled_);
    edit->setObjectName(QStringLiteral("profileEdit"));
    // onEdit is copied into the connection and called unchecked, so it must hold a function:
    // calling an empty std::function throws.
    QObject::connect(edit, &QPushButton::clicked, this, [onEdit] { onEdit(); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    fl->addLayout(row);
    fl->addWidget(helpText(QStringLiteral("Name, height, date of birth, sex, activity level, the equations you "
                                          "prefer, and your medical notes."),
                           filled_));
    l->addWidget(filled_);
    // Puts the card in its empty state until a profile arrives; the count and the null date go
    // unused on that path.
    display(std::nullopt, 0, QDate());
}

namespace {

ProfileFacts factsOf(const UserProfile& profile, int activeEntries) {
    ProfileFacts facts;
    facts.heightCm = profile.heightCm;
    // Read as a day in local time: 86400000 is 2 January 1970 where local time is UTC. Without a
    // stored birth date the field keeps its default.
    if (profile.birthDate) facts.birthDate = QDateTime::fromMSecsSinceEpoch(*profile.birthDate).date();
    switch (profile.sex) {
        case SexValue::male: facts.sex = StatedSex::male; break;
        case SexValue::female: facts.sex = StatedSex::female; break;
        case SexValue::unspecified: facts.sex = StatedSex::unspecified; break;
    }
    // Every value other than usCustomary counts as metric.
    facts.units = profile.unitSystem == UnitSystemValue::usCustomary ? UnitSystem::usCustomary : UnitSystem::metric;
    facts.activeHealthEntries = activeEntries;
    return facts;
}

}  // namespace

void ProfileCard::display(const std::optional<UserProfile>& profile, int activeEntries, const QDate& today) {
    empty_->setVisible(!profile);
    filled_->setVisible(profile.has_value());
    // The labels keep their old name and summary here, but they are hidden along with filled_.
    if (!profile) return;
    name_->setText(profile->displayName);
    summary_->setText(profileSummary(factsOf(*profile, activeEntries), today));
}

}  // namespace tvl
