// The widget kit in every state, dark and light, for a person to look at.
//
//   kit_gallery --out DIR   draws one picture per component group and theme into DIR and checks what a picture
//                           alone would hide: text cut off by its box, and a focus, hover, pressed or disabled state
//                           that looks the same as the normal one. Exits 1 when a check fails.
//   kit_gallery             shows the same sheets in a window.
//
// Every cell is a small window of its own with the component in it; the state is brought about the way a user
// brings it about (the mouse over it or pressing it, Tab focus, a busy action, a failed load), with motion off so
// the picture shows the state itself rather than a frame of its transition.

#include "core/theme/tvl_theme.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/app_conventions.h"
#include "platform/ui/bottom_navigation_bar.h"
#include "platform/ui/button.h"
#include "platform/ui/calendar.h"
#include "platform/ui/card.h"
#include "platform/ui/chips.h"
#include "platform/ui/empty_state.h"
#include "platform/ui/fab.h"
#include "platform/ui/icon_button.h"
#include "platform/ui/list_model.h"
#include "platform/ui/list_tile.h"
#include "platform/ui/load_failure.h"
#include "platform/ui/motion.h"
#include "platform/ui/navigation_rail.h"
#include "platform/ui/number_field.h"
#include "platform/ui/overlay_host.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/row_delegate.h"
#include "platform/ui/row_list_view.h"
#include "platform/ui/section_label.h"
#include "platform/ui/segmented_button.h"
#include "platform/ui/switch_row.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "platform/ui/ui_resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace tvl {
namespace {

// Sizes before text scaling. drawSheet() passes the title, header and row label sizes through
// ThemeHost::scaled(), so they follow the large-text look; the margin and the greatest width are
// used as they stand.
constexpr int kStageMargin = 12;
constexpr int kHeaderHeight = 28;
constexpr int kRowLabelWidth = 150;
constexpr int kSheetTitleHeight = 40;
constexpr int kMaxWidth = 1600;  // a picture wider than this is split into bands

// One component set up in a cell: the widget built, and the part of it the mouse and keyboard act on.
struct Cell {
    // The cell's top-level window. renderCell() owns it and destroys it with its children when the
    // picture is taken, so a Cell must not be kept beyond that call.
    QWidget* stage = nullptr;
    QWidget* widget = nullptr;
    // Starts as what the row's target function returns, or as the widget itself. A state may point
    // it elsewhere, as the focus state of the overlays does, and renderCell() uses the new value
    // when it releases the mouse.
    QWidget* target = nullptr;
};

// One column of a sheet. `apply` runs once the cell is on screen and before it is photographed.
// Each combination of row and state gets a newly built widget, so a state starts from what `build`
// made and sees nothing of the states before it.
struct State {
    QString name;
    std::function<void(Cell&)> apply;
    // Whether the state must look different from the first state of its row.
    bool mustDiffer = true;
};

// One line of a sheet. `build` is called once per state and look, so it must make a new widget
// every time. The stage already has the sheet's cell size at that point but is not yet shown.
struct Row {
    QString label;
    std::function<QWidget*(QWidget* stage)> build;
    // The part the states act on; the widget itself when not given.
    std::function<QWidget*(QWidget* widget)> target;
};

// A table of rows against states, turned into one picture per look. The first state is the one the
// others are compared with, so inserting a state at index 0 would change what the check measures.
struct Sheet {
    QString name;
    QList<Row> rows;
    QList<State> states;
    QSize cell;  // the smallest stage
    // Laid out to fill the stage rather than at its size hint.
    bool fill = false;
};

// --- the states users bring about ----------------------------------------------------------------------------------

const State kNormal{QStringLiteral("normal"), [](Cell&) {}, false};

// The mouse over `widget` at `at`; on a real display the pointer arrives a little later.
void hover(QWidget* widget, QPoint at) {
    // Moving the mouse only asks for the hover; the enter event comes through the event loop. The
    // wait runs for at most 2 seconds. On a timeout it prints a line and goes on, and the picture
    // then shows the component without the mouse over it.
    QTest::mouseMove(widget, at);
    if (!QTest::qWaitFor([widget] { return widget->underMouse(); }, 2000)) {
        std::fputs("the mouse never reached a cell\n", stderr);
    }
    QCoreApplication::processEvents();
}

const State kHover{QStringLiteral("hover"), [](Cell& c) { hover(c.target, c.target->rect().center()); }};

// The mouse goes over the target first, as a real press has hover under it. The button is left
// down so that the picture catches the pressed look; renderCell() releases it afterwards.
const State kPressed{QStringLiteral("pressed"), [](Cell& c) {
                         hover(c.target, c.target->rect().center());
                         QTest::mousePress(c.target, Qt::LeftButton, {}, c.target->rect().center());
                     }};

const State kFocus{QStringLiteral("focus"), [](Cell& c) {
                       c.stage->activateWindow();
                       if (!QTest::qWaitForWindowActive(c.stage)) std::fputs("a cell never became active\n", stderr);
                       // Showing the window may have focused the target already, which is not focus from Tab.
                       if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
                       // With the focus cleared before, this is a real change of focus, and the
                       // target receives a focus event that carries the Tab reason. Setting focus
                       // on a widget that already has it would send none.
                       c.target->setFocus(Qt::TabFocusReason);
                       QCoreApplication::processEvents();
                   }};

// Disables the whole widget, not the target: Qt passes the disabled state down to the children, so
// a part the mouse would act on is greyed with the rest.
const State kDisabled{QStringLiteral("disabled"), [](Cell& c) { c.widget->setEnabled(false); }};

State custom(const char* name, std::function<void(Cell&)> apply, bool mustDiffer = true) {
    return {QString::fromLatin1(name), std::move(apply), mustDiffer};
}

// An unchecked cast, for sheets whose rows all build a W. Where the rows build different types,
// the states use qobject_cast instead and pass over the rows they do not apply to.
template <class W>
W* as(Cell& c) {
    return static_cast<W*>(c.widget);
}

// Shared by the bottom bar and both rails. They select the first item, while their states act on
// the second, so hover and focus are shown on an item that is not selected.
QList<NavItem> navItems() {
    return {
        {icon(u"today"), {}, QStringLiteral("Today"), {}},
        {icon(u"fitness_center"), {}, QStringLiteral("Training"), {}},
        {icon(u"restaurant"), {}, QStringLiteral("Nutrition"), {}},
        {icon(u"insights"), {}, QStringLiteral("Progress"), {}},
    };
}

// --- the sheets ----------------------------------------------------------------------------------------------------

Sheet buttons() {
    Sheet s{QStringLiteral("buttons"), {}, {kNormal, kHover, kPressed, kFocus, kDisabled}, {220, 72}};
    // Added at the end, so "normal" stays the first state and the busy look is compared with it.
    s.states.append(custom("loading", [](Cell& c) { as<TvlButton>(c)->setBusy(true); }));
    const std::pair<const char*, TvlButton::Variant> variants[] = {
        {"filled", TvlButton::Variant::filled},     {"tonal", TvlButton::Variant::tonal},
        {"outlined", TvlButton::Variant::outlined}, {"text", TvlButton::Variant::text},
        {"danger", TvlButton::Variant::danger},
    };
    // The builders run long after this loop, when renderAll() draws the sheet, so each one
    // captures its own copy of the variant. A reference to the loop variable or to the local array
    // would dangle by then.
    for (const auto& [name, variant] : variants) {
        s.rows.append(
            {QString::fromLatin1(name),
             [v = variant](QWidget* stage) { return new TvlButton(QStringLiteral("Save changes"), v, stage); },
             {}});
    }
    s.rows.append({QStringLiteral("leading glyph"),
                   [](QWidget* stage) {
                       auto* b = new TvlButton(QStringLiteral("Add a set"), TvlButton::Variant::filled, stage);
                       b->setGlyph(icon(u"add"));
                       return b;
                   },
                   {}});
    s.rows.append({QStringLiteral("trailing glyph"),
                   [](QWidget* stage) {
                       auto* b = new TvlButton(QStringLiteral("Continue"), TvlButton::Variant::outlined, stage);
                       b->setGlyph(icon(u"arrow_forward"), TvlButton::GlyphSide::trailing);
                       return b;
                   },
                   {}});
    return s;
}

Sheet smallButtons() {
    Sheet s{QStringLiteral("icon_buttons_and_fab"), {}, {kNormal, kHover, kPressed, kFocus, kDisabled}, {220, 80}};
    s.rows.append({QStringLiteral("icon button"),
                   [](QWidget* stage) { return new IconButton(icon(u"settings"), QStringLiteral("Settings"), stage); },
                   {}});
    s.rows.append({QStringLiteral("extended FAB"),
                   [](QWidget* stage) { return new ExtendedFab(icon(u"add"), QStringLiteral("Log a meal"), stage); },
                   {}});
    return s;
}

Sheet chips() {
    Sheet s{QStringLiteral("chips"), {}, {kNormal, kHover, kPressed, kFocus, kDisabled}, {200, 56}};
    // Goes in at index 1, behind "normal", which must stay first as the look to compare with. The
    // line further down that lifts the check from "selected" relies on this index.
    s.states.insert(1, custom("selected", [](Cell& c) { as<TvlChip>(c)->setChecked(true); }));
    const std::pair<const char*, TvlChip::Kind> kinds[] = {{"filter", TvlChip::Kind::filter},
                                                           {"choice", TvlChip::Kind::choice},
                                                           {"input", TvlChip::Kind::input},
                                                           {"action", TvlChip::Kind::action}};
    for (const auto& [name, kind] : kinds) {
        s.rows.append({QString::fromLatin1(name),
                       [k = kind](QWidget* stage) {
                           auto* chip = new TvlChip(QStringLiteral("Vegetarian"), k, stage);
                           if (k == TvlChip::Kind::action) chip->setLeadingIcon(icon(u"add"));
                           return chip;
                       },
                       {}});
    }
    // Only the checkable kinds change when selected.
    s.states[1].mustDiffer = false;
    return s;
}

Sheet switches() {
    Sheet s{QStringLiteral("switches"), {}, {kNormal, kHover, kFocus, kDisabled}, {360, 80}};
    // The rows build two unrelated types, a bare switch and a row holding one, so the state looks
    // at the type first. The unchecked cast in the other branch is right as long as the sheet has
    // just these two kinds of row.
    s.states.insert(1, custom("on", [](Cell& c) {
                        if (auto* row = qobject_cast<SwitchRow*>(c.widget)) {
                            row->setChecked(true);
                        } else {
                            as<TvlSwitch>(c)->setChecked(true);
                        }
                    }));
    s.rows.append({QStringLiteral("switch"), [](QWidget* stage) { return new TvlSwitch(stage); }, {}});
    s.rows.append({QStringLiteral("switch row"),
                   [](QWidget* stage) {
                       auto* row = new SwitchRow(QStringLiteral("Reduce motion"),
                                                 QStringLiteral("Sheets and fades appear at once"), stage);
                       // This sheet does not fill its stage, so the row would take its size hint.
                       // The cell is 360 wide and loses a margin of 12 on either side, which
                       // leaves 336; a minimum of 320 uses most of that and still fits.
                       row->setMinimumWidth(320);
                       return row;
                   },
                   {}});
    return s;
}

Sheet segmented() {
    Sheet s{QStringLiteral("segmented_button"), {}, {kNormal, kFocus, kDisabled}, {340, 64}};
    s.rows.append({QStringLiteral("single select"),
                   [](QWidget* stage) {
                       auto* b = new SegmentedButton(stage);
                       b->addSegment(QStringLiteral("Day"));
                       b->addSegment(QStringLiteral("Week"));
                       b->addSegment(QStringLiteral("Month"));
                       b->setSelected(1);
                       return b;
                   },
                   {}});
    return s;
}

Sheet fields() {
    Sheet s{QStringLiteral("text_fields"), {}, {}, {280, 72}};
    // Captures nothing, and the states below hold copies of it, so they stay valid after this
    // function has returned. It casts unchecked: both rows have to build a QLineEdit or a class
    // derived from it.
    auto field = [](Cell& c) { return as<QLineEdit>(c); };
    s.states = {
        custom(
            "empty", [](Cell&) {}, false),
        custom("filled", [field](Cell& c) { field(c)->setText(QStringLiteral("72.5")); }),
        custom("focus",
               [field](Cell& c) {
                   field(c)->setText(QStringLiteral("72.5"));
                   // Runs the shared focus state after the text is set, so the field is shown with
                   // a value and with focus that came from Tab.
                   kFocus.apply(c);
               }),
        custom("error",
               [field](Cell& c) {
                   field(c)->setText(QStringLiteral("72,5,1"));
                   field(c)->setProperty("tvlError", true);
                   // A style does not look at a dynamic property again by itself. Unpolishing and
                   // polishing the field makes the style evaluate it anew with tvlError set;
                   // without the pair the field could keep its earlier look.
                   field(c)->style()->unpolish(field(c));
                   field(c)->style()->polish(field(c));
               }),
        custom("disabled",
               [field](Cell& c) {
                   field(c)->setText(QStringLiteral("72.5"));
                   c.widget->setEnabled(false);
               }),
    };
    s.rows.append({QStringLiteral("line edit"),
                   [](QWidget* stage) {
                       auto* e = new QLineEdit(stage);
                       e->setPlaceholderText(QStringLiteral("Body weight"));
                       e->setMinimumWidth(240);
                       return e;
                   },
                   {}});
    s.rows.append({QStringLiteral("number field"),
                   [](QWidget* stage) {
                       auto* e = new NumberField(NumberField::Mode::decimal, stage);
                       e->setPlaceholderText(QStringLiteral("Optional"));
                       e->setMinimumWidth(240);
                       return e;
                   },
                   {}});
    return s;
}

Sheet tilesAndCards() {
    Sheet s{QStringLiteral("tiles_and_cards"), {}, {kNormal, kHover, kPressed, kFocus, kDisabled}, {380, 96}};
    // Tiles and cards are meant to span their container, so they are stretched to the stage: a
    // cell 380 wide gives them 356 between the margins.
    s.fill = true;
    s.rows.append({QStringLiteral("list tile"),
                   [](QWidget* stage) {
                       return new ListTile(icon(u"person"), QStringLiteral("Profile"),
                                           QStringLiteral("Name, height and date of birth"), stage);
                   },
                   {}});
    s.rows.append(
        {QStringLiteral("clickable card"),
         [](QWidget* stage) {
             auto* card = new TvlCard(stage);
             card->setClickable(true);
             card->contentLayout()->addWidget(
                 new StyledLabel(QStringLiteral("Upper body A"), &TvlTextTheme::titleSmall, &TvlPalette::text, card));
             card->contentLayout()->addWidget(new StyledLabel(QStringLiteral("6 exercises \u00b7 about 50 minutes"),
                                                              &TvlTextTheme::bodySmall, &TvlPalette::textMuted, card));
             return card;
         },
         {}});
    // A choice among tiles, selected: the focus ring is drawn apart from the selected frame.
    s.rows.append({QStringLiteral("chosen choice tile"),
                   [](QWidget* stage) {
                       auto* tile = new ListTile(icon(u"radio_button_checked"), QStringLiteral("Upper and lower"),
                                                 QStringLiteral("Four days a week"), stage);
                       tile->setChoice(true);
                       tile->setSelected(true);
                       return tile;
                   },
                   {}});
    return s;
}

// Rows from a model: the states of the view (loading, failed, empty) and of single rows (hover, selected, focus).
struct Entry {
    QString id, headline, supporting, trailing;
    bool operator==(const Entry&) const = default;
};
using EntryModel = WatchedListModel<Entry>;

// Three rows with different ids, chosen to differ in shape: one of ordinary length, one with a
// very long headline and one without supporting text. The list is shown coping with each of them
// in the same picture.
QList<Entry> entries() {
    return {
        {"a", "Barbell back squat", "Legs \u00b7 compound", "5 \u00d7 5"},
        {"b", "Romanian deadlift with a pause just below the knee on every repetition", "Hamstrings", "3 \u00d7 8"},
        {"c", "Plank", {}, "60 s"},
    };
}

// A stream that reports an error as soon as it is listened to and delivers no rows. The error
// arrives during the call itself, so the model gets it without waiting for another thread. There
// is nothing to unsubscribe from, so the returned handle is null.
const StreamProvider<QList<Entry>> galleryFailingRows("galleryFailingRows", [](Ref&) {
    return Stream<QList<Entry>>{
        [](QObject*, std::function<void(const QList<Entry>&)>, std::function<void(std::exception_ptr)> onError) {
            onError(std::make_exception_ptr(StateError(QStringLiteral("The exercises could not be read."))));
            return std::shared_ptr<void>();
        }};
});

ProviderScope& galleryScope() {
    static ProviderScope* scope = new ProviderScope();  // lives as long as the process, as the program's does
    return *scope;
}

Sheet rowLists() {
    Sheet s{QStringLiteral("row_list"), {}, {}, {400, 260}};
    s.fill = true;
    auto view = [](Cell& c) { return as<RowListView>(c); };
    // Relies on the builder below giving the view an EntryModel; the cast does not check it.
    auto model = [view](Cell& c) { return static_cast<EntryModel*>(view(c)->model()); };
    // visualRect() answers in coordinates of the viewport, not of the view, so the point is meant
    // for the viewport. That is why the hover state moves the mouse over viewport() and not over
    // the cell's target.
    auto row = [view](Cell& c, int i) { return view(c)->visualRect(view(c)->model()->index(i, 0)).center(); };
    // Three of these states show a list without entries, and they differ in what the model was
    // told: "loading" leaves it as built, "empty" gives it an empty list, and "error" has it
    // follow the provider that fails. The others set the sample rows first, since a row can be
    // hovered or selected only once it exists.
    s.states = {
        custom(
            "normal", [model](Cell& c) { model(c)->setRows(entries()); }, false),
        custom("hover",
               [model, view, row](Cell& c) {
                   model(c)->setRows(entries());
                   hover(view(c)->viewport(), row(c, 0));
               }),
        custom("selected",
               [model, view](Cell& c) {
                   model(c)->setRows(entries());
                   view(c)->setCurrentIndex(model(c)->index(1));
               }),
        custom("focus",
               [model, view](Cell& c) {
                   model(c)->setRows(entries());
                   // Focus goes to the view first and the current row is chosen after it, so the
                   // row picked here is the one the picture shows as current.
                   kFocus.apply(c);
                   view(c)->setCurrentIndex(model(c)->index(0));
                   // Setting the current index also selects that row. Clearing the selection keeps
                   // the index, so the picture shows the focus look alone, apart from the
                   // "selected" state.
                   view(c)->selectionModel()->clearSelection();
               }),
        custom("disabled",
               [model](Cell& c) {
                   model(c)->setRows(entries());
                   c.widget->setEnabled(false);
               }),
        custom("loading", [](Cell&) {}),
        custom("empty", [model](Cell& c) { model(c)->setRows({}); }),
        custom("error", [model](Cell& c) { model(c)->follow(galleryScope(), galleryFailingRows); }),
    };
    s.rows.append({QStringLiteral("row list"),
                   [](QWidget* stage) {
                       auto* v = new RowListView(stage);
                       auto* m = new EntryModel([](const Entry& e) { return e.id; },
                                                [](const Entry& e, int role) -> QVariant {
                                                    switch (role) {
                                                        case RowDelegate::headlineRole: return e.headline;
                                                        case RowDelegate::supportingRole: return e.supporting;
                                                        case RowDelegate::trailingRole: return e.trailing;
                                                        default: return {};
                                                    }
                                                },
                                                v);
                       v->setModel(m);
                       v->setEmptyText(QStringLiteral("No exercises yet. Add one with the button below."));
                       // Fits the cell without enlarging it: 400 by 260 less the margins leaves
                       // 376 by 236.
                       v->setMinimumSize(360, 230);
                       return v;
                   },
                   {}});
    return s;
}

Sheet progressAndStatus() {
    Sheet s{QStringLiteral("progress_and_status"), {}, {}, {380, 110}};
    s.fill = true;
    // Both rows go through the same states, so each state asks whether the widget is of its kind
    // and leaves the other one untouched. The load failure, for example, looks the same in
    // "normal" and "loading".
    s.states = {
        custom(
            "normal",
            [](Cell& c) {
                if (auto* p = qobject_cast<LinearProgress*>(c.widget)) p->setValue(0.4);
            },
            false),
        custom("loading",
               [](Cell& c) {
                   if (auto* p = qobject_cast<LinearProgress*>(c.widget)) p->setValue(std::nullopt);
               }),
        custom("error",
               [](Cell& c) {
                   if (auto* f = qobject_cast<TvlLoadFailure*>(c.widget)) {
                       f->setErrors({QStringLiteral("database disk image is malformed (code 11)")});
                   }
               }),
    };
    s.rows.append({QStringLiteral("linear progress"),
                   [](QWidget* stage) {
                       auto* p = new LinearProgress(stage);
                       // The sheet stretches its widgets, so the bar takes the full 356 of width,
                       // while the fixed height keeps it a thin line.
                       p->setFixedHeight(4);
                       return p;
                   },
                   {}});
    s.rows.append({QStringLiteral("load failure"), [](QWidget* stage) { return new TvlLoadFailure(stage); }, {}});
    // Each row changes in one of the two states only.
    for (State& st : s.states) st.mustDiffer = false;
    return s;
}

Sheet labels() {
    Sheet s{QStringLiteral("labels"), {}, {kNormal, kDisabled}, {380, 56}};
    s.fill = true;
    const std::pair<const char*, SectionLabel::Tone> tones[] = {{"section muted", SectionLabel::Tone::muted},
                                                                {"section subtle", SectionLabel::Tone::subtle},
                                                                {"section accent", SectionLabel::Tone::accent}};
    for (const auto& [name, tone] : tones) {
        s.rows.append({QString::fromLatin1(name),
                       [t = tone](QWidget* stage) {
                           auto* l = new SectionLabel(QStringLiteral("MEASUREMENTS"), stage);
                           l->setTone(t);
                           return l;
                       },
                       {}});
    }
    // The styles are given as pointers to members of the text theme. They name a style without
    // holding its values, so the same table serves every look.
    const std::pair<const char*, TextStyleRole> styles[] = {{"headline small", &TvlTextTheme::headlineSmall},
                                                            {"title medium", &TvlTextTheme::titleMedium},
                                                            {"body medium", &TvlTextTheme::bodyMedium},
                                                            {"label small", &TvlTextTheme::labelSmall}};
    for (const auto& [name, style] : styles) {
        s.rows.append({QString::fromLatin1(name),
                       [st = style](QWidget* stage) {
                           return new StyledLabel(QStringLiteral("Weekly volume by muscle group"), st,
                                                  &TvlPalette::text, stage);
                       },
                       {}});
    }
    // Labels keep their colour when disabled unless told otherwise; the row only shows it.
    s.states[1].mustDiffer = false;
    return s;
}

Sheet navigation() {
    Sheet s{QStringLiteral("navigation"), {}, {kNormal, kHover, kFocus}, {420, 120}};
    s.fill = true;
    // Turns an object name into a target function. The name is copied into a QString inside the
    // returned lambda, which runs later, when renderCell() has built the widget. The bars must
    // give their items these object names: findChild() returns null for one it does not find, and
    // the states need a target.
    auto entry = [](const char* name) {
        return [name = QString::fromLatin1(name)](QWidget* w) { return w->findChild<QWidget*>(name); };
    };
    s.rows.append({QStringLiteral("app bar"),
                   [](QWidget* stage) {
                       auto* bar = new AppBar(QStringLiteral("Nutrition"), stage);
                       bar->addAction(icon(u"search"), QStringLiteral("Search"), [] {});
                       bar->addAction(icon(u"more_vert"), QStringLiteral("More"), [] {});
                       return bar;
                   },
                   [](QWidget* w) { return static_cast<AppBar*>(w)->actionButtons().first(); }});
    s.rows.append({QStringLiteral("bottom bar"),
                   [](QWidget* stage) {
                       auto* bar = new BottomNavigationBar(stage);
                       bar->setItems(navItems());
                       bar->setSelectedIndex(0);
                       return bar;
                   },
                   entry("bottomItem_1")});
    s.rows.append({QStringLiteral("rail"),
                   [](QWidget* stage) {
                       auto* rail = new NavigationRail(stage);
                       rail->setItems(navItems());
                       rail->setSelectedIndex(0);
                       // Taller than the sheet's cell of 120, which is only the smallest stage.
                       // fit() grows this cell to at least 364, the 340 and two margins of 12, and
                       // drawSheet() makes the whole row that high.
                       rail->setMinimumHeight(340);
                       return rail;
                   },
                   entry("railItem_1")});
    s.rows.append({QStringLiteral("extended rail"),
                   [](QWidget* stage) {
                       auto* rail = new NavigationRail(stage);
                       rail->setItems(navItems());
                       rail->setSelectedIndex(0);
                       rail->setExtended(true);
                       rail->setMinimumHeight(340);
                       return rail;
                   },
                   entry("railItem_1")});
    return s;
}

QWidget* dialogContent() {
    auto* l =
        new QLabel(QStringLiteral("Entries logged on this day stay in your history. This removes the plan "
                                  "only."));
    l->setTextFormat(Qt::PlainText);
    // With word wrap on, the label's height depends on its width, and checkLabels() measures it by
    // heightForWidth() instead of by its size hint.
    l->setWordWrap(true);
    return l;
}

Sheet overlays() {
    // These widgets place themselves over the stage, so renderCell() leaves them out of the
    // layout. With nothing in the layout, fit() keeps the stage at the 520 by 380 given here.
    Sheet s{QStringLiteral("overlays"), {}, {kNormal, kFocus}, {520, 380}};
    s.fill = true;
    // What the builders return is the whole layer, which is not what a user tabs to, so this state
    // picks a control inside it. A button goes before a list row: the sheet with two tiles and
    // "Done" focuses a button, while the menu, whose content is tiles, focuses its first row. With
    // several layers the last one decides, and a snack bar, if there is one, overrides them.
    auto focusButton = [](Cell& c) {
        for (ModalLayer* layer : OverlayHost::of(c.stage).modalLayers()) {
            const QList<TvlButton*> found = layer->findChildren<TvlButton*>();
            const QList<ListTile*> rows = layer->findChildren<ListTile*>();
            if (!found.isEmpty()) {
                c.target = found.last();
            } else if (!rows.isEmpty()) {
                c.target = rows.first();  // a menu's first row
            }
        }
        if (QWidget* bar = OverlayHost::of(c.stage).currentSnackBar()) c.target = bar->findChild<TvlButton*>();
        kFocus.apply(c);
    };
    // Replaces just the function in this sheet's own copy of the focus state. The name and the
    // demand to look different stay, and the shared kFocus is unchanged.
    s.states[1].apply = focusButton;
    s.rows.append({QStringLiteral("dialog"),
                   [](QWidget* stage) {
                       TvlDialog* d =
                           OverlayHost::of(stage).showDialog(dialogContent(), QStringLiteral("Delete plan?"));
                       d->addButton(QStringLiteral("Cancel"), TvlDialog::Role::text);
                       d->addButton(QStringLiteral("Delete"), TvlDialog::Role::danger);
                       return d;
                   },
                   {}});
    s.rows.append({QStringLiteral("bottom sheet"),
                   [](QWidget* stage) {
                       auto* content = new QWidget();
                       auto* column = new QVBoxLayout(content);
                       column->setContentsMargins(0, 0, 0, 0);
                       column->addWidget(new ListTile(icon(u"edit"), QStringLiteral("Rename"), {}, content));
                       column->addWidget(new ListTile(icon(u"content_copy"), QStringLiteral("Duplicate"),
                                                      QStringLiteral("Copies every week of the plan"), content));
                       auto* done = new TvlButton(QStringLiteral("Done"), TvlButton::Variant::tonal, content);
                       column->addWidget(done, 0, Qt::AlignRight);
                       return OverlayHost::of(stage).showBottomSheet(content);
                   },
                   {}});
    s.rows.append({QStringLiteral("menu at its button"),
                   [](QWidget* stage) {
                       auto* button = new IconButton(icon(u"more_vert"), QStringLiteral("Options"), stage);
                       // The row returns the menu, so the button is not put into the layout and
                       // has to be placed by hand. The stage already has its cell width of 520
                       // here, which puts the button at x = 456; renderCell() resizes the stage
                       // before building for the sake of such code.
                       button->move(stage->width() - 64, 8);
                       button->show();
                       auto* content = new QWidget();
                       auto* column = new QVBoxLayout(content);
                       column->setContentsMargins(0, 0, 0, 0);
                       column->setSpacing(0);
                       column->addWidget(new ListTile(icon(u"trending_up"), QStringLiteral("How this progresses"), {},
                                                      content));
                       column->addWidget(new ListTile(icon(u"close"), QStringLiteral("Remove from this day"), {},
                                                      content));
                       return OverlayHost::of(stage).showMenu(content, button);
                   },
                   {}});
    s.rows.append({QStringLiteral("sheet taller than the window"),
                   [](QWidget* stage) {
                       auto* content = new QWidget();
                       auto* column = new QVBoxLayout(content);
                       column->setContentsMargins(0, 0, 0, 0);
                       // Twelve fields and a button share a stage 380 high, which would leave each
                       // of them less than 30. The content therefore cannot fit at its natural
                       // height, and the picture shows how the sheet deals with that.
                       for (int i = 1; i <= 12; ++i) {
                           auto* field = new NumberField(NumberField::Mode::integer, content);
                           field->setPlaceholderText(QStringLiteral("Set %1").arg(i));
                           column->addWidget(field);
                       }
                       column->addWidget(new TvlButton(QStringLiteral("Save the sets"), TvlButton::Variant::filled,
                                                       content));
                       return OverlayHost::of(stage).showBottomSheet(content);
                   },
                   {}});
    s.rows.append(
        {QStringLiteral("snack bar"),
         [](QWidget* stage) {
             OverlayHost::of(stage).showSnackBar(QStringLiteral("Meal deleted"), {QStringLiteral("Undo"), [] {}, 0});
             // Returns the bar the host holds, the same pointer renderCell() compares with to see
             // that the widget places itself and must stay out of the layout.
             return OverlayHost::of(stage).currentSnackBar();
         },
         {}});
    return s;
}

// What a page shows while it has nothing to show.
Sheet emptyStates() {
    Sheet s{QStringLiteral("empty_state"), {}, {kNormal}, {520, 240}};
    s.fill = true;
    s.rows.append({QStringLiteral("empty state"),
                   [](QWidget* stage) {
                       auto* empty = new EmptyState(
                           QStringLiteral("storefront"), QStringLiteral("No gyms yet"),
                           QStringLiteral("Add the places you train and what they have, so workouts only suggest "
                                          "exercises you can do there."),
                           stage);
                       empty->setNote(QStringLiteral("Nothing here leaves this device."));
                       return empty;
                   },
                   {}});
    return s;
}

// The date picker, and its year typed into the kit's field.
Sheet datePicker() {
    Sheet s{QStringLiteral("date_picker"), {}, {kNormal}, {520, 600}};
    s.fill = true;
    s.states.append(custom("typing the year", [](Cell& c) {
        // This is the object name Qt gives the year button inside its calendar widget. The search
        // starts at the stage because the picker lies over it. If no such button is found the cell
        // stays as in "normal", and renderAll() reports that the two look the same.
        auto* year = c.stage->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        if (!year) return;
        QTest::mouseClick(year, Qt::LeftButton);
        if (auto* edit = c.stage->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) {
            // Selects the year already there, so the typed digits replace it and are not added to
            // it.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("1990"));
        }
        QCoreApplication::processEvents();
    }));
    s.rows.append({QStringLiteral("date picker"),
                   [](QWidget* stage) {
                       // The dates handed over are constants, so the month the picker opens on
                       // does not depend on the day the gallery is run.
                       return showDatePicker(stage,
                                             {QStringLiteral("Date of birth (optional)"), QDate(1906, 1, 1),
                                              QDate(2026, 12, 19), QDate(1996, 4, 7)},
                                             [](QDate) {});
                   },
                   {}});
    return s;
}

// The standard controls the screens still use, drawn by the application style.
Sheet standardControls() {
    Sheet s{QStringLiteral("standard_controls"), {}, {kNormal, kHover, kFocus, kDisabled}, {300, 64}};
    // The value a user sets: a ticked box, a chosen item, a moved handle, a selected row.
    s.states.insert(1, custom("set", [](Cell& c) {
                        // One state for many kinds of control, so it goes by type. The checkable
                        // test comes first and takes the check box and the radio button; a plain
                        // push button is not checkable and passes through unchanged, as do the
                        // divider and the text edit. The slider and the scroll bar share a base
                        // class and both go to 80, within their range of 0 to 100.
                        if (auto* b = qobject_cast<QAbstractButton*>(c.widget); b && b->isCheckable()) {
                            b->setChecked(true);
                        } else if (auto* combo = qobject_cast<QComboBox*>(c.widget)) {
                            combo->setCurrentIndex(1);
                        } else if (auto* slider = qobject_cast<QAbstractSlider*>(c.widget)) {
                            slider->setValue(80);
                        } else if (auto* list = qobject_cast<QListView*>(c.widget)) {
                            list->setCurrentIndex(list->model()->index(1, 0));
                        } else if (auto* menu = qobject_cast<QMenu*>(c.widget)) {
                            menu->setActiveAction(menu->actions().constFirst());
                        } else if (auto* calendar = qobject_cast<QCalendarWidget*>(c.widget)) {
                            // Moves one day on from the date the builder selected, so the picture
                            // shows a selection that was changed after the calendar was built.
                            calendar->setSelectedDate(calendar->selectedDate().addDays(1));
                        }
                    }));
    // A standard control need not show every state apart (a combo box has no hover look).
    for (State& st : s.states) st.mustDiffer = false;
    // Holds the sheet by reference, which is sound because the lambda is called in this function
    // only. Rows that need a target function of their own would have to be appended directly.
    auto add = [&s](const char* label, std::function<QWidget*(QWidget*)> build) {
        s.rows.append({QString::fromLatin1(label), std::move(build), {}});
    };
    add("combo box", [](QWidget* stage) {
        auto* combo = new QComboBox(stage);
        combo->addItems({QStringLiteral("Metric"), QStringLiteral("US customary")});
        combo->setMinimumWidth(240);
        return combo;
    });
    s.rows.append({QStringLiteral("drop-down, opened by a click"),
                   [](QWidget* stage) {
                       // The click is queued and runs when renderCell() processes events after
                       // showing the cell, so the list is open in every state of this row. The
                       // combo box is the timer's context object: if it is destroyed first, the
                       // click is dropped. renderCell() then finds the list as the active popup
                       // and paints it into the picture.
                       auto* combo = new QComboBox(stage);
                       combo->addItems({QStringLiteral("Linear"), QStringLiteral("Double progression"),
                                        QStringLiteral("Wave loading"), QStringLiteral("Top set and back-off")});
                       combo->setMinimumWidth(240);
                       // Opened once the cell is shown: the list places itself under the box.
                       QTimer::singleShot(0, combo, [combo] { QTest::mouseClick(combo, Qt::LeftButton); });
                       return combo;
                   },
                   {}});
    add("plain text edit", [](QWidget* stage) {
        auto* edit = new QPlainTextEdit(QStringLiteral("Felt strong today; the last set was slow."), stage);
        // The width of 260 fits the 276 inside the margins. The height of 88 does not fit a cell
        // of 64, so fit() raises the cell to at least 112.
        edit->setFixedSize(260, 88);
        return edit;
    });
    add("check box", [](QWidget* stage) { return new QCheckBox(QStringLiteral("Always show focus"), stage); });
    add("radio button", [](QWidget* stage) { return new QRadioButton(QStringLiteral("Kilograms"), stage); });
    add("slider", [](QWidget* stage) {
        auto* slider = new QSlider(Qt::Horizontal, stage);
        slider->setRange(0, 100);
        slider->setValue(50);  // the handle under the middle, where the hover state puts the mouse
        slider->setMinimumWidth(240);
        return slider;
    });
    add("scroll bar", [](QWidget* stage) {
        auto* bar = new QScrollBar(Qt::Horizontal, stage);
        bar->setRange(0, 100);
        bar->setPageStep(30);
        bar->setValue(20);
        bar->setMinimumWidth(240);
        return bar;
    });
    add("divider", [](QWidget* stage) {
        auto* line = new QFrame(stage);
        line->setFrameShape(QFrame::HLine);
        line->setMinimumWidth(240);
        return line;
    });
    add("list view", [](QWidget* stage) {
        auto* list = new QListView(stage);
        // A view does not take ownership of its model. Making the list its parent has the model
        // destroyed along with the cell.
        list->setModel(new QStringListModel(
            {QStringLiteral("Back squat"), QStringLiteral("Bench press"), QStringLiteral("Deadlift")}, list));
        list->setFixedSize(240, 120);
        return list;
    });
    add("menu", [](QWidget* stage) {
        // Laid into the cell as a plain child rather than opened as a popup, so the cell's picture holds it.
        auto* menu = new QMenu();
        // QMenu is created with the window flag of a popup. Giving it a parent together with
        // Qt::Widget replaces that flag, so the layout can hold it, grab() paints it with the
        // stage, and it does not count as the active popup.
        menu->setParent(stage, Qt::Widget);
        menu->addAction(QStringLiteral("Rename"));
        menu->addAction(QStringLiteral("Duplicate"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Delete"));
        return menu;
    });
    add("push button", [](QWidget* stage) { return new QPushButton(QStringLiteral("Open"), stage); });
    add("calendar", [](QWidget* stage) {
        auto* calendar = new TvlCalendar(stage);
        calendar->setSelectedDate(QDate(2026, 3, 11));
        calendar->setMinimumSize(320, 280);
        return calendar;
    });
    return s;
}

// --- drawing and checking ------------------------------------------------------------------------------------------

struct Problems {
    // One line per finding, in the order they were made. With --out their number decides the exit
    // code, so whatever is added here makes the run fail.
    QStringList lines;
    void add(const QString& where, const QString& what) { lines << where + QStringLiteral(": ") + what; }
};

// Labels whose text does not fit their box.
void checkLabels(QWidget* stage, const QString& where, Problems& problems) {
    // Looks at labels only, and passes over hidden and empty ones, which have nothing to cut off.
    // It has to run after the last fit(), when the sizes are those of the picture.
    for (QLabel* label : stage->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty()) continue;
        // A wrapped label is too small when its height falls short of what its text needs at the
        // present width: at 200 wide and needing 48, a height of 32 counts as cut. A label on one
        // line must reach its size hint in both directions.
        const bool cut = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                           : label->width() < label->sizeHint().width() ||
                                                 label->height() < label->sizeHint().height();
        if (cut) problems.add(where, QStringLiteral("\"%1\" is cut off").arg(label->text().left(40)));
    }
}

// Makes the window at least `least` and as large as its content asks, wrapped text included.
void fit(QWidget& stage, QSize least) {
    QLayout* layout = stage.layout();
    // Works the layout out again, so that the size hints read next include what was added or
    // changed since the last pass.
    layout->activate();
    // The width is settled first because the height of wrapped text follows from it. With a least
    // size of 380 by 96 and content that asks for 410, and for 120 of height at that width, the
    // stage becomes 410 by 120.
    const int w = std::max(least.width(), layout->sizeHint().width());
    const int h = layout->hasHeightForWidth() ? layout->heightForWidth(w) : layout->sizeHint().height();
    stage.resize(w, std::max(least.height(), h));
    // Gives the children their places in the new size at once, so they can be measured and painted
    // without waiting for a resize to come through the event loop.
    layout->activate();
}

// Builds one component in a window of its own, brings about one state and returns the picture. The
// order matters: size, build, lay out, show, clear the focus, apply the state, fit again, check,
// grab. States need a window that is shown, and the check and the picture need the size that comes
// after the state. Trouble is added to `problems` under `where`, and a picture is returned in
// spite of it.
QImage renderCell(const Sheet& sheet, const Row& row, const State& state, const QString& where, Problems& problems) {
    auto stage = std::make_unique<QWidget>();
    stage->setObjectName(QStringLiteral("galleryStage"));
    stage->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(stage.get());
    column->setContentsMargins(kStageMargin, kStageMargin, kStageMargin, kStageMargin);
    Cell cell;
    cell.stage = stage.get();
    // Comes before the build because builders read the stage's width and overlays place themselves
    // within it.
    stage->resize(sheet.cell);
    cell.widget = row.build(stage.get());
    // Dialogs, sheets and snack bars place themselves in the window.
    const bool layered =
        qobject_cast<ModalLayer*>(cell.widget) || cell.widget == OverlayHost::of(stage.get()).currentSnackBar();
    if (!layered) {
        if (sheet.fill) {
            column->addWidget(cell.widget);
        } else {
            // The alignment keeps the widget at its size hint in the top left corner. Without it
            // the layout would stretch the widget to the width of the stage.
            column->addWidget(cell.widget, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        // Takes up the spare height, so that the widget stays at the top and is not spread over a
        // stage taller than it needs.
        column->addStretch(1);
    }
    // Asked for after the build, since a target function looks for a child of the finished widget.
    cell.target = row.target ? row.target(cell.widget) : cell.widget;
    fit(*stage, sheet.cell);
    stage->show();
    if (!QTest::qWaitForWindowExposed(stage.get())) problems.add(where, QStringLiteral("the cell was never shown"));
    // A window that opens focuses its first control; only the focus state is to show a focused one.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QCoreApplication::processEvents();
    state.apply(cell);
    // A state may show more (a failure's text): the cell grows to it.
    fit(*stage, stage->size());
    // Lets the repaints and layout requests caused by the state and the second fit take effect
    // before anything is measured or photographed.
    QCoreApplication::processEvents();
    checkLabels(stage.get(), where, problems);
    QImage image = stage->grab().toImage();
    // A popup the state opened (a drop-down's list) is a window of its own: it is drawn into the picture where it
    // lies over the cell, the picture growing to hold it.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        // The popup's corner is worked out in the stage's coordinates by way of the screen, as the
        // two are separate windows.
        const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - stage->mapToGlobal(QPoint(0, 0));
        // The smallest rectangle around both. A stage of 324 by 88 with a popup of 240 by 120 at
        // (12, 60) gives 324 by 180, and at a device pixel ratio of 2 the image is made 648 by 360
        // pixels.
        const QRect both = QRect(QPoint(0, 0), stage->size()).united(QRect(at, popup->size()));
        const qreal dpr = image.devicePixelRatio();
        QImage grown((QSizeF(both.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        grown.setDevicePixelRatio(dpr);
        grown.fill(stage->palette().color(QPalette::Window));
        QPainter painter(&grown);
        // Moves everything so that the joint rectangle starts at zero. For a popup that begins 5
        // left of the stage, its left edge is -5: the stage is drawn at x = 5 and the popup at x =
        // 0.
        painter.drawImage(-both.topLeft(), image);
        painter.drawPixmap(at - both.topLeft(), popup->grab());
        painter.end();
        image = grown;
        // Closed before the stage goes, so that the next cell does not find it as the active popup
        // and paint it into its own picture.
        popup->hide();
    }
    // Let go of a press outside the widget, so nothing is clicked, and take the mouse out of the window: the next
    // cell's window opens in the same place and must not open under it.
    if (cell.target && cell.target->isVisible() && QApplication::mouseButtons() != Qt::NoButton) {
        // A state that presses leaves the button down, and the application would carry that into
        // the next cell. In the other states no button is held and this is passed over.
        QTest::mouseRelease(cell.target, Qt::LeftButton, {}, QPoint(-50, -50));
    }
    QTest::mouseMove(stage.get(), QPoint(-20, -20));
    return image;
}

// One picture: a title, then bands of at most kMaxWidth, each with state names across, the row labels down and a
// cell per row and state.
QImage drawSheet(const Sheet& sheet, const QList<QList<QImage>>& cells, const QString& title) {
    // A column is as wide as its widest cell and a row as high as its highest, over the whole
    // sheet, so cells line up from one band to the next. `cells` must hold a line for each row and
    // an image for each state, in the sheet's order, because the names and labels are looked up by
    // the same index.
    QList<int> widths(sheet.states.size(), 0);
    QList<int> heights(sheet.rows.size(), 0);
    for (int r = 0; r < cells.size(); ++r) {
        for (int c = 0; c < cells[r].size(); ++c) {
            widths[c] = std::max(widths[c], cells[r][c].width());
            heights[r] = std::max(heights[r], cells[r][c].height());
        }
    }
    const ThemeHost& host = ThemeHost::instance();
    const int titleH = host.scaled(kSheetTitleHeight), headerH = host.scaled(kHeaderHeight);
    const int labelW = host.scaled(kRowLabelWidth);
    // The states of each band.
    QList<QList<int>> bands{{}};
    // bandW is the width of the band being filled, w the widest band so far; both start with the
    // column of row labels, which every band repeats.
    int bandW = labelW, w = labelW;
    for (int c = 0; c < widths.size(); ++c) {
        // With labels of 150 and five states 400 wide, three states come to 150 + 3 × 401 = 1353,
        // and a fourth would make 1754, so the states split into three and two. The first state of
        // a band is taken whatever its width, so no band is left empty; a single very wide cell
        // can therefore exceed kMaxWidth.
        if (!bands.last().isEmpty() && bandW + widths[c] + 1 > kMaxWidth) {
            bands.append(QList<int>());
            bandW = labelW;
        }
        bands.last().append(c);
        // The extra 1 is the gap after each cell. The drawing loops below step by the same amount,
        // and the two must stay equal or the last cell would not fit the picture.
        bandW += widths[c] + 1;
        w = std::max(w, bandW);
    }
    int rowsH = 0;
    for (int y : heights) rowsH += y + 1;
    // Each band repeats the header and all rows. With a title of 40, a header of 28 and two rows
    // of 96, the rows take 194, and two bands need 40 + 2 × (28 + 194) = 484.
    const int h = titleH + static_cast<int>(bands.size()) * (headerH + rowsH);
    const TvlPalette& p = tvlPalette();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    // The background stays visible in the gaps between the cells and forms the grid lines; no
    // lines are drawn.
    out.fill(p.surfaceSunken);
    QPainter painter(&out);
    painter.setPen(p.text);
    painter.setFont(host.font(tvlText().titleMedium));
    painter.drawText(QRect(12, 0, w - 24, titleH), Qt::AlignVCenter | Qt::AlignLeft, title);
    int y = titleH;
    for (const QList<int>& band : bands) {
        painter.setFont(host.font(tvlText().labelMedium));
        painter.setPen(p.textMuted);
        int x = labelW;
        for (int c : band) {
            painter.drawText(QRect(x + 8, y, widths[c] - 8, headerH), Qt::AlignVCenter, sheet.states[c].name);
            x += widths[c] + 1;
        }
        y += headerH;
        for (int r = 0; r < cells.size(); ++r) {
            painter.drawText(QRect(12, y, labelW - 16, heights[r]), Qt::AlignVCenter | Qt::TextWordWrap,
                             sheet.rows[r].label);
            x = labelW;
            for (int c : band) {
                // A cell smaller than its column or row is drawn at the top left at its own size,
                // and the rest of its place keeps the background.
                painter.drawImage(x, y, cells[r][c]);
                x += widths[c] + 1;
            }
            y += heights[r] + 1;
        }
    }
    return out;
}

QList<Sheet> allSheets() {
    // The order here is the order of the pictures within a look. renderAll() calls this once per
    // look, so the sheets are put together after that look has been applied. A new sheet has to be
    // added to this list to be drawn.
    return {buttons(),  smallButtons(),      chips(),  switches(),   segmented(), fields(), tilesAndCards(),
            rowLists(), progressAndStatus(), labels(), navigation(), overlays(), emptyStates(), datePicker(),
            standardControls()};
}

struct Look {
    // Becomes the end of the file name, so two looks must not share a name or one would overwrite
    // the other's pictures.
    const char* name;
    bool dark;
    double textScale;
};
// The first look is also the one renderAll() leaves applied. The last doubles the text size, which
// is where text outgrowing its box is most likely to show up in checkLabels().
const Look kLooks[] = {{"dark", true, 1.0}, {"light", false, 1.0}, {"dark_large_text", true, 2.0}};

void applyLook(const Look& look) {
    // The false applies the theme without the cross-fade, so no cell is photographed between the
    // colours of two looks.
    ThemeHost::instance().apply(TvlTheme::fromPalette(buildPalette(TvlThemes::byId(std::nullopt), look.dark)), false);
    ThemeHost::instance().setTextScaleOverride(look.textScale);
}

// Renders every sheet in every look; returns the pictures by file stem and adds what looks wrong to `problems`.
QList<std::pair<QString, QImage>> renderAll(Problems& problems) {
    QList<std::pair<QString, QImage>> out;
    for (const Look& look : kLooks) {
        applyLook(look);
        for (const Sheet& sheet : allSheets()) {
            QList<QList<QImage>> cells;
            for (const Row& row : sheet.rows) {
                QList<QImage> line;
                for (const State& state : sheet.states) {
                    const QString where =
                        QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(look.name), sheet.name, row.label, state.name);
                    line.append(renderCell(sheet, row, state, where, problems));
                    // Compares the two images pixel for pixel. The size test keeps the first state
                    // from being compared with itself. Each state is held against the first one
                    // only, so two later states that look alike are not reported.
                    if (state.mustDiffer && line.size() > 1 && line.last() == line.first()) {
                        problems.add(where, QStringLiteral("looks the same as \"%1\"").arg(sheet.states[0].name));
                    }
                }
                cells.append(line);
            }
            // For example "buttons_dark" and "buttons_dark_large_text". The fifteen sheets in
            // three looks make 45 pictures.
            const QString stem = sheet.name + QLatin1Char('_') + QLatin1String(look.name);
            out.append(
                {stem, drawSheet(sheet, cells, sheet.name + QStringLiteral(" \u2014 ") + QLatin1String(look.name))});
        }
    }
    // Goes back to the first look, so the window that shows the pictures does not come up with the
    // doubled text of the last one.
    applyLook(kLooks[0]);
    return out;
}

}  // namespace
}  // namespace tvl

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The widget kit in every state."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Save the pictures in <dir>."),
                                       QStringLiteral("dir"));
    parser.addOption(outOption);
    parser.process(app);

