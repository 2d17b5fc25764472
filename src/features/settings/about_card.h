#pragma once

// The about section: the program's name, who looks after it, and buttons that open the website and the donation
// page in the browser. A page that cannot be opened is reported in a snack bar.

#include "platform/services/platform_services.h"
#include "platform/ui/card.h"

#include <memory>

namespace tvl {

class AboutCard final : public TvlCard {
    Q_OBJECT

public:
    // The pages open through `services`.
    AboutCard(QWidget* parent, std::shared_ptr<PlatformServices> services);

private:
    void open(const QString& address);

    std::shared_ptr<PlatformServices> services_;
};

}  // namespace tvl
