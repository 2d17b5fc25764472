#pragma once

// One gym: how many library exercises its equipment makes possible, and the whole equipment catalogue by category
// as chips that tick the gym's equipment on and off. Its menu renames the gym, makes it the default, saves it as a
// gym package file, and archives it or brings it back.

#include "data/repositories/training/gym_repository.h"
#include "features/common/keyed_widgets.h"
#include "features/common/record_page.h"
#include "data/repositories/training/gym_repository.h"

#include <QHash>

class QLabel;

namespace tvl {

class TvlChip;

class GymDetailScreen final : public RecordPage {
    Q_OBJECT
public:
    GymDetailScreen(ProviderScope& scope, QString gymUuid, QWidget* parent = nullptr);
    ~GymDetailScreen() override;

    const QString& gymUuid() const { return gymUuid_; }
    // The chip of an equipment key, or nullptr.
    TvlChip* chip(const QString& equipmentKey) const { return chips_.value(equipmentKey); }
    // The category titles in the order shown.
    QStringList categoryTitles() const;
    bool showsCoverage() const;

    void openMenu();
    void rename();
    void makeDefault();
    void archive();
    void share();

protected:
    void rebuild() override;

private:
    const GymDetail* detail() const;
    void showCatalogue(const QList<EquipmentType>& catalogue);
    void tick(const QString& key);

    QString gymUuid_;
    QWidget* menu_ = nullptr;
    QWidget* coverageBox_ = nullptr;
    QLabel* possible_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* noCatalogue_ = nullptr;
    QWidget* categories_ = nullptr;
    QList<EquipmentType> shownCatalogue_;
    QStringList titles_;
    QHash<QString, TvlChip*> chips_;
};

}  // namespace tvl
