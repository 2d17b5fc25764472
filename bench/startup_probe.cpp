// A measuring probe linked into the benchmark builds of the program and of an empty Qt window (never into the
// product). It starts itself when the application object is made, watches the UI thread and the window's painting,
// and, once the window has stayed still, writes one line of figures and quits:
//
//   first_frame_ms=<n> still_ms=<n> worst_start_stretch_ms=<n> worst_layout_stretch_ms=<n> layout_seen=<0|1>
//   worst_theme_stretch_ms=<n> start_peak_kib=<n> worst_screen_stretch_ms=<n> worst_screen=<label>
//   screens=<label>:<n>,...
//
// (on one line). Times are milliseconds since TVL_PROBE_T0 (CLOCK_MONOTONIC nanoseconds taken by the launcher just
// before it started the process). A stretch is the time the UI thread spent between waking up and next waiting for
// events: the longest one is what a user feels as a stall. After the start has settled the probe switches the
// window to 500x800 and back to 1440x900 and measures those layouts' worst stretch separately; layout_seen says
// whether the window painted at each new size. In the program (TVL_PROBE_THEME) it then switches the theme to the
// other brightness and back, each time once the window is still, and measures that worst stretch; the empty
// window reports 0. Then, where the window has a navigation rail, it opens each of the rail's destinations in turn
// (first to last, then back to the first), each once the window is still, and measures the worst stretch of opening
// each one: worst_screen_stretch_ms is the worst of them all, worst_screen names it, and screens lists every
// destination's worst as label:ms pairs separated by commas (spaces in labels as underscores). Last it opens the
// destination named Settings, where the theme is chosen, and switches the theme there once more, to the other
// brightness and back: those stretches count towards worst_theme_stretch_ms as well.
//
// With TVL_PROBE_START_ONLY set, the line is written as soon as the start has settled, with no layout, theme or
// screen figures (0 and -), for quick comparisons of the start alone.
//
// start_peak_kib is the process's peak resident memory once the window is still (before the layout and theme
// switches, which are not part of starting). TVL_PROBE_OUT names the file for the line (stdout when unset); without
// TVL_PROBE_T0 the probe does nothing. TVL_PROBE_STRETCHES names a file that gets every stretch over 16 ms with its
// phase and its place in time, to look up in a profile (every stretch, however short, with TVL_PROBE_ALL set too,
// to see where the UI thread waits). With TVL_PROBE_FRAMES set, the window as its first frame
// shows it and as it stands once still are saved as pictures (PNG) named by it followed by "first.png" and
// "still.png", to compare two builds.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#ifdef TVL_PROBE_THEME
#include "core/theme/tvl_theme.h"
#include "platform/ui/navigation_rail.h"
#include "platform/ui/theme_host.h"
#endif

#include <algorithm>
#include <map>
#include <optional>
#include <cstdio>
#include <ctime>

namespace {

constexpr qint64 kQuietMs = 700;      // no painting for this long: the window is still
constexpr qint64 kGiveUpMs = 60000;   // a start that never settles still ends the run
constexpr qint64 kLongStretchNs = 16 * 1000000;  // a stretch a user feels

qint64 nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

class Probe final : public QObject {
public:
    explicit Probe(qint64 t0) : QObject(QCoreApplication::instance()), t0_(t0) {
        // From here to the first wait for events (building the window before the event loop runs) is a stretch too.
        awakeNs_ = nowNs();
        QCoreApplication::instance()->installEventFilter(this);
        tick_.setInterval(50);
        connect(&tick_, &QTimer::timeout, this, [this] { check(); });
        if (QAbstractEventDispatcher::instance()) {
            watchDispatcher();
        } else {
            QMetaObject::invokeMethod(this, [this] { watchDispatcher(); }, Qt::QueuedConnection);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not every event dispatcher says when it wakes up: the first event after a wait starts the stretch too.
        if (awakeNs_ == 0) awakeNs_ = nowNs();
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isVisible()) {
                const qint64 t = nowNs();
                if (firstFrameNs_ == 0 && w->isWindow()) {
                    firstFrameNs_ = t;
                    window_ = w;
                    if (noteAll_) noteMark("firstFrame", t);
                    saveFrame(*w, "first.png");
                }
                lastPaintNs_ = t;
                if (w == window_ && (phase_ == Phase::narrow || phase_ == Phase::wide) && w->size() == target_) {
                    ++sizesPainted_;
                    target_ = QSize();
                }
            }
        }
        return false;
    }

private:
    enum class Phase {
        start, narrow, wide, otherTheme, themeBack, screens, settings, settingsOtherTheme, settingsThemeBack, done
    };

