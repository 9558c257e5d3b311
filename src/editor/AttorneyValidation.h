#pragma once

#include <QString>

#include "editor/AttorneyEntries.h"

namespace zanto {

// The rules an attorney address passes before it is written, in their order; the first that
// fails stops the check, tells the user why (mostly with the field focused) and nothing is
// written. Some rules correct the entry and go on: leading blanks of the name are removed, and
// the pay-down account of an attorney who changes firms while others share it is cleared. The
// name-format question is asked until the user once overrides it; then never again while the
// window is open.
class AttorneyValidation {
public:
    explicit AttorneyValidation(const AttorneyEntries& entries);

    // True when the record must not be saved (the reason has been shown).
    bool RecordIsInvalid();
    // The attorney appears to change firms: something was loaded (firm or e-mail) and both the
    // firm and the e-mail on the screen differ from it.
    bool IsChangingFirms() const;

    bool NameFormatOverridden() const { return nameFormatOverridden_; }

private:
    bool BondIsInvalid();

    AttorneyEntries e_;
    bool nameFormatOverridden_ = false;
};

}  // namespace zanto
