/*
 * Shows three body calculators behind a segmented control, with one tab alive at a time: a switch
 * deletes the old tab and builds the new one, so typed figures do not outlast it. An edit or a
 * chip runs the tab's rebuild(), which brings the field texts into the units in force, checks
 * them, converts them to kilograms and centimetres, asks BodyMetrics for an estimate and lays the
 * result area out again. Every measured length or mass has a remembered unit system beside it,
 * saying which units its text was written in, and that must be settled before the text is read.
 * Figures come in from the profile and the latest readings, and nothing is written back to them.
 */
#include "features/tools/body_calculators_screen.h"

#include "domain/units/plausible_ranges.h"
#include "domain/units/units.h"

#include "data/repositories/progress/body_figures.h"
#include "domain/body/profile_summary.h"
#include "features/common/evidence_badge.h"
#include "platform/text/number_format.h"
#include "platform/ui/chips.h"
#include "platform/ui/segmented_button.h"
#include "state/progress/progress_providers.h"
#include "state/profile/profile_providers.h"
#include "state/services/platform_providers.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tvl {

namespace {

using Metric = bool;

// Metric is just another name for bool: in the helpers below true means centimetres and kilograms,
// false inches and pounds. The compiler will not notice any other bool passed in its place.
QString lengthUnit(Metric metric) { return metric ? QStringLiteral("cm") : QStringLiteral("in"); }
QString massUnit(Metric metric) { return metric ? QStringLiteral("kg") : QStringLiteral("lb"); }

// Brings a typed figure to the unit the calculations use. It must mirror the division in the write
// step of syncMassField, as toCm must for syncLengthField, or a figure would drift with each
// change of units.
double toKg(double typed, Metric metric) { return metric ? typed : Mass::lb(typed).kg(); }
double toCm(double typed, Metric metric) { return metric ? typed : Length::inches(typed).cm(); }

// A body range in the unit the fields show: kilograms or pounds, centimetres or inches.
ToolRange massRange(PlausibleRange kg, Metric metric, const QString& why) {
    // The limits are converted rather than the typed figure, because readWithin is given the field
    // itself and its result is still in the field's unit. A limit of 100 kg becomes 100 /
    // 0.45359237, about 220.5 lb.
    return metric ? ToolRange{kg.min, kg.max, why} : ToolRange{kg.min / kKilogramsPerPound, kg.max / kKilogramsPerPound, why};
}
ToolRange lengthRange(PlausibleRange cm, Metric metric, const QString& why) {
    return metric ? ToolRange{cm.min, cm.max, why} : ToolRange{cm.min / kCentimetresPerInch, cm.max / kCentimetresPerInch, why};
}

BiologicalSex sexOf(const std::optional<UserProfile>& profile) {
    // A profile that is absent or still loading gives the same answer as a person who stated no
    // sex, so callers need no third case.
    return profile ? biologicalSexOf(profile->sex) : BiologicalSex::unspecified;
}

// The position of a sex among the chips. These numbers repeat the order of kSexes and kSexLabels
// by hand, so a reordering has to be made in all three places.
int sexIndex(BiologicalSex sex) {
    switch (sex) {
        case BiologicalSex::male:
            return 0;
        case BiologicalSex::female:
            return 1;
        case BiologicalSex::unspecified:
            break;
    }
    return 2;
}

// Parallel to kSexLabels: the chip at index i shows the label at i and, when clicked, selects the
// sex at i. A mismatch would compile and quietly run the wrong equation.
const QList<BiologicalSex> kSexes = {BiologicalSex::male, BiologicalSex::female, BiologicalSex::unspecified};
const QStringList kSexLabels = {QStringLiteral("Male"), QStringLiteral("Female"), QStringLiteral("Prefer not to say")};

// What a field's text says about its use: a note beside it when it cannot be one (the prompt for a missing value
// is the tab's, in place of the result).
void explainField(ToolField& field, const QString& helper = {}) {
    // An empty field is not a mistake, so it gets just the helper text. "abc" is flagged as not a
    // number, and 0 or -5 as too small. Since a valid entry sets the helper again, a warning
    // disappears at the next build after the text is corrected.
    const QString t = field.text().trimmed();
    const std::optional<double> value = readDecimal(t);
    if (!t.isEmpty() && !value) {
        field.setNote(QStringLiteral("That is not a number."), ToolField::NoteTone::warning);
    } else if (value && *value <= 0) {
        field.setNote(QStringLiteral("Must be more than 0."), ToolField::NoteTone::warning);
    } else {
        field.setNote(helper);
    }
}

using SyncRule = std::optional<UnitSystem> (*)(QString&, std::optional<UnitSystem>, UnitSystem,
                                             std::optional<double>);

// Runs a unit rule on a field's text, remembering the system it was written in; the field changes only when the
// rule rewrote its text.
void syncInto(ToolField* field, std::optional<UnitSystem>& remembered, UnitSystem system, std::optional<double> stored,
              SyncRule rule) {
    // The rule works on a copy of the text. Its answer replaces `remembered` even when the text
    // stays as it was; a rule with nothing to write hands the old value back, so a field whose
    // stored figure has not arrived yet is filled at a later build.
    QString text = field->text();
    remembered = rule(text, remembered, system, stored);
    if (text != field->text()) field->setText(text);
}

// A tab page: a column of fields and a result area that is laid out again at every build.
class BodyTab : public ConsumerWidget {
public:
    // Does not build anything itself: a virtual call from here would not reach the derived tab,
    // whose fields do not exist yet. Each derived constructor therefore creates its fields first
    // and calls rebuild() as its last step.
    BodyTab(ProviderScope& scope, const QString& name, QWidget* parent) : ConsumerWidget(scope, parent) {
        setObjectName(name);
        column_ = new QVBoxLayout(this);
        column_->setContentsMargins(0, 0, 0, 0);
        column_->setSpacing(12);
    }

protected:
    // What every build starts from: the units, the profile (none while it loads) and the latest readings.
    struct Inputs {
        UnitSystem system;
        Metric metric;
        std::optional<UserProfile> profile;
        QMap<QString, double> latest;
        // The lookup tests for the key because QMap::value would answer 0.0 for a missing one, and
        // a zero would then be filled into the field as though it had been measured.
        std::optional<double> stored(const char* key) const {
            const QString k = QLatin1String(key);
            return latest.contains(k) ? std::optional<double>(latest.value(k)) : std::nullopt;
        }
        // None both without a profile and for a profile that has no height. Height comes from the
        // profile, while the other prefilled body figures come from the latest readings.
        std::optional<double> heightCm() const { return profile ? profile->heightCm : std::nullopt; }
    };
    Inputs inputs() {
        Inputs in;
        in.system = watch(unitSystemProvider);
        in.metric = in.system == UnitSystem::metric;
        const AsyncValue<std::optional<UserProfile>>& profile = watch(primaryProfileProvider);
        // Without data the profile stays empty, which looks the same as a loaded answer that holds
        // no profile. This is why the tabs hold back their one-time prefill until an actual
        // profile is there.
        if (profile.hasData()) in.profile = profile.value();
        in.latest = watch(latestMeasurementsProvider);
        return in;
    }

