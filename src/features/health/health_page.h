#pragma once

// The frame of the health pages: the shared page frame with an optional bar on top, the message in the medium body
// style, and a floating "add" button.

#include "features/common/state_page.h"

namespace tvl {

class HealthPage : public StatePage {
    Q_OBJECT
protected:
    HealthPage(ProviderScope& scope, const QString& name, QWidget* topBar, QWidget* parent)
        : StatePage(scope, name, topBar, &TvlTextTheme::bodyMedium, parent) {}
    void setEmpty(QWidget* empty) { setEmptyPage(empty); }
    void addFab(const QString& label, const QString& name) { StatePage::addFab(icon(u"add"), label, name); }
};

}  // namespace tvl
