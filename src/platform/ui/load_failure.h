#pragma once

// The banner a screen shows above its content when one of the values it depends on could not be read, so that an
// empty-looking card is not taken for missing data.

#include "platform/reactive/async_value.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace tvl {

class TvlLoadFailure final : public QWidget {
    Q_OBJECT
public:
    explicit TvlLoadFailure(QWidget* parent = nullptr);

    // The values' error texts in the screen's order (none for a value that did not fail).
    void setErrors(const QList<std::optional<QString>>& errors);
    template <class... Ts>
    void setValues(const AsyncValue<Ts>&... values) {
        setErrors({(values.hasError() ? std::optional<QString>(values.errorText()) : std::nullopt)...});
    }

    // The first error shown, or none when the banner is hidden.
    std::optional<QString> shownError() const { return shown_; }

private:
    void build();
    void restyle();

    std::optional<QString> shown_;
    QWidget* box_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* detail_ = nullptr;
};

}  // namespace tvl
