#pragma once

// The settings card under "Export your data": the user picks which record sheets of the primary profile go into
// a ZIP of CSV spreadsheets, chooses where to save it, and the card writes it through a temporary file, so a
// failed export leaves nothing half-written in place. The choice lives as long as the card and starts with every
// sheet, the health sheets included.

#include "platform/ui/consumer_widget.h"

#include <QSet>
#include <QString>

class QLabel;

namespace tvl {

class StyledLabel;
class TvlButton;

class DataExportCard final : public ConsumerWidget {
public:
    explicit DataExportCard(ProviderScope& scope, QWidget* parent = nullptr);

    // "tarvolin-data-" + the local date + ".zip".
    static QString suggestedName(const QDate& today);

protected:
    void rebuild() override;

private:
    void exportSheets();
    void finish();

    QSet<QString> include_;
    bool busy_ = false;
    bool hasProfile_ = false;
    TvlButton* export_;
    StyledLabel* message_;
    StyledLabel* error_;
};

// Adds the card to the settings page's "Export your data" slot and shows the slot.
void placeDataExportCard(QWidget& settingsPage, ProviderScope& scope);

}  // namespace tvl
