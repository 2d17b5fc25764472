#pragma once

// The pieces of a height and birth-date entry that the set-up's profile step and the profile screen share: a number
// field with its unit written inside it, the height the fields hold in either unit system, the texts the fields
// show for a stored height, the message for an implausible one, and the birth-date picker.

#include "platform/ui/number_field.h"
#include "tvl_enums.g.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

namespace tvl {

// Writes `unit` inside `field` at its right, keeping the typed text clear of it; the label returned may be given
// another unit later (kg or lb).
QLabel* writeUnitInside(NumberField* field, const QString& unit);

// A field for one part of a height ("cm", "ft", "in"), hinted "Optional", with `suffix` inside it at the right.
NumberField* heightField(NumberField::Mode mode, const QString& suffix, const QString& name, QWidget* parent);

// The height in centimetres that the fields hold in `system`: metric reads `height` as centimetres; US customary
// reads `height` as feet and `inches` as inches, a part that is empty or not a number counting as 0. None when the
// result is not a finite number above zero.
std::optional<double> heightCmFromFields(UnitSystemValue system, const QString& height, const QString& inches);

// What the height and inches fields show for `cm` in `system`: metric "175.0" and ""; US customary "5" and "8.9"
// (the inches rounded to one place before the split, so they never read 12.0). Both empty for none or not above 0.
std::pair<QString, QString> heightFieldTexts(UnitSystemValue system, std::optional<double> cm);

// Whether the fields may be kept: all empty (no height), or holding a height in the plausible range. A typed 0 or
// text that reads as no height is refused like an implausible one, so it never clears a stored height unasked.
bool heightFieldsAcceptable(UnitSystemValue system, const QString& height, const QString& inches);

// "Enter a height from 50 to 272 cm, or leave it empty." and its US customary form.
QString heightRangeText(UnitSystemValue system);

// Opens the birth-date dialog over `from`'s window: any day from 1 January 120 years before `today` up to `today`,
// starting on `current` or else on 1 January 30 years back. `picked` gets the chosen day; cancelling calls nothing.
void pickBirthDate(QWidget* from, const QDate& today, std::optional<QDate> current,
                   std::function<void(const QDate&)> picked);

}  // namespace tvl
