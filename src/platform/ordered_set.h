#pragma once

// An insertion-ordered set under construction: each item is kept once, at its first appearance. The items seen
// are also kept in a hash, so adding n items costs O(n) on average instead of the O(n²) of asking the list itself
// (QList::contains) before every append; Qt seeds its string hash per process, so a crafted list of colliding
// texts cannot bring the quadratic cost back.

#include <QList>
#include <QSet>

#include <type_traits>
#include <utility>

namespace tvl {

namespace detail {
// Enumerations are hashed through their underlying integer, which Qt 6.4 has a qHash for.
template <class T, bool = std::is_enum_v<T>>
struct SeenKey {
    using type = T;
};
template <class T>
struct SeenKey<T, true> {
    using type = std::underlying_type_t<T>;
};
}  // namespace detail

template <class T>
class OrderedSetBuilder {
public:
    // Adds `item` unless it was added before; true when it was new.
    bool add(const T& item) {
        const qsizetype before = seen_.size();
        seen_.insert(static_cast<Key>(item));
        if (seen_.size() == before) return false;
        items_.append(item);
        return true;
    }
    qsizetype size() const { return items_.size(); }
    const QList<T>& items() const& { return items_; }
    QList<T> items() && { return std::move(items_); }

private:
    using Key = typename detail::SeenKey<T>::type;
    QSet<Key> seen_;
    QList<T> items_;
};

// The items of `list`, repeats after the first dropped, in order.
template <class T>
QList<T> distinctInOrder(const QList<T>& list) {
    OrderedSetBuilder<T> out;
    for (const T& item : list) out.add(item);
    return std::move(out).items();
}

}  // namespace tvl
