#pragma once

// The about section: the program's name, who looks after it, and buttons that open the website and the donation
// page in the browser. A page that cannot be opened is reported in a snack bar.

#include "platform/ui/card.h"

#include <functional>

class QUrl;

namespace tvl {

class AboutCard final : public TvlCard {
public:
    // Opens a web page; answers whether it could be opened.
    using UrlOpener = std::function<bool(const QUrl&)>;
    // Replaces the opener for every about card; an empty one restores the default, the desktop's browser.
    static void setUrlOpener(UrlOpener opener);

    explicit AboutCard(QWidget* parent);

private:
    void open(const QString& address);
};

}  // namespace tvl
