#pragma once

#include "platform/errors.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tvl {

// Name table of a stored enumeration; each generated enum specialises it with its values in declaration order.
template <class E>
struct EnumNames;

// The value whose stored name equals `name` exactly (case-sensitive).
template <class E>
std::optional<E> tryEnumFromName(QStringView name) {
    const QList<QString>& names = EnumNames<E>::names();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

// As tryEnumFromName, but an unknown name fails the read.
template <class E>
E enumFromName(QStringView name) {
    if (auto v = tryEnumFromName<E>(name)) return *v;
    throw ArgumentError(QStringLiteral("No enum value with that name"));
}

// The text form used in row and companion texts: "WorkspaceMode.individual".
template <class E>
QString enumText(E value) {
    return QString::fromLatin1(EnumNames<E>::typeName) + QLatin1Char('.') +
           EnumNames<E>::names().at(static_cast<int>(value));
}

template <class E>
concept StoredEnum = requires { EnumNames<E>::names(); };

}  // namespace tvl
