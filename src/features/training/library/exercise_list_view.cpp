/*
 * Turns exercise summaries into list rows, paints them, and turns clicks and keys on them into
 * signals. A row holds either an exercise or nothing, which makes it the "Show more" row, so
 * isShowMore() is checked before the exercise is read. The delegate's rect functions are shared by
 * painting, hit tests and tooltips, which keeps what is drawn and what answers in the same place.
 * The view turns a click's position or a key into a zone for activateAt(), which changes no row
 * itself; new state arrives as new rows in the model.
 */
#include "features/training/library/exercise_list_view.h"

#include "platform/ui/icons.h"
#include "platform/ui/state_layer.h"
#include "platform/ui/text_style.h"
#include "platform/ui/theme_host.h"
#include "state/training/exercise_library.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tvl {

namespace {

constexpr int kPadding = 16;
constexpr int kVerticalPadding = 12;
constexpr int kLeadingPx = 24;
constexpr int kLeadingGap = 16;
constexpr int kButtonPx = 40;  // the square a trailing control answers clicks in
constexpr int kGlyphPx = 24;
constexpr int kResearchPx = 16;
constexpr int kLineGap = 2;
constexpr int kListRadius = 6;
// The leading control character keeps this key apart from the exercise uuids that serve as keys
// for the other rows.
const QString kShowMoreKey = QStringLiteral("\x1fshow-more");

const QString& showMoreText() {
    static const QString text = QStringLiteral("Show more");
    return text;
}

}  // namespace

// A list as long as the limit may have been cut off there, so it gets an extra row. With a limit
// of 50, 50 exercises give 51 rows and 49 give 49; a result that ends exactly at the limit gets
// the row too.
QList<LibraryRow> libraryRows(const QList<ExerciseSummary>& rows, int limit) {
    QList<LibraryRow> out;
    out.reserve(rows.size() + 1);
    for (const ExerciseSummary& r : rows) out.append(LibraryRow{r});
    if (rows.size() >= limit) out.append(LibraryRow{});
    return out;
}

// The pattern is left out when missing or empty, while the difficulty is always there, so the line
// never starts with a separator. An impact other than "high" or "low" adds nothing.
QString exerciseSubtitle(const ExerciseSummary& exercise) {
    QStringList parts;
    if (exercise.movementPatternKey && !exercise.movementPatternKey->isEmpty()) {
        parts << humaniseKey(*exercise.movementPatternKey);
    }
    parts << difficultyLabel(exercise.difficulty);
    if (exercise.impact == QLatin1String("high")) parts << QStringLiteral("High impact");
    if (exercise.impact == QLatin1String("low")) parts << QStringLiteral("Low impact");
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString kindGlyph(ExerciseKind kind) {
    // There is no default case, so a compiler that checks enum switches can point here when a kind
    // is added. Kinds without a glyph of their own leave the switch for the one below it.
    switch (kind) {
        case ExerciseKind::cardio:
            return QStringLiteral("directions_run");
        case ExerciseKind::mobility:
            return QStringLiteral("accessibility_new");
        case ExerciseKind::stretching:
            return QStringLiteral("self_improvement");
        case ExerciseKind::plyometric:
            return QStringLiteral("bolt");
        case ExerciseKind::sport:
            return QStringLiteral("sports_basketball");
        case ExerciseKind::resistance:
        case ExerciseKind::other:
            break;
    }
    return QStringLiteral("fitness_center");
}

LibraryListModel* makeLibraryListModel(QObject* parent) {
    // The first function gives each row its key, which the library screen uses to find a row by
    // uuid. The second answers the text roles; other roles get an empty QVariant, because the
    // delegate reads the row itself rather than its roles.
    return new LibraryListModel(
        [](const LibraryRow& row) { return row.isShowMore() ? kShowMoreKey : row.exercise->uuid; },
        [](const LibraryRow& row, int role) -> QVariant {
            if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
                return row.isShowMore() ? showMoreText() : row.exercise->name;
            }
            if (role == Qt::AccessibleDescriptionRole && !row.isShowMore()) return exerciseSubtitle(*row.exercise);
            return {};
        },
        parent);
}

// --- delegate --------------------------------------------------------------------------------------------------

ExerciseTileDelegate::ExerciseTileDelegate(bool pickMode, QObject* parent)
    : QAbstractItemDelegate(parent), pickMode_(pickMode) {
    // Row height comes from the theme's fonts, so a theme change must make the view lay out again.
    // The invalid index stands for no single row, as the change touches them all.
    connect(&ThemeHost::instance(), &ThemeHost::changed, this, [this] { Q_EMIT sizeHintChanged(QModelIndex()); });
}

