#pragma once

#include <QString>

namespace zanto {

// A free selection condition typed by a user, as the search hub's SQL tab takes it: a condition
// on the table's columns, optionally followed by an ordering part ("LAWCTY = 'SPRINGFIELD' Order
// By LAWNAM"). The hub runs "Select * From <library>.<table> Where " + the condition, followed
// by the ordering part or its own default order.
//
// Splitting: the ordering part starts at the words Order By (any case, any blanks between them)
// where they stand outside string literals, quoted names and parentheses; everything before it
// is the condition. Both parts are returned without surrounding blanks.
//
// The text is refused (with the message error() gives) when
// - it is empty, or there is no condition in front of Order By, or Order By names no column;
// - a string literal ('...') or a quoted name ("...") is not closed;
// - the parentheses do not pair up;
// - a semicolon stands outside literals (it would start a second statement);
// - it holds a comment (-- or /*), which would swallow what the hub puts behind the condition;
// - it holds a word that starts a statement of its own (Update, Delete, Insert, Drop, Create,
//   Alter, Grant, Revoke, Call, Commit, Rollback, ...) anywhere outside literals;
// - it holds, outside parentheses, a word that belongs to a query and not to a condition
//   (Select, With, From, Where, Union, Intersect, Except, Group, Having, Into, Fetch, Limit,
//   Offset, For, Values), or Order By twice. Inside parentheses a subquery is a condition's
//   own business ("LAWRGS In (Select ATYRGS From LEXLIB.ATYDTA)").
// The checks are about what a condition can be. That the statement only reads is enforced by
// the engine when the hub runs it.
//
// A text that is refused gives its whole trimmed text as the condition, or as far as the split
// came; only a valid text's parts are meant to be run.
class SqlCondition {
public:
    explicit SqlCondition(const QString& text);

    QString whereClause() const { return where_; }
    QString orderByClause() const { return orderBy_; }
    bool isValid() const { return error_.isEmpty(); }
    // What is wrong, as a message for the user; empty when valid.
    QString error() const { return error_; }

private:
    void check(const QString& text);

    QString where_;
    QString orderBy_;
    QString error_;
};

}  // namespace zanto
