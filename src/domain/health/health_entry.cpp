/*
 * Supplies the wording for the kinds of health entry and a built-in catalogue of suggestions, with
 * a search over it. The constant rows are turned into Qt strings once, on first use, and then
 * shared by reference. A caller usually narrows that list to one kind and passes the result, with
 * the typed text, to the matcher, which puts the better matches first. The kind wording is found
 * by enum position, while a stored id is turned back into a kind by searching.
 */
#include "domain/health/health_entry.h"

namespace tvl {

namespace {

// The pointers refer to string literals, which live as long as the program, so a row owns nothing
// and needs no clean-up.
struct KindTexts {
    const char* id;
    const char* label;
    const char* plural;
    const char* hint;
};

// The enum value is the row index and nothing checks it, so a new kind needs its row at the same
// position as in the enum: medication is 3 and reads the fourth row.
const KindTexts& texts(HealthEntryKind kind) {
    static const KindTexts table[] = {
        {"condition", "Condition", "Conditions", "A diagnosis, or something you are managing."},
        {"allergy", "Allergy", "Allergies", "Something that causes an allergic reaction."},
        {"intolerance", "Intolerance", "Intolerances", "Something you do not tolerate well, without an allergy."},
        {"medication", "Medication", "Medications", "Anything you take regularly, including supplements."},
        {"injury", "Injury", "Injuries", "Past or current, and anything it stops you doing."},
    };
    return table[static_cast<int>(kind)];
}

// Kept as plain pointers so the table is constant data; healthCatalogue() makes the owning strings
// from it.
struct CatalogueRow {
    const char* key;
    const char* label;
    HealthEntryKind kind;
};

// Row order is the order callers receive, since nothing sorts it later. It follows the label and
// not the key: copd stands before coeliac_disease because "Chronic obstructive" sorts before
// "Coeliac". Allergy, intolerance and injury keys carry their kind as a prefix, which keeps keys
// distinct across kinds. Keys are stored with entries made from them, so rewording a label is
// harmless to stored data but changing a key breaks the link.
const CatalogueRow kCatalogue[] = {
    {"acromegaly", "Acromegaly", HealthEntryKind::condition},
    {"adhd", "ADHD", HealthEntryKind::condition},
    {"adrenal_insufficiency", "Adrenal insufficiency (Addison's)", HealthEntryKind::condition},
    {"anaemia", "Anaemia", HealthEntryKind::condition},
    {"ankylosing_spondylitis", "Ankylosing spondylitis", HealthEntryKind::condition},
    {"anorexia_nervosa", "Anorexia nervosa", HealthEntryKind::condition},
    {"anxiety", "Anxiety", HealthEntryKind::condition},
    {"asthma", "Asthma", HealthEntryKind::condition},
    {"bariatric_surgery", "Bariatric surgery", HealthEntryKind::condition},
    {"binge_eating_disorder", "Binge eating disorder", HealthEntryKind::condition},
    {"bipolar_disorder", "Bipolar disorder", HealthEntryKind::condition},
    {"bulimia_nervosa", "Bulimia nervosa", HealthEntryKind::condition},
    {"cancer", "Cancer", HealthEntryKind::condition},
    {"chronic_fatigue", "Chronic fatigue syndrome (ME/CFS)", HealthEntryKind::condition},
    {"copd", "Chronic obstructive pulmonary disease (COPD)", HealthEntryKind::condition},
    {"coeliac_disease", "Coeliac disease", HealthEntryKind::condition},
    {"crohns_disease", "Crohn's disease", HealthEntryKind::condition},
    {"cushings_syndrome", "Cushing's syndrome", HealthEntryKind::condition},
    {"depression", "Depression", HealthEntryKind::condition},
    {"gestational_diabetes", "Diabetes, gestational", HealthEntryKind::condition},
    {"lada", "Diabetes, latent autoimmune in adults (LADA)", HealthEntryKind::condition},
    {"type_1_diabetes", "Diabetes, type 1", HealthEntryKind::condition},
    {"type_2_diabetes", "Diabetes, type 2", HealthEntryKind::condition},
    {"diverticular_disease", "Diverticular disease", HealthEntryKind::condition},
    {"endometriosis", "Endometriosis", HealthEntryKind::condition},
    {"epilepsy", "Epilepsy", HealthEntryKind::condition},
    {"fatty_liver", "Fatty liver disease (MASLD/NAFLD)", HealthEntryKind::condition},
    {"fibromyalgia", "Fibromyalgia", HealthEntryKind::condition},
    {"gallbladder_removed", "Gallbladder removed", HealthEntryKind::condition},
    {"gerd", "Gastro-oesophageal reflux (GERD)", HealthEntryKind::condition},
    {"gout", "Gout", HealthEntryKind::condition},
    {"graves_disease", "Graves' disease", HealthEntryKind::condition},
    {"growth_hormone_deficiency", "Growth hormone deficiency", HealthEntryKind::condition},
    {"haemochromatosis", "Haemochromatosis", HealthEntryKind::condition},
    {"hashimotos", "Hashimoto's thyroiditis", HealthEntryKind::condition},
    {"heart_failure", "Heart failure", HealthEntryKind::condition},
    {"hepatitis", "Hepatitis", HealthEntryKind::condition},
    {"high_blood_pressure", "High blood pressure", HealthEntryKind::condition},
    {"high_cholesterol", "High cholesterol", HealthEntryKind::condition},
    {"hiv", "HIV", HealthEntryKind::condition},
    {"hyperparathyroidism", "Hyperparathyroidism", HealthEntryKind::condition},
    {"hyperthyroidism", "Hyperthyroidism", HealthEntryKind::condition},
    {"hypogonadism", "Hypogonadism (low testosterone)", HealthEntryKind::condition},
    {"hypoparathyroidism", "Hypoparathyroidism", HealthEntryKind::condition},
    {"hypopituitarism", "Hypopituitarism", HealthEntryKind::condition},
    {"hypothyroidism", "Hypothyroidism", HealthEntryKind::condition},
    {"insulin_resistance", "Insulin resistance", HealthEntryKind::condition},
    {"ibs", "Irritable bowel syndrome (IBS)", HealthEntryKind::condition},
    {"kidney_disease", "Kidney disease", HealthEntryKind::condition},
    {"lipodystrophy", "Lipodystrophy", HealthEntryKind::condition},
    {"lipoedema", "Lipoedema", HealthEntryKind::condition},
    {"liver_cirrhosis", "Liver cirrhosis", HealthEntryKind::condition},
    {"long_covid", "Long COVID", HealthEntryKind::condition},
    {"lupus", "Lupus (SLE)", HealthEntryKind::condition},
    {"lymphoedema", "Lymphoedema", HealthEntryKind::condition},
    {"menopause", "Menopause", HealthEntryKind::condition},
    {"metabolic_syndrome", "Metabolic syndrome", HealthEntryKind::condition},
    {"migraine", "Migraine", HealthEntryKind::condition},
    {"multiple_sclerosis", "Multiple sclerosis", HealthEntryKind::condition},
    {"osteoarthritis", "Osteoarthritis", HealthEntryKind::condition},
    {"osteopenia", "Osteopenia", HealthEntryKind::condition},
    {"osteoporosis", "Osteoporosis", HealthEntryKind::condition},
    {"parkinsons_disease", "Parkinson's disease", HealthEntryKind::condition},
    {"perimenopause", "Perimenopause", HealthEntryKind::condition},
    {"pituitary_adenoma", "Pituitary adenoma", HealthEntryKind::condition},
    {"pcos", "Polycystic ovary syndrome (PCOS)", HealthEntryKind::condition},
    {"postpartum", "Postpartum", HealthEntryKind::condition},
    {"pots", "Postural orthostatic tachycardia syndrome (POTS)", HealthEntryKind::condition},
    {"prediabetes", "Prediabetes", HealthEntryKind::condition},
    {"pregnancy", "Pregnancy", HealthEntryKind::condition},
    {"psoriasis", "Psoriasis", HealthEntryKind::condition},
    {"psoriatic_arthritis", "Psoriatic arthritis", HealthEntryKind::condition},
    {"rheumatoid_arthritis", "Rheumatoid arthritis", HealthEntryKind::condition},
    {"sarcopenia", "Sarcopenia", HealthEntryKind::condition},
    {"sleep_apnoea", "Sleep apnoea", HealthEntryKind::condition},
    {"spinal_cord_injury", "Spinal cord injury", HealthEntryKind::condition},
    {"stroke", "Stroke", HealthEntryKind::condition},
    {"thyroidectomy", "Thyroid removed (thyroidectomy)", HealthEntryKind::condition},
    {"ulcerative_colitis", "Ulcerative colitis", HealthEntryKind::condition},
    {"allergy_egg", "Egg", HealthEntryKind::allergy},
    {"allergy_fish", "Fish", HealthEntryKind::allergy},
    {"allergy_milk", "Milk", HealthEntryKind::allergy},
    {"allergy_peanut", "Peanut", HealthEntryKind::allergy},
    {"allergy_sesame", "Sesame", HealthEntryKind::allergy},
    {"allergy_shellfish", "Shellfish", HealthEntryKind::allergy},
    {"allergy_soy", "Soy", HealthEntryKind::allergy},
    {"allergy_tree_nut", "Tree nuts", HealthEntryKind::allergy},
    {"allergy_wheat", "Wheat", HealthEntryKind::allergy},
    {"intolerance_caffeine", "Caffeine", HealthEntryKind::intolerance},
    {"intolerance_fodmap", "FODMAPs", HealthEntryKind::intolerance},
    {"intolerance_fructose", "Fructose", HealthEntryKind::intolerance},
    {"intolerance_gluten", "Gluten", HealthEntryKind::intolerance},
    {"intolerance_histamine", "Histamine", HealthEntryKind::intolerance},
    {"intolerance_lactose", "Lactose", HealthEntryKind::intolerance},
    {"injury_ankle", "Ankle", HealthEntryKind::injury},
    {"injury_elbow", "Elbow", HealthEntryKind::injury},
    {"injury_hip", "Hip", HealthEntryKind::injury},
    {"injury_knee", "Knee", HealthEntryKind::injury},
    {"injury_lower_back", "Lower back", HealthEntryKind::injury},
    {"injury_neck", "Neck", HealthEntryKind::injury},
    {"injury_shoulder", "Shoulder", HealthEntryKind::injury},
    {"injury_wrist", "Wrist", HealthEntryKind::injury},
};

// Deliberately narrower than QChar::isLetterOrNumber(), which also accepts accented letters and
// other scripts. Here those count as separators, so the character after one begins a word.
bool isAsciiAlphanumeric(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

}  // namespace

// The lambda runs once, on the first call, and C++ makes that initialisation happen once even if
// threads race to it. The reference stays good until exit.
const QList<HealthCatalogueEntry>& healthCatalogue() {
    static const QList<HealthCatalogueEntry> entries = [] {
        QList<HealthCatalogueEntry> out;
        // Keys are plain ASCII, so Latin-1 decoding is enough; labels are decoded as UTF-8, so one
        // with an accented letter would come through whole.
        for (const CatalogueRow& row : kCatalogue)
            out.append(HealthCatalogueEntry{QString::fromLatin1(row.key), QString::fromUtf8(row.label), row.kind});
        return out;
    }();
    return entries;
}

// Scans the full catalogue and returns copies, so the caller may change the list without touching
// the shared one.
QList<HealthCatalogueEntry> healthCatalogueFor(HealthEntryKind kind) {
    QList<HealthCatalogueEntry> out;
    for (const HealthCatalogueEntry& e : healthCatalogue())
        if (e.kind == kind) out.append(e);
    return out;
}

// Every entry lands in one group at most, and both groups keep the order of `entries`. Over the
// whole catalogue "thyroid" gives "Hashimoto's thyroiditis" and "Thyroid removed (thyroidectomy)"
// first, then the four labels such as "Hypothyroidism" that hold it inside a word.
QList<HealthCatalogueEntry> matchCatalogue(const QList<HealthCatalogueEntry>& entries, const QString& typed) {
    // Only outer spaces are removed. Inner ones must match the label exactly, so "type  1" with
    // two spaces finds nothing.
    const QString needle = typed.trimmed().toLower();
    if (needle.isEmpty()) return entries;
    // Two lists joined at the end give the ranking without a sort, which would need a tie rule to
    // keep catalogue order.
    QList<HealthCatalogueEntry> atWordStart, inside;
    for (const HealthCatalogueEntry& e : entries) {
        const QString label = e.label.toLower();
        bool startsWord = false;
        // Tries each position until one word start matches. A bracket counts as a separator, so
        // "copd" matches at the C of "(COPD)" and ranks as a word start although it is the last
        // word of its label.
        for (qsizetype i = 0; i < label.size() && !startsWord; ++i) {
            // The test for i == 0 has to come first, because at(i - 1) would otherwise read index
            // -1.
            const bool wordStart = i == 0 || !isAsciiAlphanumeric(label.at(i - 1));
            // The view avoids copying the rest of the label at each position. startsWith() is
            // case-sensitive by default, which is why both label and needle were lower-cased
            // beforehand.
            startsWord = wordStart && QStringView(label).mid(i).startsWith(needle);
        }
        if (startsWord) {
            // Tested before contains(), which is also true for these labels; the other way round
            // they would all fall into the lower group.
            atWordStart.append(e);
        } else if (label.contains(needle)) {
            inside.append(e);
        }
    }
    return atWordStart + inside;
}

// Written out by hand, and byId() searches only this list: a kind left out here would have its own
// id read back as condition.
const QList<HealthEntryKind>& HealthEntryKinds::all() {
    static const QList<HealthEntryKind> kinds{HealthEntryKind::condition, HealthEntryKind::allergy,
                                              HealthEntryKind::intolerance, HealthEntryKind::medication,
                                              HealthEntryKind::injury};
    return kinds;
}

// These four decode as Latin-1, so the kind wording must stay within ASCII unless they change to
// UTF-8 as the catalogue labels do.
QString HealthEntryKinds::id(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).id); }
QString HealthEntryKinds::label(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).label); }
QString HealthEntryKinds::plural(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).plural); }
QString HealthEntryKinds::hint(HealthEntryKind kind) { return QString::fromLatin1(texts(kind).hint); }

// The comparison is case-sensitive, so "injury" gives injury but "Injury" gives condition. The
// caller can't tell that fallback from a stored "condition".
HealthEntryKind HealthEntryKinds::byId(const QString& id) {
    for (HealthEntryKind k : all()) {
        // The class name is required: the parameter `id` hides the static function of the same
        // name.
        if (HealthEntryKinds::id(k) == id) return k;
    }
    return HealthEntryKind::condition;
}

}  // namespace tvl
