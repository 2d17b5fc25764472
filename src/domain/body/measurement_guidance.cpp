#include "domain/body/measurement_guidance.h"

#include <QHash>

#include <initializer_list>

namespace tvl {

namespace {

const QHash<QString, MeasurementGuidance>& guidanceByKey() {
    static const QHash<QString, MeasurementGuidance> map = [] {
        QHash<QString, MeasurementGuidance> m;
        auto add = [&m](std::initializer_list<const char*> keys, const QString& where, const QString& how,
                        const std::optional<QString>& everyTime) {
            for (const char* key : keys) m.insert(QString::fromLatin1(key), MeasurementGuidance{where, how, everyTime});
        };
        // Left and right share one text, except on the upper arm, where each side warns about a different trap.
        add({"weight"},
            QStringLiteral("On the same scales, on a hard floor rather than carpet."),
            QStringLiteral("First thing in the morning, after the lavatory and before eating or "
                           "drinking, wearing the same amount of clothing or none."),
            QStringLiteral("Day-to-day weight moves by a kilogram or more for reasons that have "
                           "nothing to do with body composition — salt, sleep, water, what is "
                           "still in your gut. The trend over weeks is the number worth reading; "
                           "a single morning is mostly noise."));
        add({"waist"},
            QStringLiteral("Around the narrowest part of the torso, usually just above the navel "
                           "and below the ribs. If there is no obvious narrowest point, use the "
                           "navel and use it every time."),
            QStringLiteral("Stand relaxed with the feet together, arms at the sides. Breathe out "
                           "normally and read the tape at the end of the breath — do not hold "
                           "your breath in or push your stomach out."),
            QStringLiteral("This is the measurement people most often take differently twice. "
                           "Pick the navel or the narrowest point, write down which, and never "
                           "change it."));
        add({"chest"},
            QStringLiteral("Around the fullest part of the chest, across the nipple line and "
                           "under the arms."),
            QStringLiteral("Stand relaxed with the arms down at the sides — lifting them changes "
                           "the reading. Breathe out normally and read the tape at the end of "
                           "the breath."),
            QStringLiteral("Keep the tape level all the way round; it rides up at the back more "
                           "easily than anywhere else. A mirror helps more than a second pair of "
                           "hands here."));
        add({"chest_under"},
            QStringLiteral("Directly under the bust, where a bra band sits, against the ribs."),
            QStringLiteral("Stand relaxed, arms down. Snug — firmer than the other measurements, "
                           "because this one is meant to sit tight — and level all the way "
                           "round. Breathe out and read it at the end of the breath."),
            QStringLiteral("Taken with the chest measurement, this pair is what a bra size is "
                           "worked out from. Take both in the same session or the estimate "
                           "compares two different days."));
        add({"hips"},
            QStringLiteral("Around the widest part of the hips and buttocks, usually about 20 cm "
                           "below the waist."),
            QStringLiteral("Stand with the feet together and the weight even on both. Standing "
                           "with the feet apart narrows the reading."),
            std::nullopt);
        add({"neck"},
            QStringLiteral("Just below the larynx, sloping slightly down towards the front."),
            QStringLiteral("Look straight ahead with the shoulders relaxed and down. Do not flex "
                           "— a tensed neck reads a centimetre larger."),
            QStringLiteral("This one feeds the body-fat estimate, so an inconsistent neck moves "
                           "a figure that has nothing to do with your neck."));
        add({"shoulders"},
            QStringLiteral("Around the widest part of the shoulders, across the deltoids and the "
                           "upper chest and back."),
            QStringLiteral("Arms hanging relaxed at the sides. This one usually needs a second "
                           "person or a wall to hold the tape against."),
            std::nullopt);
        const QString upperArmWhere =
            QStringLiteral("Around the widest part of the upper arm, halfway between the "
                           "shoulder and the elbow.");
        const QString upperArmHow =
            QStringLiteral("Decide whether you measure relaxed or flexed, and always do the same "
                           "one. Relaxed: arm hanging at the side. Flexed: elbow bent to a right "
                           "angle, fist clenched.");
        add({"upper_arm_left"}, upperArmWhere, upperArmHow,
            QStringLiteral("Relaxed and flexed differ by two or three centimetres on the same "
                           "arm, which is larger than months of real change."));
        add({"upper_arm_right"}, upperArmWhere, upperArmHow,
            QStringLiteral("Most people are a little larger on their dominant side. That is "
                           "normal and is not something to correct."));
        add({"forearm_left", "forearm_right"},
            QStringLiteral("Around the widest part of the forearm, just below the elbow."),
            QStringLiteral("Arm hanging relaxed, hand open."),
            std::nullopt);
        add({"thigh_left", "thigh_right"},
            QStringLiteral("Around the widest part of the thigh, high up near the crease of the "
                           "buttock."),
            QStringLiteral("Stand with the weight even on both feet, muscles relaxed. Measuring "
                           "part way down the thigh instead of at the top is the usual reason "
                           "this number jumps."),
            std::nullopt);
        add({"calf_left", "calf_right"},
            QStringLiteral("Around the widest part of the calf."),
            QStringLiteral("Standing, weight even on both feet. Sitting or standing on tiptoe "
                           "both change it."),
            std::nullopt);
        add({"body_fat"},
            QStringLiteral("Not measured with a tape — this one is estimated or read off a "
                           "device."),
            QStringLiteral("The app estimates it from your waist, neck and — where it applies — "
                           "hip measurements using the U.S. Navy circumference method, and stops "
                           "estimating the moment you enter a figure of your own. Callipers and "
                           "impedance scales both give a different number again."),
            QStringLiteral("Every method disagrees with every other by several percent. "
                           "Whichever you use, use one, and read the direction rather than the "
                           "figure."));
        return m;
    }();
    return map;
}

}  // namespace

std::optional<MeasurementGuidance> guidanceFor(const std::optional<QString>& builtinKey) {
    if (!builtinKey) return std::nullopt;
    const auto& map = guidanceByKey();
    const auto it = map.constFind(*builtinKey);
    if (it == map.constEnd()) return std::nullopt;
    return *it;
}

}  // namespace tvl
