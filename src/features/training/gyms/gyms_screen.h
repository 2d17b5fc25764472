#pragma once

// The Gyms & Equipment page: one card per gym with its address, how much of its equipment is available and how
// many library exercises it makes possible; adding a gym (then ticking its equipment at once) and opening a shared
// gym package. A card opens the gym's detail.

#include "data/repositories/training/gym_repository.h"
#include "features/common/keyed_widgets.h"
#include "features/common/record_page.h"
#include "data/repositories/training/gym_repository.h"

#include <QHash>

class QLabel;

namespace tvl {

class ElidedLabel;
class TvlCard;

class GymCard final : public ConsumerWidget {
    Q_OBJECT
public:
    GymCard(ProviderScope& scope, GymSummary gym, QWidget* parent = nullptr);
    ~GymCard() override;

    void setGym(const GymSummary& gym);
    const Gym& gym() const { return gym_.gym; }
    QString equipmentLine() const;
    // Empty while the coverage is not known.
    QString coverageLine() const;
    bool showsDefaultPill() const;

protected:
    void rebuild() override {}

private:
    GymSummary gym_;
    TvlCard* card_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QWidget* pill_ = nullptr;
    ElidedLabel* address_ = nullptr;
    QLabel* equipment_ = nullptr;
    QLabel* coverage_ = nullptr;
};

class GymsScreen final : public RecordPage {
    Q_OBJECT
public:
    explicit GymsScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~GymsScreen() override;

    void addGym();
    void openShared();
    QList<GymCard*> cards() const;

protected:
    void rebuild() override;

private:
    QHash<QString, GymCard*> cards_;
};

// Pushes the detail of the gym over the page stack `from` is on.
void openGymDetail(QWidget* from, ProviderScope& scope, const QString& gymUuid);

}  // namespace tvl
