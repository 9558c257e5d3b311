/*
 * Finds the edited stretch of a text by measuring what the old and new text share at each end. The
 * constructor stores only lengths, so inserted() and replaceInserted() must be given the same
 * after text it saw.
 */
#include "TypedInsertion.h"

#include <algorithm>

namespace zanto {

TypedInsertion::TypedInsertion(const QString& before, const QString& after, int cursor) {
    const int grown = int(after.size()) - int(before.size());
    // "a" typed into "aa" with the cursor at 1 gives front 0 and back 2; without the cursor the
    // scan below gives front 2 and back 0.
    if (grown > 0 && cursor >= grown && cursor <= after.size() &&
        after.left(cursor - grown) + after.mid(cursor) == before) {
        front_ = cursor - grown;
        back_ = int(after.size()) - cursor;
        insertedCount_ = grown;
        return;
    }
    const int shorter = int(std::min(before.size(), after.size()));
    while (front_ < shorter && before.at(front_) == after.at(front_))
        ++front_;
    // Stopping at shorter - front_ keeps the two ends from overlapping, so removed_ and
    // insertedCount_ cannot go negative.
    while (back_ < shorter - front_ &&
           before.at(before.size() - 1 - back_) == after.at(after.size() - 1 - back_))
        ++back_;
    removed_ = int(before.size()) - front_ - back_;
    insertedCount_ = int(after.size()) - front_ - back_;
}

QString TypedInsertion::inserted(const QString& after) const {
    return after.mid(front_, insertedCount_);
}

QString TypedInsertion::replaceInserted(const QString& after, const QString& replacement,
                                        int& pos) const {
    const int end = front_ + insertedCount_;
    // A cursor behind the insertion shifts by the change in length; one inside it stays put but is
    // held within the replacement.
    if (pos >= end)
        pos += int(replacement.size()) - insertedCount_;
    else if (pos > front_)
        pos = front_ + std::min(int(replacement.size()), pos - front_);
    return after.left(front_) + replacement + after.mid(end);
}

}  // namespace zanto