    void watchDispatcher() {
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        // Some dispatchers say they are awake only when they next look for events, after the work that followed the
        // wait: the first of that signal and the first event starts the stretch.
        connect(d, &QAbstractEventDispatcher::awake, this, [this] {
            if (awakeNs_ == 0) awakeNs_ = nowNs();
        });
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (awakeNs_ == 0) return;
            const qint64 stretch = nowNs() - awakeNs_;
            qint64 ignored = 0;
            qint64& worst = phase_ == Phase::start                               ? worstStart_
                            : phase_ == Phase::narrow || phase_ == Phase::wide ? worstLayout_
                            : phase_ == Phase::screens                         ? screenWorst(ignored)
                            : phase_ == Phase::done || phase_ == Phase::settings ? ignored
                                                                               : worstTheme_;
            worst = std::max(worst, stretch);
            if (stretch > kLongStretchNs || noteAll_) noteLongStretch(awakeNs_, stretch);
            awakeNs_ = 0;
        });
        tick_.start();
    }

    double ms(qint64 ns) const { return double(ns) / 1e6; }

    void check() {
        const qint64 now = nowNs();
        const bool quiet = lastPaintNs_ != 0 && now - lastPaintNs_ > kQuietMs * 1000000;
        const bool late = now - t0_ > kGiveUpMs * 1000000;
        if (!quiet && !late) return;
        switch (phase_) {
            case Phase::start:
                stillNs_ = lastPaintNs_;
                startPeakKib_ = peakKib();
                if (window_) saveFrame(*window_, "still.png");
                phase_ = Phase::narrow;
                if (qEnvironmentVariableIsSet("TVL_PROBE_START_ONLY")) {
                    phase_ = Phase::done;
                    report();
                    break;
                }
                relayout(QSize(500, 800));
                break;
            case Phase::narrow:
                phase_ = Phase::wide;
                relayout(QSize(1440, 900));
                break;
            case Phase::wide:
                phase_ = Phase::otherTheme;
                if (!switchTheme()) phase_ = Phase::themeBack;
                break;
            case Phase::otherTheme:
                phase_ = Phase::themeBack;
                switchTheme();
                break;
            case Phase::themeBack:
                phase_ = Phase::screens;
                if (!openNextScreen()) {
                    phase_ = Phase::done;
                    report();
                }
                break;
            case Phase::screens:
                if (!openNextScreen()) {
                    phase_ = Phase::settings;
                    if (!openScreen(QStringLiteral("Settings"))) {
                        phase_ = Phase::done;
                        report();
                    }
                }
                break;
            case Phase::settings:
                phase_ = Phase::settingsOtherTheme;
                switchTheme();
                break;
            case Phase::settingsOtherTheme:
                phase_ = Phase::settingsThemeBack;
                switchTheme();
                break;
            case Phase::settingsThemeBack:
                phase_ = Phase::done;
                report();
                break;
            case Phase::done:
                break;
        }
        lastPaintNs_ = nowNs();
    }

    // Resizes the window and lets the new layout and its painting run at once, inside the stretch being measured,
    // rather than whenever the window system reports the new size.
    void relayout(QSize size) {
        if (!window_) return;
        target_ = size;
        window_->resize(size);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window_->repaint();
    }

    // To the theme of the other brightness, and back to the one shown at start, in turn; false where there is no
    // theme.
    bool switchTheme() {
#ifdef TVL_PROBE_THEME
        tvl::ThemeHost& host = tvl::ThemeHost::instance();
        if (!startTheme_) startTheme_ = host.theme();
        if (!startTheme_) return false;
        if (host.theme() == startTheme_) {
            host.apply(tvl::TvlTheme::fromPalette(
                tvl::buildPalette(tvl::TvlThemes::byId(std::nullopt), !startTheme_->isDark())));
        } else {
            host.apply(*startTheme_);
        }
        return true;
#else
        return false;
#endif
    }

    // The window as it stands, saved as TVL_PROBE_FRAMES followed by `name` where that is set. The first frame's is
    // taken as its paint begins, so it is what that paint shows.
    static void saveFrame(QWidget& window, const char* name) {
        const QString prefix = qEnvironmentVariable("TVL_PROBE_FRAMES");
        if (!prefix.isEmpty()) window.grab().save(prefix + QLatin1String(name), "PNG");
    }

    // With TVL_PROBE_STRETCHES naming a file, each stretch over 16 ms (each one with TVL_PROBE_ALL) is added to it as
    // a line "<phase> <from> <to>" (CLOCK_MONOTONIC nanoseconds), to find in a profile recorded on the same clock
    // (perf record -k mono).
    void noteLongStretch(qint64 fromNs, qint64 lengthNs) {
        const QString path = qEnvironmentVariable("TVL_PROBE_STRETCHES");
        if (path.isEmpty()) return;
        static const char* const names[] = {"start",    "narrow",   "wide",
                                            "otherTheme", "themeBack", "screens",
                                            "settings", "settingsOtherTheme", "settingsThemeBack", "done"};
        QString phase = QString::fromLatin1(names[int(phase_)]);
        if (phase_ == Phase::screens) phase += QLatin1Char(':') + screenLabel_;
        appendStretchLine(path, phase, fromNs, fromNs + lengthNs);
    }

    // With TVL_PROBE_ALL, a moment (the first frame's paint) as a line "<name> <at> <at>" among the stretches.
    static void noteMark(const char* name, qint64 atNs) {
        const QString path = qEnvironmentVariable("TVL_PROBE_STRETCHES");
        if (!path.isEmpty()) appendStretchLine(path, QLatin1String(name), atNs, atNs);
    }

    static void appendStretchLine(const QString& path, const QString& name, qint64 fromNs, qint64 toNs) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
        file.write(QStringLiteral("%1 %2 %3\n").arg(name).arg(fromNs).arg(toNs).toUtf8());
    }

    // The stretch being measured while destinations open: the one of the destination opened last.
    qint64& screenWorst(qint64& none) {
        if (screenLabel_.isEmpty()) return none;
        return screens_[screenLabel_];
    }