    // The weight and height of a build in kilograms and centimetres, each none while its field holds no plausible
    // figure; the fields are prefilled and kept in the units in force, each with its note.
    struct WeightAndHeight {
        std::optional<double> kg;
        std::optional<double> cm;
    };
    static WeightAndHeight weightAndHeight(const Inputs& in, ToolField* weight, std::optional<UnitSystem>& weightIn,
                                           ToolField* height, std::optional<UnitSystem>& heightIn) {
        // Syncing comes before the unit labels and before any reading. With 80 in the field and a
        // switch from metric, the text first becomes "176.4" and then gets its "lb"; read without
        // that step, 80 would count as pounds and give about 36.3 kg.
        syncInto(height, heightIn, in.system, in.heightCm(), syncLengthField);
        syncInto(weight, weightIn, in.system, in.stored("weight"), syncMassField);
        weight->setUnit(massUnit(in.metric));
        height->setUnit(lengthUnit(in.metric));
        explainField(*weight);
        explainField(*height);
        WeightAndHeight out;
        if (const std::optional<double> w = readWithin(*weight, massRange(kAdultBodyMassKgRange, in.metric,
                                                                          QStringLiteral("the span of adult body weights"))))
            out.kg = toKg(*w, in.metric);
        if (const std::optional<double> h = readWithin(*height, lengthRange(kHeightCmRange, in.metric,
                                                                            QStringLiteral("the span of adult heights"))))
            out.cm = toCm(*h, in.metric);
        return out;
    }

