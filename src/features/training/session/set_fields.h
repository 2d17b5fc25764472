#pragma once

// The entry fields of one set, one per quantity the exercise records: the weight (labelled with the mass unit),
// "reps", "time" (minutes, or a clock) and the distance (labelled with the distance unit). The logger of an
// exercise block and the edit-set dialog both use them. Enter in any field asks for the set to be submitted.

#include "domain/units/measurement_display.h"
#include "features/training/session/set_entry.h"

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tvl {

class NumberField;

// A field that takes a typed duration: digits and colons only, at most "hhh:mm:ss".
QLineEdit* clockField(const QString& text, const QString& hint, QWidget* parent);

class SetFields final : public QWidget {
    Q_OBJECT
public:
    SetFields(const SetTracks& tracks, const MeasurementDisplay& mass, const MeasurementDisplay& distance,
              QWidget* parent = nullptr);

    SetEntryText text() const;
    void setText(const SetEntryText& text);
    // Empties the time and distance, keeping the weight and reps for the next set.
    void clearTimeAndDistance();
    // Puts the focus in the first field.
    void focusFirst();
    // The fields in Tab order.
    QList<QWidget*> fields() const;
    int fieldCount() const { return static_cast<int>(fields().size()); }
    // The weight and reps fields, or nullptr when the exercise does not record them.
    QLineEdit* loadField() const;
    QLineEdit* repsField() const;

Q_SIGNALS:
    void changed();
    void submitted();

private:
    void syncReading();

    NumberField* load_ = nullptr;
    NumberField* reps_ = nullptr;
    QLineEdit* time_ = nullptr;
    NumberField* distance_ = nullptr;
    QLabel* reading_ = nullptr;
};

}  // namespace tvl
