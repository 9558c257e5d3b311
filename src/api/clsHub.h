#pragma once

#include <QObject>
#include <QString>

#include "zantoattorney_export.h"

namespace zanto {

// The attorney registry's search hub for other programs.
class ZANTOATTORNEY_EXPORT clsHub : public QObject {
    Q_OBJECT

public:
    explicit clsHub(QObject* parent = nullptr);
    ~clsHub() override;

    // Opens a new hub for the user on the tab used last and returns at once; the hub stays open
    // until the user closes it and then releases itself. Every call opens its own hub.
    void Search(QString& UserID);

signals:
    // The user id is longer than the database holds: no hub opens.
    void Error(qint32& ErrNumber, QString& ErrDescription);
};

}  // namespace zanto
