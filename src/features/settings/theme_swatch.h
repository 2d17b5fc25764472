#pragma once

// One colour scheme in the appearance card: three dots of the scheme's colours and its name on its own background,
// outlined in the accent colour while it is the chosen scheme.

#include "core/theme/tvl_themes.h"

#include <QAbstractButton>

namespace tvl {

class ThemeSwatch final : public QAbstractButton {
public:
    ThemeSwatch(const TvlThemeSpec& spec, QWidget* parent);

    const TvlThemeSpec& spec() const { return spec_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TvlThemeSpec spec_;
};

}  // namespace tvl
