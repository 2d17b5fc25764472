/*
 * Joins SQL conditions with AND, OR and NOT while keeping the bound values in placeholder order,
 * and escapes text for LIKE patterns.
 */
#include "platform/sql/expression.h"

namespace tvl {

namespace {
// An empty side means no condition, so the other returns unchanged. Joining a=? and b=? gives
// (a=?) AND (b=?), with the left side's values first to match.
Expr combine(const Expr& a, const Expr& b, const char* op) {
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    Expr e{QLatin1Char('(') + a.sql + QStringLiteral(") ") + QLatin1String(op) + QStringLiteral(" (") + b.sql +
               QLatin1Char(')'),
           a.args};
    e.args += b.args;
    return e;
}
}  // namespace

Expr operator&&(const Expr& a, const Expr& b) { return combine(a, b, "AND"); }
Expr operator||(const Expr& a, const Expr& b) { return combine(a, b, "OR"); }
Expr operator!(const Expr& a) { return Expr{QStringLiteral("NOT (") + a.sql + QLatin1Char(')'), a.args}; }

QString escapeLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_')) out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

}  // namespace tvl
