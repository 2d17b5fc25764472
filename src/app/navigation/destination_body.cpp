#include "app/navigation/destination_body.h"

#include "features/knowledge/knowledge_screen.h"
#include "features/nutrition/diary/diary_screen.h"
#include "features/settings/profile_screen.h"
#include "features/settings/settings_screen.h"
#include "features/training/gyms/gyms_screen.h"
#include "features/tools/tools_screen.h"
#include "features/training/train/train_screen.h"
#include "platform/ui/labels.h"
#include "platform/ui/page_stack.h"
#include "platform/ui/theme_host.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

// The page of a section whose screen has not been written yet: its name, centred.
class SectionPlaceholder final : public QWidget {
public:
    SectionPlaceholder(const TvlDestination& d, QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("screen_") + d.key);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(d.label, this);
        label_->setObjectName(QStringLiteral("placeholderLabel"));
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignCenter);
        layout->addWidget(label_);
        connect(&ThemeHost::instance(), &ThemeHost::changed, this, &SectionPlaceholder::restyle);
        restyle();
    }

private:
    void restyle() {
        const ThemeHost& host = ThemeHost::instance();
        label_->setFont(host.font(host.text().headlineSmall));
        setTextColour(*label_, host.palette().textMuted);
    }
    QLabel* label_;
};

}  // namespace

ProfileScreen::MedicalSectionFactory profileMedicalSection(ProviderScope&) {
    // The medical section of the primary profile takes its place here once its screens are built.
    return {};
}

QWidget* createDestinationScreen(const TvlDestination& destination, ProviderScope& scope, QWidget* parent) {
    // Each section's screen takes its place here as it is built.
    if (destination.key == QStringLiteral("settings")) {
        // The settings list is the base; the profile card's "Edit" pushes the profile screen over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_settings"));
        auto* settings = new SettingsScreen(scope);
        pages->setBase(settings);
        QObject::connect(settings, &SettingsScreen::editProfileRequested, pages, [pages, &scope] {
            if (pages->depth() > 0) return;
            auto* profile = new ProfileScreen(scope, profileMedicalSection(scope));
            pages->push(profile);
            profile->setFocus(Qt::OtherFocusReason);
        });
        return pages;
    }
    if (destination.key == QStringLiteral("knowledge")) {
        // The Knowledge Centre is the base; an article's page is pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_knowledge"));
        pages->setBase(new KnowledgeScreen(scope));
        return pages;
    }
    if (destination.key == QStringLiteral("tools")) return new ToolsScreen(scope, parent);
    if (destination.key == QStringLiteral("nutrition")) return createNutritionDestination(scope, parent);
    if (destination.key == QStringLiteral("train")) return new TrainDestination(scope, parent);
    if (destination.key == QStringLiteral("gym")) {
        // The gym list is the base; a gym's detail is pushed over it.
        auto* pages = new PageStack(parent);
        pages->setObjectName(QStringLiteral("screen_gym"));
        pages->setBase(new GymsScreen(scope));
        return pages;
    }
    return new SectionPlaceholder(destination, parent);
}

}  // namespace tvl