    // Creates a field whose edits run the tab's whole build, so result, notes and hidden parts are
    // worked out together from the current texts. The field is not placed anywhere: the caller
    // adds it to a row or to the column.
    ToolField* field(const QString& label, ToolField::Kind kind, const QString& name) {
        auto* f = new ToolField(label, kind, name, this);
        connect(f, &ToolField::edited, this, [this] { rebuild(); });
        return f;
    }
    QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
        auto* r = new QHBoxLayout;
        r->setSpacing(12);
        // Equal stretch gives the widgets the same share of the width, and top alignment keeps
        // them level when a note makes one of them taller.
        for (QWidget* w : widgets) r->addWidget(w, 1, Qt::AlignTop);
        column_->addLayout(r);
        return r;
    }
    ChipGroup* sexChips(const QString& prefix, BiologicalSex* sex) {
        column_->addWidget(toolHeading(QStringLiteral("Sex"), this));
        // The callback keeps the `sex` pointer, so it has to point at a member of the tab itself,
        // which lives as long as the chips can be clicked. The choice is stored before rebuild(),
        // which reads it. An index outside the list, such as -1, falls back to unspecified.
        return addChoiceChips(
            column_, kSexLabels, prefix,
            [this, sex](int i) {
                *sex = kSexes.value(i, BiologicalSex::unspecified);
                rebuild();
            },
            this);
    }
    // The result area under the fields, emptied for a new build.
    QVBoxLayout* freshResult() {
        // The area is created at the first build, not in the constructor, so that it lands below
        // the fields the derived tab has added by then. The stretch after it keeps everything at
        // the top of the page. A field added to the column after the first build would end up
        // beneath the result.
        if (!result_) {
            result_ = new QWidget(this);
            result_->setObjectName(objectName() + QStringLiteral("Result"));
            resultLayout_ = new QVBoxLayout(result_);
            resultLayout_->setContentsMargins(0, 4, 0, 0);
            resultLayout_->setSpacing(12);
            column_->addWidget(result_);
            column_->addStretch(1);
        }
        // Only widgets go into the area; none of them is the sender of the change that rebuilds it.
        while (QLayoutItem* item = resultLayout_->takeAt(0)) {
            // A layout item does not own its widget, so deleting the item alone would leave the
            // old label on the page. The widget takes its own children with it.
            delete item->widget();
            delete item;
        }
        return resultLayout_;
    }
    // Like bigNumber() and evidenceBlock(), this makes its widget a child of result_, so
    // freshResult() has to have run first. The widget appears in the area once it is passed to
    // add().
    QLabel* text(const QString& t, TextStyleRole style, ColorRole color, const QString& name) {
        return new StyledLabel(t, style, color, result_, name);
    }
    // The large figure: value, its unit beside it, a caption under them.
    QWidget* bigNumber(const QString& value, const QString& unit, const QString& caption) {
        auto* box = new QWidget(result_);
        box->setObjectName(QStringLiteral("bigNumber"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        QLabel* figure = new StyledLabel(value, &TvlTextTheme::displaySmall, &TvlPalette::text, box, QStringLiteral("bigNumberValue"));
        // Wrapping is turned off for the figure and its unit so that the two stay on one line; the
        // stretch after them takes up the spare width and holds them to the left.
        figure->setWordWrap(false);
        line->addWidget(figure, 0, Qt::AlignBottom);
        QLabel* u = new StyledLabel(unit, &TvlTextTheme::titleMedium, &TvlPalette::textMuted, box, QStringLiteral("bigNumberUnit"));
        u->setWordWrap(false);
        line->addWidget(u, 0, Qt::AlignBottom);
        line->addStretch(1);
        v->addLayout(line);
        v->addWidget(new StyledLabel(caption, &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, box, QStringLiteral("bigNumberCaption")));
        return box;
    }
    // The figure's basis: its grade and method, its caveat, and one full citation per source.
    QWidget* evidenceBlock(const Estimated<double>& estimate, const QString& name) {
        // `name` is the stem of the object names inside: "bmiEvidence" yields bmiEvidenceLabel,
        // bmiEvidenceNote and bmiEvidenceSource_0, bmiEvidenceSource_1 and so on. An estimate
        // without sources simply ends after its note.
        auto* box = new QWidget(result_);
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        head->addWidget(new EvidenceStrengthBadge(evidenceStrengthValueOf(estimate.strength), box), 0, Qt::AlignVCenter);
        head->addWidget(new StyledLabel(estimate.label, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box, name + QStringLiteral("Label")),
                        1);
        v->addLayout(head);
        v->addWidget(new StyledLabel(estimate.note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box, name + QStringLiteral("Note")));
        for (int i = 0; i < estimate.sources.size(); ++i)
            v->addWidget(new StyledLabel(estimate.sources[i].full(), &TvlTextTheme::bodySmall, &TvlPalette::text, box, name + QStringLiteral("Source_%1").arg(i)));
        return box;
    }
    // Qt leaves a child created under an already visible parent hidden until it is shown. At the
    // first build the page is usually not on screen yet, but at later ones it is, hence the
    // explicit show().
    void add(QWidget* w) {
        resultLayout_->addWidget(w);
        w->show();
    }

    QVBoxLayout* column_;
    QWidget* result_ = nullptr;
    QVBoxLayout* resultLayout_ = nullptr;
};

// --- BMI --------------------------------------------------------------------------------------------------------

class BmiTab final : public BodyTab {
public:
    BmiTab(ProviderScope& scope, QWidget* parent) : BodyTab(scope, QStringLiteral("bmiTab"), parent) {
        weight_ = field(QStringLiteral("Weight"), ToolField::Kind::decimal, QStringLiteral("bmiWeight"));
        height_ = field(QStringLiteral("Height"), ToolField::Kind::decimal, QStringLiteral("bmiHeight"));
        row({weight_, height_});
        rebuild();
    }

protected:
    void rebuild() override {
        const Inputs in = inputs();
        const WeightAndHeight body = weightAndHeight(in, weight_, weightIn_, height_, heightIn_);

        // This has to precede any use of result_, which the first build creates here. Without a
        // BMI the area is left emptied and hidden, so clearing a field also removes the figure
        // worked out from its old text.
        freshResult();
        std::optional<Estimated<double>> bmi;
        // The height goes first here, while allFormulas() in the energy tab takes the weight
        // first. All of them are doubles, so a swap would compile. For 180 cm and 80 kg the index
        // is 80 / 1.8², about 24.69, shown as "24.7".
        if (body.kg && body.cm) bmi = BodyMetrics::bmiEstimated(*body.cm, *body.kg);
        result_->setVisible(bmi.has_value());
        if (!bmi) return;
        add(bigNumber(formatFixed(bmi->value, 1), QStringLiteral("kg/m\u00b2"),
                      BmiCategories::label(BmiCategories::forBmi(bmi->value))));
        add(evidenceBlock(*bmi, QStringLiteral("bmiEvidence")));
        add(text(QStringLiteral("BMI is a ratio of mass to height. It says nothing about how much of that mass is "
                                "muscle, so a trained lifter and an untrained person of the same height and weight "
                                "get the same number. It is a population screening tool, not a description of one "
                                "body.\n\nThe index itself is defined in kilograms per metre squared everywhere, "
                                "including in the United States \u2014 the familiar US formula folds the conversion "
                                "into a factor of 703 and arrives at exactly the same figure. Your height and weight "
                                "above are in the units you chose; only the index has a unit of its own."),
                 &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("bmiExplanation")));
    }

private:
    ToolField* weight_;
    ToolField* height_;
    // The units the weight text is written in, none until a figure has been written into the field
    // by a sync. It can differ from the units in force just until the next build converts the
    // text.
    std::optional<UnitSystem> weightIn_;
    std::optional<UnitSystem> heightIn_;
};

// --- energy -----------------------------------------------------------------------------------------------------

QString activityChip(ActivityLevel level) {
    // The multiplier is printed with the fewest digits that read back as the same number, so 1.2
    // appears as "×1.2" and 1.375 keeps its three decimals; a fixed number of places would pad one
    // or round the other.
    return ActivityLevels::label(level) + QStringLiteral(" \u00d7") + shortestRoundTrip(ActivityLevels::multiplier(level));
}

class EnergyTab final : public BodyTab {
public:
    EnergyTab(ProviderScope& scope, QWidget* parent) : BodyTab(scope, QStringLiteral("energyTab"), parent) {
        weight_ = field(QStringLiteral("Weight"), ToolField::Kind::decimal, QStringLiteral("energyWeight"));
        height_ = field(QStringLiteral("Height"), ToolField::Kind::decimal, QStringLiteral("energyHeight"));
        age_ = field(QStringLiteral("Age"), ToolField::Kind::whole, QStringLiteral("energyAge"));
        age_->setUnit(QStringLiteral("yr"));
        row({weight_, height_, age_});
        bodyFat_ = field(QStringLiteral("Body fat (optional)"), ToolField::Kind::decimal, QStringLiteral("energyBodyFat"));
        bodyFat_->setUnit(QStringLiteral("%"));
        column_->addWidget(bodyFat_);
        sexes_ = sexChips(QStringLiteral("energySex_"), &sex_);
        sexNote_ = new StyledLabel(QStringLiteral("Mifflin-St Jeor and Harris-Benedict are sex-stratified and cannot be "
                                           "evaluated without this. Katch-McArdle and Cunningham are not, and still "
                                           "work from a body-fat percentage."), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, this, QStringLiteral("energySexNote"));
        column_->addWidget(sexNote_);
        column_->addWidget(toolHeading(QStringLiteral("Activity"), this));
        QStringList labels;
        // The chips follow the order of ActivityLevels::all(), and the click handler, the tooltips
        // and the checked chip in rebuild() all translate between index and level through that
        // same list.
        for (ActivityLevel level : ActivityLevels::all()) labels << activityChip(level);
        activity_ = addChoiceChips(
            column_, labels, QStringLiteral("energyActivity_"),
            [this](int i) {
                level_ = ActivityLevels::all().value(i, ActivityLevel::moderate);
                rebuild();
            },
            this);
        for (int i = 0; i < activity_->chips().size(); ++i)
            activity_->chips()[i]->setToolTip(ActivityLevels::description(ActivityLevels::all()[i]));
        rebuild();
    }

protected:
    void rebuild() override {
        const Inputs in = inputs();
        const std::optional<UserProfile>& p = in.profile;
        const WeightAndHeight body = weightAndHeight(in, weight_, weightIn_, height_, heightIn_);
        // Runs once, at the first build that has a profile. Without the flag each later build
        // would put the profile's age and sex back over what the user has chosen since. A body-fat
        // reading is filled in just when its field is still blank.
        if (!prefilled_ && p) {
            if (const std::optional<double> fat = in.stored("body_fat"); fat && bodyFat_->text().trimmed().isEmpty())
                bodyFat_->setText(formatFixed(*fat, 1));
            prefilled_ = true;
            if (p->birthDate) {
                const QDate birth = QDateTime::fromMSecsSinceEpoch(*p->birthDate, Qt::LocalTime).date();
                // An age of 0 or less is not filled in, since the field would answer it straight
                // away with "Must be at least 1."
                const int age = ageInYears(birth, read(clockProvider)->today());
                if (age > 0) age_->setText(QString::number(age));
            }
            sex_ = sexOf(p);
        }
        // The chips are set from sex_ and level_ at every build, so the members hold the choice
        // and a sex taken from the profile shows up on the chips just as a click does.
        sexes_->setCheckedIndex(sexIndex(sex_));
        activity_->setCheckedIndex(static_cast<int>(ActivityLevels::all().indexOf(level_)));
        sexNote_->setVisible(sex_ == BiologicalSex::unspecified);
        // readWhole gives no value for blank text as well as for text such as "30.5", so the test
        // for blank text comes first to keep an untouched field free of a warning.
        const std::optional<qint64> age = readWhole(age_->text());
        if (!age_->text().trimmed().isEmpty() && !age)
            age_->setNote(QStringLiteral("Whole years only."), ToolField::NoteTone::warning);
        else if (age && *age < 1)
            age_->setNote(QStringLiteral("Must be at least 1."), ToolField::NoteTone::warning);
        else
            age_->setNote(QString());
        const QString helper = QStringLiteral("Only needed for the equations built on lean mass. Leave it blank and "
                                              "those simply are not shown.");
        const std::optional<double> fat = readDecimal(bodyFat_->text());
        // At 100 % no lean mass is left: 80 kg × (1 - 1.00) = 0 kg. This branch sets the note and
        // nothing else; `fat` goes on to allFormulas() unchanged.
        if (fat && *fat >= 100)
            bodyFat_->setNote(QStringLiteral("Must be under 100 for the lean-mass equations."),
                              ToolField::NoteTone::warning);
        else if (!bodyFat_->text().trimmed().isEmpty() && !fat)
            bodyFat_->setNote(QStringLiteral("That is not a number."), ToolField::NoteTone::warning);
        else
            bodyFat_->setNote(helper);

        QVBoxLayout* out = freshResult();
        // Whole years that fit an int; anything larger reads as not an age.
        const bool complete = body.kg && body.cm && age && *age >= 1 && *age <= 1000;
        // The list stays empty in two cases, which the prompt tells apart by `complete`: a needed
        // figure is missing or out of range, or the figures are there but no equation can run on
        // them. A blank body fat does not make the input incomplete.
        QList<std::pair<BmrFormula, Estimated<double>>> rows;
        if (complete) rows = BodyMetrics::allFormulas(*body.kg, *body.cm, static_cast<int>(*age), sex_, fat);
        if (rows.isEmpty()) {
            add(text(complete ? QStringLiteral("None of the equations can be evaluated from what has been entered. "
                                               "Add a sex, or a body-fat percentage.")
                              : QStringLiteral("Enter weight, height and age."),
                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, QStringLiteral("energyPrompt")));
            return;
        }
        // Rows are set further apart than the 12 that freshResult() gives the layout when it
        // creates it. The wider spacing stays for later builds, where a lone prompt has no
        // neighbour to be spaced from.
        out->setSpacing(16);
        for (const auto& [formula, resting] : rows) {
            // Each equation's daily figure is built on its own resting figure with the one chosen
            // level: at a multiplier of 1.5, resting rates of 1700 and 1800 kcal give 2550 and
            // 2700. The spread between equations therefore widens with activity.
            const Estimated<double> daily = BodyMetrics::totalDailyEnergyExpenditure(level_, resting.value);
            add(bmrRow(BmrFormulas::name(formula), resting, daily.value));
        }
        add(text(QStringLiteral("Resting rate first, then that figure multiplied by the activity level you picked. "
                                "The multipliers are practitioner conventions, not measurements \u2014 the spread "
                                "across these methods is a fair picture of how uncertain the whole exercise is."),
                 &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("energyFootnote")));
    }

private:
    // Shows one equation with both of its figures. The badge, note and sources are those of the
    // resting estimate; the daily figure arrives as a bare number, and its own basis is covered by
    // the footnote under the rows.
    QWidget* bmrRow(const QString& key, const Estimated<double>& resting, double withActivity) {
        const QString name = QStringLiteral("bmrRow_") + key;
        auto* box = new QWidget(result_);
        box->setObjectName(name);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->addWidget(new StyledLabel(resting.label, &TvlTextTheme::titleSmall, &TvlPalette::text, box, name + QStringLiteral("Label")),
                        1);
        head->addWidget(new EvidenceStrengthBadge(evidenceStrengthValueOf(resting.strength), box), 0, Qt::AlignVCenter);
        v->addLayout(head);
        auto* figures = new QHBoxLayout;
        figures->setSpacing(12);
        figures->addWidget(figure(QStringLiteral("Resting"), resting.value, name + QStringLiteral("Resting"), box), 1);
        figures->addWidget(figure(QStringLiteral("With activity"), withActivity, name + QStringLiteral("Active"), box), 1);
        v->addLayout(figures);
        v->addWidget(new StyledLabel(resting.note, &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box, name + QStringLiteral("Note")));
        for (int i = 0; i < resting.sources.size(); ++i)
            v->addWidget(new StyledLabel(resting.sources[i].full(), &TvlTextTheme::bodySmall, &TvlPalette::text, box, name + QStringLiteral("Source_%1").arg(i)));
        return box;
    }
    // `name` goes to the label holding the number, not to the box around it, so a lookup by name
    // finds the text itself. Kilocalories are shown whole: 1748.75 reads "1749".
    static QWidget* figure(const QString& label, double kcal, const QString& name, QWidget* parent) {
        auto* box = new QWidget(parent);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(toolHeading(label, box));
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        QLabel* value = new StyledLabel(formatFixed(kcal, 0), &TvlTextTheme::titleLarge, &TvlPalette::text, box, name);
        value->setWordWrap(false);
        line->addWidget(value, 0, Qt::AlignBottom);
        QLabel* unit = new StyledLabel(QStringLiteral("kcal"), &TvlTextTheme::bodySmall, &TvlPalette::textMuted, box);
        unit->setWordWrap(false);
        line->addWidget(unit, 0, Qt::AlignBottom);
        line->addStretch(1);
        v->addLayout(line);
        return box;
    }

    ToolField* weight_;
    ToolField* height_;
    ToolField* age_;
    ToolField* bodyFat_;
    ChipGroup* sexes_;
    ChipGroup* activity_;
    QLabel* sexNote_;
    BiologicalSex sex_ = BiologicalSex::unspecified;
    // Changed by the activity chips alone: the profile supplies no level here, so every newly
    // opened tab starts at moderate.
    ActivityLevel level_ = ActivityLevel::moderate;
    bool prefilled_ = false;
    std::optional<UnitSystem> weightIn_;
    std::optional<UnitSystem> heightIn_;
};

// --- body fat ---------------------------------------------------------------------------------------------------

class BodyFatTab final : public BodyTab {
public:
    BodyFatTab(ProviderScope& scope, QWidget* parent) : BodyTab(scope, QStringLiteral("bodyFatTab"), parent) {
        sexes_ = sexChips(QStringLiteral("bodyFatSex_"), &sex_);
        height_ = field(QStringLiteral("Height"), ToolField::Kind::decimal, QStringLiteral("bodyFatHeight"));
        neck_ = field(QStringLiteral("Neck"), ToolField::Kind::decimal, QStringLiteral("bodyFatNeck"));
        row({height_, neck_});
        waist_ = field(QStringLiteral("Waist"), ToolField::Kind::decimal, QStringLiteral("bodyFatWaist"));
        hip_ = field(QStringLiteral("Hip"), ToolField::Kind::decimal, QStringLiteral("bodyFatHip"));
        // The waist keeps half the row while the hip is hidden, so the fields line up under height and neck.
        QSizePolicy keep = hip_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        hip_->setSizePolicy(keep);
        row({waist_, hip_});
        rebuild();
    }

protected:
    void rebuild() override {
        const Inputs in = inputs();
        const Metric metric = in.metric;
        const std::optional<UserProfile>& p = in.profile;
        syncInto(height_, in_[0], in.system, in.heightCm(), syncLengthField);
        // Just the sex is taken from the profile here, and once, so a later choice on the chips
        // stands. The height needs no such step because syncInto() above fills it.
        if (!prefilled_ && p) {
            prefilled_ = true;
            sex_ = sexOf(p);
        }
        syncInto(neck_, in_[1], in.system, in.stored("neck"), syncLengthField);
        syncInto(waist_, in_[2], in.system, in.stored("waist"), syncLengthField);
        syncInto(hip_, in_[3], in.system, in.stored("hips"), syncLengthField);
        sexes_->setCheckedIndex(sexIndex(sex_));
        const bool female = sex_ == BiologicalSex::female;
        // A hidden hip field keeps its text and is still synced above, so it comes back in the
        // right units when "Female" is chosen again.
        hip_->setVisible(female);
        for (ToolField* f : {height_, neck_, waist_, hip_}) {
            f->setUnit(lengthUnit(metric));
            explainField(*f);
        }

        // Reads one field against a range given in centimetres and returns centimetres whatever
        // the field shows: a neck of 15 in comes back as 38.1. Text that is blank, unreadable or
        // out of range gives none.
        const auto given = [metric](ToolField* f, PlausibleRange range, const QString& why) -> std::optional<double> {
            const std::optional<double> v = readWithin(*f, lengthRange(range, metric, why));
            if (!v) return std::nullopt;
            return toCm(*v, metric);
        };
        const QString girth = QStringLiteral("the span of body measurements");
        const std::optional<double> h = given(height_, kHeightCmRange, QStringLiteral("the span of adult heights"));
        const std::optional<double> n = given(neck_, kBodyCircumferenceCmRange, girth);
        const std::optional<double> w = given(waist_, kBodyCircumferenceCmRange, girth);
        const std::optional<double> hip = given(hip_, kBodyCircumferenceCmRange, girth);
        std::optional<Estimated<double>> estimate;
        // The hip is passed on for women alone, as the field can still hold a figure after it has
        // been hidden. The result can be none even with the measurements present, which the last
        // branch below deals with.
        if (h && n && w) estimate = BodyMetrics::navyBodyFat(sex_, *h, *n, *w, female ? hip : std::nullopt);

        freshResult();
        // The same waist_ field serves both equations; the messages call it the waist for women
        // and the abdomen for men.
        const QString belly = female ? QStringLiteral("waist") : QStringLiteral("abdomen");
        // Tested first, so that a user without a selection is told about the sex rather than asked
        // for measurements that could not give a figure yet.
        if (sex_ == BiologicalSex::unspecified) {
            add(text(QStringLiteral("The Navy equation is sex-stratified: there is one formula for men and another for "
                                    "women, and no third version to fall back on. Without a selection there is no "
                                    "number to show."),
                     &TvlTextTheme::bodySmall, &TvlPalette::textMuted, QStringLiteral("bodyFatSexNote")));
        } else if (estimate) {
            add(bigNumber(formatFixed(estimate->value, 1), QStringLiteral("%"), QStringLiteral("estimated body fat")));
            add(evidenceBlock(*estimate, QStringLiteral("bodyFatEvidence")));
        } else if (!h || !n || !w || (female && !hip)) {
            add(text(QStringLiteral("Enter height, neck and ") +
                         (female ? QStringLiteral("waist and hip") : QStringLiteral("abdomen")) + QLatin1Char('.'),
                     &TvlTextTheme::bodyMedium, &TvlPalette::textMuted, QStringLiteral("bodyFatPrompt")));
        } else {
            // Reached when the needed figures are present and in range but yield no estimate. The
            // men's equation takes the logarithm of abdomen minus neck, which does not exist for
            // 40 - 42 = -2 cm.
            add(text(QStringLiteral("Those measurements do not produce a plausible result. Check that the neck is "
                                    "smaller than the ") +
                         belly + QStringLiteral(" and that each was taken with the tape level and snug."),
                     &TvlTextTheme::bodySmall, &TvlPalette::warning, QStringLiteral("bodyFatWarning")));
        }
    }

private:
    ChipGroup* sexes_;
    ToolField* height_;
    ToolField* neck_;
    ToolField* waist_;
    ToolField* hip_;
    BiologicalSex sex_ = BiologicalSex::unspecified;
    bool prefilled_ = false;
    // The units each text is written in, by position: 0 height, 1 neck, 2 waist, 3 hip. They are
    // kept apart because the fields can get their first figure at different builds.
    std::optional<UnitSystem> in_[4];
};

// The rule shared by masses and lengths. A readable text whose units are remembered is converted
// by way of kilograms or centimetres; otherwise the stored figure is written. With neither, text
// and remembered units stay as they are. From metric, "70" becomes 70 / 0.45359237 = 154.32,
// written "154.3"; switched back, that is 69.99 kg, written "70.0".
std::optional<UnitSystem> syncField(QString& text, std::optional<UnitSystem> previous, UnitSystem current,
                                    std::optional<double> stored, double (*toCanonical)(double, Metric),
                                    QString (*write)(double, Metric)) {
    // While the units stay the same the text is left exactly as typed. Rewriting it at each build
    // would round "72.25" and fight the user over a half-typed number.
    if (previous == current) return previous;
    std::optional<double> value;
    const std::optional<double> typed = readDecimal(text);
    if (typed && previous)
        value = toCanonical(*typed, *previous == UnitSystem::metric);
    else
        value = stored;
    if (!value) return previous;
    text = write(*value, current == UnitSystem::metric);
    return current;
}

}  // namespace

std::optional<UnitSystem> syncMassField(QString& text, std::optional<UnitSystem> previous, UnitSystem current,
                                        std::optional<double> storedKg) {
    return syncField(text, previous, current, storedKg, toKg, [](double kg, Metric metric) {
        return formatFixed(metric ? kg : kg / kKilogramsPerPound, 1);
    });
}

// Centimetres are written whole, but inches keep one decimal because an inch is 2.54 cm. With it
// 180 cm becomes "70.9" and returns as 180.09, written "180"; a whole 71 in would return as "180"
// too, but 179 cm would become 70 in and return as "178".
std::optional<UnitSystem> syncLengthField(QString& text, std::optional<UnitSystem> previous, UnitSystem current,
                                          std::optional<double> storedCm) {
    return syncField(text, previous, current, storedCm, toCm, [](double cm, Metric metric) {
        return metric ? formatFixed(cm, 0) : formatFixed(cm / kCentimetresPerInch, 1);
    });
}

BodyCalculatorsScreen::BodyCalculatorsScreen(ProviderScope& scope, QWidget* parent)
    : ToolPage(scope, QStringLiteral("Body calculators"), QStringLiteral("bodyCalculatorsScreen"), parent) {
    tabs_ = new SegmentedButton(this);
    tabs_->setObjectName(QStringLiteral("bodyTabs"));
    // Segments are added in the order of the Tab values, since the handler below casts the
    // selected index straight to a Tab.
    tabs_->addSegment(QStringLiteral("BMI"));
    tabs_->addSegment(QStringLiteral("Calories"));
    tabs_->addSegment(QStringLiteral("Body fat"));
    // The first segment is selected before the signal is connected, so the first page is built
    // once, by the explicit showTab() at the end.
    tabs_->setSelected(0);
    column()->addWidget(tabs_);
    connect(tabs_, &SegmentedButton::changed, this, [this] {
        const int i = tabs_->selectedIndex();
        if (i >= 0) showTab(static_cast<Tab>(i));
    });
    showTab(Tab::bmi);
}

BodyCalculatorsScreen::~BodyCalculatorsScreen() = default;

void BodyCalculatorsScreen::showTab(Tab tab) {
    // Choosing the open tab again keeps its page and what was typed in it. The test also ends a
    // repeat call: tab_ is updated before setSelected() below, so if that reports a change, the
    // nested call returns here while the old page still stands.
    if (page_ && tab == tab_) return;
    tab_ = tab;
    if (tabs_->selectedIndex() != static_cast<int>(tab)) tabs_->setSelected(static_cast<int>(tab));
    if (page_) {
        column()->removeWidget(page_);
        // The segment's click may still be on the stack, but never from inside the old page.
        delete page_;
    }
    switch (tab) {
        case Tab::bmi:
            page_ = new BmiTab(scope(), this);
            break;
        case Tab::energy:
            page_ = new EnergyTab(scope(), this);
            break;
        case Tab::bodyFat:
            page_ = new BodyFatTab(scope(), this);
            break;
    }
    // The new page has already run its first build inside its constructor, so it enters the column
    // with its content in place. It takes the spare height, and show() is needed because the
    // screen may already be visible.
    column()->addWidget(page_, 1);
    page_->show();
}

}  // namespace tvl
