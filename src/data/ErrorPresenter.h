#pragma once

#include <QString>
#include <functional>

#include "DatabaseFailure.h"

class QObject;

namespace zanto {

// How a database error reaches the user. The data layer shows nothing itself: the window layer
// installs a presenter that opens a message box; without one the error goes to standard error,
// which is what a windowless host sees.
class ErrorPresenter {
public:
    using Function = std::function<void(QObject* parentForm, qint32 number, const QString& text)>;

    static void install(Function presenter);
    static void present(QObject* parentForm, qint32 number, const QString& text);
    static void present(QObject* parentForm, const DatabaseFailure& failure) {
        present(parentForm, failure.number, failure.text);
    }
};

}  // namespace zanto
