/*
 * Builds a card with a short text and two buttons, each of which passes a fixed address to the
 * platform services. Both clicks go through open, which gathers a refusal or an exception into one
 * message and shows it in a snack bar. The card keeps a shared reference to the services for as
 * long as it lives.
 */
#include "features/settings/about_card.h"

#include "features/settings/settings_widgets.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/overlay_host.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tvl {

namespace {

const QString kWebsite = QStringLiteral("https://tarvolin.app");
const QString kDonate = QStringLiteral("https://tarvolin.app/donate");

}  // namespace

// The services must not be null, because open uses the pointer without a check.
AboutCard::AboutCard(QWidget* parent, std::shared_ptr<PlatformServices> services)
    : TvlCard(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("aboutCard"));
    QVBoxLayout* l = contentLayout();
    l->setSpacing(0);
    l->addWidget(new StyledLabel(QStringLiteral("Tarvolin"), &TvlTextTheme::titleSmall, &TvlPalette::text, this));
    l->addSpacing(2);
    l->addWidget(helpText(QStringLiteral("Free, local-first, and funded by nobody. Written and looked after by "
                                         "the Tarvolin developers."),
                          this));
    l->addSpacing(12);
    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttons, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* website = outlinedButton(QStringLiteral("Website"), u"public", buttons);
    website->setObjectName(QStringLiteral("website"));
    auto* donate = outlinedButton(QStringLiteral("Donate"), u"favorite_border", buttons);
    donate->setObjectName(QStringLiteral("donate"));
    QObject::connect(website, &QPushButton::clicked, this, [this] { open(kWebsite); });
    QObject::connect(donate, &QPushButton::clicked, this, [this] { open(kDonate); });
    flow->addWidget(website);
    flow->addWidget(donate);
    l->addWidget(buttons);
    l->addSpacing(4);
    l->addWidget(helpText(QStringLiteral("Both open in your browser. Nothing about you is sent."), this));
}

// An empty failure text means success. A false result and a thrown std::exception both fill it,
// the latter with the exception's own words added. The exception is caught here because this runs
// inside a button's click handler, and Qt does not support exceptions passing through its signal
// and slot machinery.
void AboutCard::open(const QString& address) {
    QString failure;
    try {
        if (!services_->openUrl(QUrl(address))) failure = QStringLiteral("Could not open ") + address;
    } catch (const std::exception& e) {
        failure = QStringLiteral("Could not open ") + address + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) OverlayHost::of(this).showSnackBar(failure);
}

}  // namespace tvl
