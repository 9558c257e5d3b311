/*
 * Keeps one process-wide presenter, which install replaces, and hands each error to it, or to
 * standard error while it is empty.
 */
#include "ErrorPresenter.h"

#include <cstdio>

namespace zanto {

namespace {
// Built on first use, so install works during static initialisation too.
ErrorPresenter::Function& current() {
    static ErrorPresenter::Function presenter;
    return presenter;
}
}  // namespace

void ErrorPresenter::install(Function presenter) {
    current() = std::move(presenter);
}

void ErrorPresenter::present(QObject* parentForm, qint32 number, const QString& text) {
    if (current()) {
        current()(parentForm, number, text);
        return;
    }
    std::fprintf(stderr, "Database error %d: %s\n", number, qPrintable(text));
}

}  // namespace zanto
