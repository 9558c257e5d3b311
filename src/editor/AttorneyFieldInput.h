#pragma once

#include <QObject>

#include "editor/AttorneyEntries.h"

namespace zanto {

// What the attorney editor's entries do as the user types: every edit marks the record changed
// (Save enabled); the e-mail address decides whether "Send Email" and the electronic-service
// choice are offered; the first FEIN box moves on after two digits and both FEIN boxes refuse a
// wrong number of digits when they are left; a city picked from the list fills state and zip,
// and a zip found in the zip table fills city and state.
class AttorneyFieldInput : public QObject {
    Q_OBJECT

public:
    // Connects the handlers to the window's entries.
    explicit AttorneyFieldInput(const AttorneyEntries& entries);
    ~AttorneyFieldInput() override;

    void txtLAWEML_Change();
    void txtLAWFEN1_KeyUp(int KeyCode, int Shift);
    void txtLAWFEN1_Validate(bool& Cancel);
    void txtLAWFEN2_Validate(bool& Cancel);
    void cboLAWCTY_ItemSelected();
    void zipLAWZIP_ZipFound();
    void cmdSendMail_Click();

private:
    AttorneyEntries e_;
};

}  // namespace zanto