// The width is only a minimum of two paddings. The height is the larger of 24 px of padding plus
// both text lines and a scaled 64.
QSize ExerciseTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const ThemeHost& host = ThemeHost::instance();
    const int text = host.lineHeight(tvlText().bodyLarge) + kLineGap + host.lineHeight(tvlText().bodySmall);
    // Every row is as tall as an exercise row, so the view can lay out thousands of rows without measuring each.
    return {2 * kPadding, std::max(2 * kVerticalPadding + text, host.scaled(64))};
}

QRect ExerciseTileDelegate::leadingRect(const QRect& rect) const {
    return {rect.left() + kPadding, rect.center().y() - kLeadingPx / 2, kLeadingPx, kLeadingPx};
}

// Null in pick mode. A null rect contains no point, so zoneAt() needs no mode check of its own and
// a click there counts as the row.
QRect ExerciseTileDelegate::favouriteRect(const QRect& rect) const {
    if (pickMode_) return {};
    return {rect.right() - 8 - kButtonPx, rect.center().y() - kButtonPx / 2, kButtonPx, kButtonPx};
}

// Sits directly left of the star, one button width over, so the two click squares touch without
// overlapping. Null without a plan handler, which also gives its room back to the title.
QRect ExerciseTileDelegate::planRect(const QRect& rect) const {
    if (pickMode_ || !offersPlan_) return {};
    const QRect star = favouriteRect(rect);
    return star.translated(-kButtonPx, 0);
}

// The width leaves 24 px on each side of the text. The height stays at least 8 px below the row's,
// so the outline and its focus ring fit inside.
QRect ExerciseTileDelegate::showMoreRect(const QRect& rect) const {
    const QFont font = ThemeHost::instance().font(tvlText().labelLarge);
    const int w = textWidth(font, showMoreText()) + 48;
    const int h = std::min(rect.height() - 8, ThemeHost::instance().scaled(40));
    return {rect.center().x() - w / 2, rect.center().y() - h / 2, w, h};
}

// Finds the glyph right behind the title by repeating the text layout of paint(); a change to
// margins or gaps there must be made here too. In a row 400 px wide from x 0 with star and plan
// buttons, left is 56 and right is 307, which leaves the title 229 px. A title of 100 px puts the
// glyph at 162, and one too long for the room puts it at 291.
QRect ExerciseTileDelegate::researchRect(const LibraryRow& row, const QRect& rect) const {
    if (row.isShowMore() || !row.exercise->hasResearch) return {};
    const ThemeHost& host = ThemeHost::instance();
    const QFont title = host.font(tvlText().bodyLarge);
    const int left = leadingRect(rect).right() + 1 + kLeadingGap;
    int right = rect.right() - kPadding;
    if (pickMode_) right -= kGlyphPx + 8;
    if (!planRect(rect).isNull()) right = planRect(rect).left() - 4;
    else if (!favouriteRect(rect).isNull()) right = favouriteRect(rect).left() - 4;
    // The glyph and its gap are taken off before the title is measured, and a very narrow row
    // gives 0 rather than a negative width.
    const int room = std::max(0, right - left - kResearchPx - 6);
    const int titleW = std::min(textWidth(title, row.exercise->name), room);
    const int headH = host.lineHeight(tvlText().bodyLarge);
    const int subH = kLineGap + host.lineHeight(tvlText().bodySmall);
    const int top = rect.top() + (rect.height() - headH - subH) / 2;
    return {left + titleW + 6, top + (headH - kResearchPx) / 2, kResearchPx, kResearchPx};
}

// The buttons are tested before the row because they lie inside it. On the "Show more" row only
// the button answers; the space around it is Zone::none.
ExerciseTileDelegate::Zone ExerciseTileDelegate::zoneAt(const LibraryRow& row, const QRect& rect,
                                                        const QPoint& pos) const {
    if (!rect.contains(pos)) return Zone::none;
    if (row.isShowMore()) return showMoreRect(rect).contains(pos) ? Zone::showMore : Zone::none;
    if (favouriteRect(rect).contains(pos)) return Zone::favourite;
    if (planRect(rect).contains(pos)) return Zone::addToPlan;
    return Zone::row;
}

