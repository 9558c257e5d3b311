/*
 * Resolves column names to indexes through a hash, with a cache in front keyed by the address of a
 * name's characters. follow fills the hash and clears the cache for a new list; a miss in placeOf
 * goes to remember, which stores what lookUp finds, -1 included.
 */
#include "ColumnPlaces.h"

namespace zanto {

void ColumnPlaces::follow(const QStringList& names) {
    // names_ keeps the old list's data alive, so shared data proves it is the same list.
    if (made_ && names.isSharedWith(names_))
        return;
    made_ = true;
    names_ = names;
    byName_.clear();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        if (!byName_.contains(name))
            byName_.insert(name, i);
        // With columns "Name" and "NAME", both spellings lead to place 0.
        const QString upper = name.toUpper();
        if (!byName_.contains(upper))
            byName_.insert(upper, i);
    }
    remembered_.fill({});
}

int ColumnPlaces::lookUp(const QString& name) const {
    auto it = byName_.constFind(name);
    if (it == byName_.constEnd())
        it = byName_.constFind(name.toUpper());
    return it == byName_.constEnd() ? -1 : it.value();
}

int ColumnPlaces::remember(const QString& name, size_t first) {
    // The slot to give up is chosen first and replaced by an empty one if the run has any. With
    // first 126 and a turn of 3, it wraps to slot 1 of 128.
    Remembered* slot = &remembered_[(first + evictNext_++ % kProbes) % kRemembered];
    for (size_t probe = 0; probe < kProbes; ++probe) {
        Remembered& candidate = remembered_[(first + probe) % kRemembered];
        if (candidate.name.isNull()) {
            slot = &candidate;
            break;
        }
    }
    slot->place = lookUp(name);
    slot->name = name;
    return slot->place;
}

}  // namespace zanto
