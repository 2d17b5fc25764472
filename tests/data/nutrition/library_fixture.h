#pragma once

// A small food library file in the format the program attaches, for tests that need a few known library foods.

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace tvl::test {

struct LibraryServing {
    QString label = {};
    double grams = 0;
    bool isDefault = false;
    qint64 sortOrder = 0;
};

struct LibraryFood {
    qint64 fdcId = 0;
    QString name = {};
    std::optional<double> kcal = {};
    std::optional<double> protein = {};
    std::optional<double> carb = {};
    std::optional<double> fat = {};
    QList<LibraryServing> servings = {};
    QString verification = QStringLiteral("analysed");
    double basisGrams = 100;
};

class LibraryFixture {
public:
    // Writes the library with `foods`; nutrient ids are 1008 (energy), 1003 (protein), 1005 (carbohydrate) and
    // 1004 (fat). Every food also gets 2.5 of fibre (1079), and one amount of nutrient 9999, which the nutrient
    // table does not list.
    explicit LibraryFixture(const QList<LibraryFood>& foods);

    QString path() const { return dir_.path() + QStringLiteral("/library.sqlite"); }

private:
    QTemporaryDir dir_;
};

}  // namespace tvl::test