QString ExerciseTileDelegate::tooltipFor(const LibraryRow& row, Zone zone, const QRect& rect,
                                         const QPoint& pos) const {
    if (row.isShowMore()) return {};
    const ExerciseSummary& e = *row.exercise;
    switch (zone) {
        case Zone::favourite:
            return e.isFavourite ? QStringLiteral("Remove %1 from favourites").arg(e.name)
                                 : QStringLiteral("Add %1 to favourites").arg(e.name);
        case Zone::addToPlan:
            return QStringLiteral("Add %1 to a workout plan").arg(e.name);
        case Zone::row:
            // The 16 px glyph is widened by 2 px on each side, which makes a 20 px target that is
            // easier to hit.
            if (researchRect(row, rect).adjusted(-2, -2, 2, 2).contains(pos)) {
                return QStringLiteral("Has research notes");
            }
            if (e.isVariant && leadingRect(rect).contains(pos)) return QStringLiteral("A variation of another movement");
            return {};
        case Zone::none:
        case Zone::showMore:
            break;
    }
    return {};
}

bool ExerciseTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) return QAbstractItemDelegate::helpEvent(event, view, option, index);
    // Rows are reached through the concrete model type, so a proxy model between the view and this
    // delegate would leave it without tooltips, and paint() without anything to draw.
    const auto* model = dynamic_cast<const LibraryListModel*>(index.model());
    if (!model) return false;
    const LibraryRow& row = model->at(index.row());
    const QString tip = tooltipFor(row, zoneAt(row, option.rect, event->pos()), option.rect, event->pos());
    // Hides a tip left over from another zone when the pointer rests where there is nothing to
    // say.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // The row's rect goes along so that Qt takes the tip down once the pointer leaves the row.
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

