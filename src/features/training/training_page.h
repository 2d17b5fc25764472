#pragma once

// The frame the plan and gym pages share: the shared page frame under an app bar with a back arrow when the page was
// pushed over another, the message in the large body style (the load's error, selectable, or that the record is
// gone), and an empty state of an icon over a title and a centred text.

#include "features/common/keyed_widgets.h"
#include "features/common/state_page.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>

class QLabel;

namespace tvl {

class AppBar;
class EmptyState;

class TrainingPage : public StatePage {
    Q_OBJECT
public:
    TrainingPage(ProviderScope& scope, const QString& name, QWidget* parent = nullptr);
    ~TrainingPage() override;

    AppBar* appBar() const { return appBar_; }

protected:
    QVBoxLayout* contentColumn() const { return column(); }
    // The empty state: an icon over a title and a centred text.
    void setEmptyState(const QString& glyphName, const QString& title, const QString& text);

    // Closes the page when it was pushed; returns whether it did.
    bool leave();

    void showEvent(QShowEvent* event) override;

private:
    AppBar* appBar_ = nullptr;
    EmptyState* empty_ = nullptr;
};

}  // namespace tvl