#ifdef TVL_PROBE_THEME
    // The window's navigation rail where it shows one.
    tvl::NavigationRail* shownRail() const {
        tvl::NavigationRail* rail = window_ ? window_->findChild<tvl::NavigationRail*>() : nullptr;
        return rail && rail->isVisible() ? rail : nullptr;
    }
#endif

    // Opens the rail's next destination as a click on it would; false once every one has been opened (and the
    // first again, so that it too is opened after another screen, not only at start) or where there is no rail.
    bool openNextScreen() {
#ifdef TVL_PROBE_THEME
        tvl::NavigationRail* rail = shownRail();
        if (!rail || rail->count() == 0) return false;
        if (nextScreen_ > rail->count()) return false;
        const int index = nextScreen_ % rail->count();
        ++nextScreen_;
        QString label = rail->items().at(index).label;
        label.replace(QLatin1Char(' '), QLatin1Char('_'));
        screenLabel_ = label;
        screens_[screenLabel_];
        Q_EMIT rail->selected(index);
        return true;
#else
        return false;
#endif
    }

    // Opens the rail's destination labelled `label`; false where there is none.
    bool openScreen(const QString& label) {
#ifdef TVL_PROBE_THEME
        tvl::NavigationRail* rail = shownRail();
        if (!rail) return false;
        for (int i = 0; i < rail->count(); ++i) {
            if (rail->items().at(i).label != label) continue;
            Q_EMIT rail->selected(i);
            return true;
        }
        return false;
#else
        Q_UNUSED(label);
        return false;
#endif
    }

    // The peak resident set so far, from the kernel's account of the process; 0 where there is none.
    static qint64 peakKib() {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
        return 0;
    }

    void report() {
        QString screens;
        QString worstScreen = QStringLiteral("-");
        qint64 worstScreenNs = 0;
        for (const auto& [label, ns] : screens_) {
            if (!screens.isEmpty()) screens += QLatin1Char(',');
            screens += QStringLiteral("%1:%2").arg(label).arg(ms(ns), 0, 'f', 1);
            if (ns > worstScreenNs) {
                worstScreenNs = ns;
                worstScreen = label;
            }
        }
        if (screens.isEmpty()) screens = QStringLiteral("-");
        const QByteArray line =
            QStringLiteral("first_frame_ms=%1 still_ms=%2 worst_start_stretch_ms=%3 worst_layout_stretch_ms=%4 "
                           "layout_seen=%5 worst_theme_stretch_ms=%6 start_peak_kib=%7 worst_screen_stretch_ms=%8 "
                           "worst_screen=%9 screens=%10\n")
                .arg(ms(firstFrameNs_ - t0_), 0, 'f', 1)
                .arg(ms(stillNs_ - t0_), 0, 'f', 1)
                .arg(ms(worstStart_), 0, 'f', 1)
                .arg(ms(worstLayout_), 0, 'f', 1)
                .arg(sizesPainted_ == 2 ? 1 : 0)
                .arg(ms(worstTheme_), 0, 'f', 1)
                .arg(startPeakKib_)
                .arg(ms(worstScreenNs), 0, 'f', 1)
                .arg(worstScreen, screens)
                .toUtf8();
        const QString out = qEnvironmentVariable("TVL_PROBE_OUT");
        QFile file(out);
        if (!out.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line);
            file.close();
        } else {
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        }
        tick_.stop();
        QCoreApplication::exit(0);
    }

    const qint64 t0_;
    Phase phase_ = Phase::start;
    QTimer tick_;
    QPointer<QWidget> window_;
    const bool noteAll_ = qEnvironmentVariableIsSet("TVL_PROBE_ALL");
    qint64 awakeNs_ = 0;
    qint64 firstFrameNs_ = 0;
    qint64 lastPaintNs_ = 0;
    qint64 stillNs_ = 0;
    qint64 worstStart_ = 0;
    qint64 worstLayout_ = 0;
    qint64 worstTheme_ = 0;
    qint64 startPeakKib_ = 0;
    QSize target_;          // the size the window is to paint at next
    int sizesPainted_ = 0;  // how many of the two new sizes the window painted at
    int nextScreen_ = 0;    // the rail entry to open next (count() opens the first again)
    QString screenLabel_;   // the destination opened last
    std::map<QString, qint64> screens_;  // each destination's worst stretch while it opened
#ifdef TVL_PROBE_THEME
    std::optional<tvl::TvlTheme> startTheme_;
#endif
};

void installProbe() {
    bool ok = false;
    const qint64 t0 = qEnvironmentVariable("TVL_PROBE_T0").toLongLong(&ok);
    if (!ok || !QCoreApplication::instance()) return;
    new Probe(t0);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
