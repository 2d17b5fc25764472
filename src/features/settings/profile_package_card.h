#pragma once

// The settings card under "Move to another device": the user picks which categories of their own record go into a
// profile package and saves it where they choose, or opens a package to merge it into this device through the
// import screen. Building, encoding and writing run off the UI thread (the file through a temporary file renamed
// into place, so a failed write leaves nothing behind); reading and checking an opened file too.

#include "data/transfer/profile_package.h"
#include "platform/ui/consumer_widget.h"

#include <QSet>

namespace tvl {

class LinearProgress;
class StyledLabel;
class TvlButton;

class ProfilePackageCard final : public ConsumerWidget {
public:
    explicit ProfilePackageCard(ProviderScope& scope, QWidget* parent = nullptr);

    const QSet<ImportCategory>& included() const { return include_; }

protected:
    void rebuild() override;

private:
    void exportPackage();
    void openImport();
    void setWorking(bool working);
    void showMessage(const QString& text);
    void showError(const QString& text);

    QSet<ImportCategory> include_;
    bool working_ = false;
    bool hasProfile_ = false;
    TvlButton* create_ = nullptr;
    TvlButton* open_ = nullptr;
    LinearProgress* progress_ = nullptr;
    StyledLabel* message_ = nullptr;
    StyledLabel* error_ = nullptr;
};

// Adds the card to the settings page's "Move to another device" slot and shows the slot.
void placeProfilePackageCard(QWidget& settingsPage, ProviderScope& scope);

}  // namespace tvl
