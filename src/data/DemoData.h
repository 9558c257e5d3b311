#pragma once

#include <QString>
#include <functional>

#include "Dialect.h"

namespace zanto {

class AdminSession;

// How much of a court the demo generator writes.
struct DemoSizes {
    int attorneys = 2000;     // registration numbers (each with one to three addresses)
    int caseRows = 20000;     // rows of MASCRM and MASCIV together
    int appointments = 5000;  // rows of ATYDTA
    int payments = 3000;      // rows of PAYMNT
    int zipCodes = 2000;      // rows of ZIPDTA
};

// Fills an empty court schema with a realistic, deterministic court: the same sizes always give
// the same rows. The caller makes sure the tables exist and are empty.
class DemoData {
public:
    using Progress = std::function<void(const QString& step)>;
    static bool generate(AdminSession& session, Dialect dialect, const DemoSizes& sizes,
                         QString* error, const Progress& progress = {});
};

}  // namespace zanto