// Draws from back to front: selection, hover, focus ring, glyphs, then text. The painter is shared
// by all rows, so both ways out after save() must call restore().
void ExerciseTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const auto* model = dynamic_cast<const LibraryListModel*>(index.model());
    if (!model) return;
    const LibraryRow& row = model->at(index.row());
    const TvlPalette& p = tvlPalette();
    const ThemeHost& host = ThemeHost::instance();
    const QRect rect = option.rect;
    // The half pixel inset puts one pixel outlines on pixel centres, where antialiasing does not
    // smear them over two.
    const QRectF box = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = option.state & QStyle::State_HasFocus;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (row.isShowMore()) {
        const QRectF button = QRectF(showMoreRect(rect)).adjusted(0.5, 0.5, -0.5, -0.5);
        if (hovered) paintStateLayer(*painter, button, kListRadius, p.accent, 0.08);
        painter->setPen(QPen(p.borderStrong, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(button, kListRadius, kListRadius);
        if (focused) paintFocusRing(*painter, button.adjusted(-2, -2, 2, 2), kListRadius + 2, p.accent);
        painter->setFont(host.font(tvlText().labelLarge));
        painter->setPen(p.accent);
        painter->drawText(button, Qt::AlignCenter, showMoreText());
        painter->restore();
        return;
    }

    const ExerciseSummary& e = *row.exercise;
    if (option.state & QStyle::State_Selected)
        paintStateLayer(*painter, box, kListRadius, p.accent, p.isDark ? 0.22 : 0.14);
    if (hovered) paintStateLayer(*painter, box, kListRadius, p.text, 0.05);
    if (focused) paintFocusRing(*painter, box.adjusted(1, 1, -1, -1), kListRadius, p.accent);

    if (e.isVariant) {
        paintIcon(*painter, leadingRect(rect), icon(u"subdirectory_arrow_right"), p.textSubtle, kLeadingPx);
    } else {
        paintIcon(*painter, leadingRect(rect), icon(kindGlyph(e.kind)), p.textMuted, kLeadingPx);
    }

    // From here right is the edge the text may not cross; each trailing control moves it further
    // left. The plan button comes after the star because it is the one nearer the text.
    const int left = leadingRect(rect).right() + 1 + kLeadingGap;
    int right = rect.right() - kPadding;
    if (pickMode_) {
        const QRect add(rect.right() - kPadding - kGlyphPx, rect.center().y() - kGlyphPx / 2, kGlyphPx, kGlyphPx);
        paintIcon(*painter, add, icon(u"add"), p.textMuted, kGlyphPx);
        right = add.left() - 8;
    } else {
        const QRect star = favouriteRect(rect);
        paintIcon(*painter, star, icon(e.isFavourite ? u"star" : u"star_border"), e.isFavourite ? p.accent : p.textSubtle,
                  kGlyphPx);
        right = star.left() - 4;
        if (const QRect plan = planRect(rect); !plan.isNull()) {
            paintIcon(*painter, plan, icon(u"playlist_add"), p.textSubtle, kGlyphPx);
            right = plan.left() - 4;
        }
    }

    const QFont titleFont = host.font(tvlText().bodyLarge);
    const QFont subFont = host.font(tvlText().bodySmall);
    const int headH = host.lineHeight(tvlText().bodyLarge);
    const int subH = kLineGap + host.lineHeight(tvlText().bodySmall);
    // Centres the two lines as one block. With lines of 24 and 20 px and the 2 px gap in a row of
    // 70, the block is 46 high and starts 12 px down.
    const int top = rect.top() + (rect.height() - headH - subH) / 2;
    const int width = std::max(0, right - left);
    // Only the title gives up 22 px for the research glyph; the subtitle below it keeps the full
    // width.
    const int titleRoom = e.hasResearch ? std::max(0, width - kResearchPx - 6) : width;
    const QString title = QFontMetrics(titleFont).elidedText(e.name, Qt::ElideRight, titleRoom);
    painter->setFont(titleFont);
    painter->setPen(p.text);
    painter->drawText(QRect(left, top, titleRoom, headH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    if (e.hasResearch) paintIcon(*painter, researchRect(row, rect), icon(u"science"), p.info, kResearchPx);
    painter->setFont(subFont);
    painter->setPen(p.textMuted);
    const QString sub = QFontMetrics(subFont).elidedText(exerciseSubtitle(e), Qt::ElideRight, width);
    painter->drawText(QRect(left, top + headH + kLineGap, width, subH - kLineGap),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, sub);
    painter->restore();
}

// --- view ------------------------------------------------------------------------------------------------------

ExerciseListView::ExerciseListView(bool pickMode, QWidget* parent)
    : RowListView(parent),
      model_(makeLibraryListModel(this)),
      tiles_(new ExerciseTileDelegate(pickMode, this)),
      pickMode_(pickMode) {
    setObjectName(QStringLiteral("exerciseList"));
    setItemDelegate(tiles_);
    // Equal rows let the view place thousands of them without asking the delegate for each one.
    setUniformItemSizes(true);
    setModel(model_);
    setAccessibleName(QStringLiteral("Exercises"));
    setAccessibleDescription(pickMode ? QStringLiteral("Enter chooses the exercise.")
                                      : QStringLiteral("Enter opens the exercise; F marks it as a favourite."));
}

// Clicks and keys both end here, so the rules on what a row may do are kept in one place. An index
// that is invalid or belongs to another model is ignored.
void ExerciseListView::activateAt(const QModelIndex& index, ExerciseTileDelegate::Zone zone) {
    if (!index.isValid() || index.model() != model_) return;
    const LibraryRow& row = model_->at(index.row());
    using Zone = ExerciseTileDelegate::Zone;
    // Returns for every zone, since this row has no exercise to read; a key meant for the star or
    // the plan button does nothing on it.
    if (row.isShowMore()) {
        if (zone == Zone::showMore) Q_EMIT showMoreRequested();
        return;
    }
    const ExerciseSummary& e = *row.exercise;
    switch (zone) {
        case Zone::row:
            Q_EMIT exerciseChosen(e.uuid);
            break;
        case Zone::favourite:
            // Sends the state wanted, not a toggle: a starred exercise asks for false. The star on
            // screen changes only when the model gets new rows.
            if (!pickMode_) Q_EMIT favouriteRequested(e.uuid, !e.isFavourite);
            break;
        case Zone::addToPlan:
            // Zones can come from the keyboard without a hit test, so the mode and the plan
            // handler are checked here as well.
            if (!pickMode_ && tiles_->offersPlan()) Q_EMIT addToPlanRequested(e.uuid, e.name);
            break;
        case Zone::none:
        case Zone::showMore:
            break;
    }
}

void ExerciseListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so the index and the zone are worked out after it has dealt with
    // the release.
    RowListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) return;
    // The position, the index and visualRect() are all in viewport coordinates, the same ones that
    // paint() gets its rect in.
    activateAt(index, tiles_->zoneAt(model_->at(index.row()), visualRect(index), pos));
}

void ExerciseListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex index = currentIndex();
    // Keys with a modifier and keys pressed without a current row go to the base class, which
    // leaves shortcuts such as Ctrl+F alone.
    if (index.isValid() && event->modifiers() == Qt::NoModifier) {
        const bool showMore = model_->at(index.row()).isShowMore();
        using Zone = ExerciseTileDelegate::Zone;
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                activateAt(index, showMore ? Zone::showMore : Zone::row);
                event->accept();
                return;
            // F and P are consumed even where activateAt() emits nothing, as in pick mode, so they
            // do not go on to the base class as ordinary letters.
            case Qt::Key_F:
                activateAt(index, Zone::favourite);
                event->accept();
                return;
            case Qt::Key_P:
                activateAt(index, Zone::addToPlan);
                event->accept();
                return;
            default:
                break;
        }
    }
    RowListView::keyPressEvent(event);
}

}  // namespace tvl
