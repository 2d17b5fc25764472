// The yardstick for what the program's first frames cost in text alone: the texts of the onboarding's first step
// (TEXT_SCENE=onboarding) or of the shell's Today screen (otherwise), each in the font, size and weight the program
// shows it in, and three icons of the packaged icon font, in one plain window. Each line is laid out once, as the
// window is made, and drawn once; the font configuration is read on a thread while the application object is made,
// and the icons come from the font file through a raw font, as in the program. Built with the same flags and measured
// by the same probe as the empty window.

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>

#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#ifdef TVL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace {

struct Line {
    const char* text;
    int pixelSize;
    int weight;
};

const Line kShell[] = {
    {"Today", 20, 600},
    {"INDIVIDUAL", 11, 700},
    {"Today", 12, 600},
    {"Train", 12, 600},
    {"Nutrition", 12, 600},
    {"Progress", 12, 600},
    {"Gyms & Equipment", 12, 600},
    {"Inventory", 12, 600},
    {"Tools", 12, 600},
    {"Reports", 12, 600},
    {"Knowledge", 12, 600},
    {"Coach Feedback", 12, 600},
    {"Settings", 12, 600},
    {"Good afternoon, Sam", 28, 600},
    {"Monday 28 December", 14, 400},
    {"TRAINING", 11, 600},
    {"Start", 14, 600},
    {"Nothing logged yet. Starting a session opens an empty one you add exercises to as you go.", 14, 400},
    {"FOOD TODAY", 11, 600},
    {"Open diary", 14, 600},
    {"0", 24, 600},
    {"kcal so far", 13, 400},
    {"nothing logged", 11, 600},
    {"THIS WEEK SO FAR", 11, 600},
    {"Nothing logged in the last seven days. A week of entries is what makes this useful \u2014 a single day moves too "
     "much to read.",
     14, 400},
    {"WATER", 11, 600},
    {"Log", 14, 600},
    {"0 ml", 24, 600},
    {"No daily goal set. Tap to set one, or just keep logging.", 11, 600},
    {"Arrange this screen", 14, 600},
};

const Line kOnboarding[] = {
    {"TARVOLIN", 11, 700},
    {"Step 1 of 6", 12, 600},
    {"Welcome to Tarvolin", 28, 600},
    {"Training, nutrition, progress and coaching in one place \u2014 free, and yours.", 16, 400},
    {"Works offline", 16, 600},
    {"No account, no subscription, no server. Everything runs on this device.", 14, 400},
    {"Your data stays yours", 16, 600},
    {"Nothing leaves this device unless you export, back up or share it yourself.", 14, 400},
    {"Honest about the science", 16, 600},
    {"Estimates are labelled as estimates, and claims carry their sources.", 14, 400},
    {"Continue", 14, 600},
};

// One widget that lays each line out once, as it is made, and draws the laid-out lines.
class TextSheet : public QWidget {
public:
    TextSheet(const Line* begin, const Line* end) {
        qreal y = 8;
        for (const Line* l = begin; l != end; ++l) {
            QFont font(QStringLiteral("Inter"));
            font.setPixelSize(l->pixelSize);
            font.setWeight(QFont::Weight(l->weight));
            add(QString::fromUtf8(l->text), font, y);
        }
        QFile file(QStringLiteral(TVL_ICON_FONT));
        if (file.open(QIODevice::ReadOnly)) {
            QRawFont icons(file.readAll(), 1, QFont::PreferNoHinting);
            icons.setPixelSize(24);
            icons_.setRawFont(icons);
            // The icons of Today, Train and Nutrition.
            icons_.setGlyphIndexes(icons.glyphIndexesForString(QStringLiteral("\ue8df\ueb43\ue56c")));
            icons_.setPositions({QPointF(0, 0), QPointF(32, 0), QPointF(64, 0)});
        }
        iconsAt_ = y + 24;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().windowText().color());
        for (const auto& [layout, top] : lines_) layout->draw(&p, QPointF(8, top));
        p.drawGlyphRun(QPointF(8, iconsAt_), icons_);
    }

private:
    void add(const QString& text, const QFont& font, qreal& y) {
        auto layout = std::make_unique<QTextLayout>(text, font);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(1400);
        layout->endLayout();
        lines_.emplace_back(std::move(layout), y);
        y += line.height() + 6;
    }

    std::vector<std::pair<std::unique_ptr<QTextLayout>, qreal>> lines_;
    QGlyphRun icons_;
    qreal iconsAt_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
#ifdef TVL_HAVE_FONTCONFIG
    std::thread reader([] { (void)FcInit(); });
    QApplication app(argc, argv);
    reader.join();
#else
    QApplication app(argc, argv);
#endif
    const bool onboarding = qgetenv("TEXT_SCENE") == "onboarding";
    TextSheet window = onboarding ? TextSheet(std::begin(kOnboarding), std::end(kOnboarding))
                                  : TextSheet(std::begin(kShell), std::end(kShell));
    window.setWindowTitle(QStringLiteral("Text"));
    window.resize(1440, 900);
    window.show();
    return app.exec();
}