    // Fonts and conventions are set up before anything is drawn, as both affect how text is
    // measured. A failure here is printed and the run goes on.
    if (!tvl::initUiResources()) std::fputs("the embedded fonts could not be registered\n", stderr);
    tvl::applyAppConventions();
    // Must come before the rendering: with transitions running, a picture could catch a state
    // halfway, and the comparison between states would depend on timing.
    tvl::Motion::setEnabled(false);
    tvl::Problems problems;
    // Done in both modes, so the viewer opens once every cell has been shown and photographed. The
    // cells appear on the screen as short-lived windows until then.
    const auto pictures = tvl::renderAll(problems);

    if (parser.isSet(outOption)) {
        const QDir dir(parser.value(outOption));
        // mkpath() also succeeds when the folder already exists, so a second run writes into the
        // same place.
        if (!QDir().mkpath(dir.path())) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(dir.path()));
            return 1;
        }
        for (const auto& [stem, image] : pictures) {
            // A picture that cannot be written is recorded and the rest are still saved; the
            // record makes the run exit with 1.
            if (!image.save(dir.filePath(stem + QStringLiteral(".png")))) {
                problems.add(stem, QStringLiteral("not saved"));
            }
        }
        for (const QString& line : problems.lines) std::fprintf(stderr, "%s\n", qPrintable(line));
        std::printf("%lld pictures in %s, %lld problems\n", static_cast<long long>(pictures.size()),
                    qPrintable(dir.path()), static_cast<long long>(problems.lines.size()));
        return problems.lines.isEmpty() ? 0 : 1;
    }

    // For a person: the pictures one under the other.
    QScrollArea window;
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    for (const auto& [stem, image] : pictures) {
        auto* label = new QLabel(content);
        label->setPixmap(QPixmap::fromImage(image));
        label->setToolTip(stem);
        column->addWidget(label);
    }
    // The scroll area takes ownership of the content here. The layout is filled beforehand, so the
    // content has its full size when it is handed over.
    window.setWidget(content);
    window.resize(1400, 900);
    window.setWindowTitle(QStringLiteral("Kit gallery"));
    window.show();
    // Without --out the findings are printed too, but the exit code is that of the event loop, so
    // a script that wants the checks has to use --out.
    for (const QString& line : problems.lines) std::fprintf(stderr, "%s\n", qPrintable(line));
    return app.exec();
}
