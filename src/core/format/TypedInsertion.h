#pragma once

#include <QString>

namespace zanto {

// One edit of an entry's text, seen as the text before and after it: the characters kept in
// front, the characters kept behind, and in between what was removed and what was inserted
// (typing, pasting, typing over a selection).
class TypedInsertion {
public:
    // cursor: where the cursor stands after the edit (at the end of what was typed), or -1;
    // it decides between equal readings ("a" typed into "aa" in front or behind).
    TypedInsertion(const QString& before, const QString& after, int cursor = -1);

    int keptFront() const { return front_; }
    int keptBack() const { return back_; }
    int removedCount() const { return removed_; }
    QString inserted(const QString& after) const;
    // after, with the inserted characters replaced; pos (a cursor in after) follows.
    QString replaceInserted(const QString& after, const QString& replacement, int& pos) const;

private:
    int front_ = 0;
    int back_ = 0;
    int removed_ = 0;
    int insertedCount_ = 0;
};

}  // namespace zanto
