/*
 * Builds a made-up court in memory and writes it to the database in one transaction.
 * DemoData::generate prepares the session and hands over to Generator::run, which drops the
 * secondary indexes, writes the reference tables and zip codes, builds attorneys, accounts, cases,
 * appointments and payments, writes those, and builds the indexes again. The builders share member
 * vectors and refer to each other's rows by position, so they have to run in that order, and a
 * vector must not be reordered once another refers to it. The values come from seeded Rng streams,
 * which makes the order of the draws part of the result.
 */
#include "DemoData.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "AdminSession.h"
#include "BulkInserter.h"
#include "Schema.h"

// The demo court: the Circuit Court of Calder County, Illinois. Every value comes from one fixed
// seed through a small generator of our own (the standard distributions differ between library
// versions), so the same sizes give the same court on every machine and every engine.

namespace zanto {

namespace {

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(quint64 seed) : state_(seed) {}
    // Adds a fixed odd step to the state and returns a scrambled copy; the scrambling is not fed
    // back into the state. The arithmetic is unsigned 64-bit and wraps, which C++ defines, so the
    // values are the same everywhere.
    quint64 next() {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= result < n; 0 when n <= 0.
    int below(int n) {
        // Returns before next() is called, so an empty range uses up no draw.
        if (n <= 0)
            return 0;
        // Scales the upper 32 bits of a draw to the range instead of taking a remainder: an upper
        // half of 0x80000000 with n = 10 gives 5.
        return static_cast<int>(((next() >> 32) * static_cast<quint64>(n)) >> 32);
    }
    // Both ends are included: between(4, 8) is 4 + below(5). With hi below lo the result is lo.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // below(100) gives 0 to 99, so p = 0 is never true and p = 100 always is; one draw is used
    // either way.
    bool percent(int p) { return below(100) < p; }
    bool perMille(int p) { return below(1000) < p; }
    // 0 <= result < n, small values far more often than large ones (the product of two uniform
    // picks): a few busy attorneys, a few big firms.
    int skewed(int n) {
        if (n <= 0)
            return 0;
        // With n = 10, picks of 9 and 9 give 81 / 10 = 8, picks of 3 and 5 give 15 / 10 = 1, and a
        // 0 in either gives 0.
        const quint64 a = static_cast<quint64>(below(n));
        const quint64 b = static_cast<quint64>(below(n));
        return static_cast<int>(a * b / static_cast<quint64>(n));
    }
    // N comes from the array itself, so adding an entry changes the range and with it the picks
    // made from that list. A value listed twice is twice as likely.
    template <class T, size_t N>
    const T& pick(const T (&items)[N]) {
        return items[below(static_cast<int>(N))];
    }

private:
    quint64 state_;
};

// SQLite page cache while the demo is written (KiB); pages are taken only as needed.
constexpr int kGenerationCacheKiB = 512 * 1024;

// The one seed; each table draws from its own stream of it, so that a change to one table leaves
// the others as they were.
constexpr quint64 kSeed = 0x5A4E544F41545459ull;

// The demo court's "today": nothing is dated later.
const QDate& today() {
    // Fixed rather than read from the clock, because a moving day would shift the date ranges cut
    // off at it and so change the rows. The year weights in buildCases depend on it too.
    static const QDate day(2026, 3, 31);
    return day;
}
qint64 todayJd() {
    return today().toJulianDay();
}

// 2026-03-31 becomes 20260331, so comparing two such numbers compares the days; buildAppointments
// and the payment sorts rely on that.
qint32 eventDate(qint64 jd) {  // yyyyMMdd
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(jd).getDate(&y, &m, &d);
    return y * 10000 + m * 100 + d;
}
// 2026-03-31 becomes 3 * 1000000 + 31 * 10000 + 2026 = 3312026. Such numbers do not sort by day,
// so any limit to today has to be applied to the Julian day before the call.
qint32 changeDate(qint64 jd) {  // MMddyyyy as a number
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(jd).getDate(&y, &m, &d);
    return m * 1000000 + d * 10000 + y;
}
qint64 firstDayOf(int year) {
    return QDate(year, 1, 1).toJulianDay();
}
// A day from the first of January of `year` up to `spanDays` later, never after today.
qint64 dayInOrAfter(Rng& rng, int year, int spanDays) {
    // For 2026 and a span of 364 the last day is cut to 31 March, which leaves 90 days to pick
    // from. A year that begins after today gives today, without a draw.
    const qint64 first = firstDayOf(year);
    const qint64 last = std::min(todayJd(), first + spanDays);
    if (last <= first)
        return std::min(first, todayJd());
    return first + rng.below(static_cast<int>(last - first + 1));
}

// Splits `total` over weights so that the parts add up to it exactly.
std::vector<qint64> apportion(qint64 total, const std::vector<int>& weights) {
    // Rounds the running total instead of each share, so what one part loses goes to a later one:
    // 10 over the weights 1, 1, 1 has the running totals 3, 6, 10 and the parts 3, 3, 4.
    qint64 sum = 0;
    for (int w : weights)
        sum += w;
    std::vector<qint64> parts(weights.size(), 0);
    // Every part stays 0 when there is nothing to share or no weight to share by, which also keeps
    // the division below away from a zero sum.
    if (sum == 0 || total <= 0)
        return parts;
    qint64 cumulative = 0;
    qint64 given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        cumulative += weights[i];
        const qint64 upTo = total * cumulative / sum;
        parts[i] = upTo - given;
        given = upTo;
    }
    return parts;
}

QString text(const char* latin1) {
    return QString::fromLatin1(latin1);
}

// The letters of a name, lower case, for an e-mail address.
QString mailPart(const QString& s) {
    // Apostrophes, hyphens, points and spaces fall away: O'BRIEN becomes obrien and DE LA CRUZ
    // becomes delacruz.
    QString out;
    for (QChar c : s)
        if (c.isLetter())
            out += c.toLower();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reference data

struct StateDef {
    const char* code;
    const char* name;
    const char* country;
    int zipLo;   // first three digits of the state's zip codes, lowest
    int zipHi;   // and highest
    int weight;  // share of the zip code table
};

// The weights add up to 116, so of 1160 zip codes Illinois gets 400. The Canadian provinces have
// weight 0: they get a row in the state table but no zip codes. Prefixes below 100 belong to codes
// with a leading zero, which is lost in the numeric form: 60 starts at 6000. Positions in this
// list are stored in ZipRow::state.
constexpr StateDef kStates[] = {
    {"AL", "ALABAMA", "US", 350, 369, 1},
    {"AK", "ALASKA", "US", 995, 999, 1},
    {"AZ", "ARIZONA", "US", 850, 865, 1},
    {"AR", "ARKANSAS", "US", 716, 729, 1},
    {"CA", "CALIFORNIA", "US", 900, 961, 2},
    {"CO", "COLORADO", "US", 800, 816, 1},
    {"CT", "CONNECTICUT", "US", 60, 69, 1},
    {"DE", "DELAWARE", "US", 197, 199, 1},
    {"DC", "DISTRICT OF COLUMBIA", "US", 200, 205, 1},
    {"FL", "FLORIDA", "US", 320, 349, 2},
    {"GA", "GEORGIA", "US", 300, 319, 1},
    {"HI", "HAWAII", "US", 967, 968, 1},
    {"ID", "IDAHO", "US", 832, 838, 1},
    {"IL", "ILLINOIS", "US", 600, 629, 40},
    {"IN", "INDIANA", "US", 460, 479, 5},
    {"IA", "IOWA", "US", 500, 528, 5},
    {"KS", "KANSAS", "US", 660, 679, 1},
    {"KY", "KENTUCKY", "US", 400, 427, 4},
    {"LA", "LOUISIANA", "US", 700, 714, 1},
    {"ME", "MAINE", "US", 39, 49, 1},
    {"MD", "MARYLAND", "US", 206, 219, 1},
    {"MA", "MASSACHUSETTS", "US", 10, 27, 1},
    {"MI", "MICHIGAN", "US", 480, 499, 2},
    {"MN", "MINNESOTA", "US", 550, 567, 1},
    {"MS", "MISSISSIPPI", "US", 386, 397, 1},
    {"MO", "MISSOURI", "US", 630, 658, 5},
    {"MT", "MONTANA", "US", 590, 599, 1},
    {"NE", "NEBRASKA", "US", 680, 693, 1},
    {"NV", "NEVADA", "US", 889, 898, 1},
    {"NH", "NEW HAMPSHIRE", "US", 30, 38, 1},
    {"NJ", "NEW JERSEY", "US", 70, 89, 1},
    {"NM", "NEW MEXICO", "US", 870, 884, 1},
    {"NY", "NEW YORK", "US", 100, 149, 2},
    {"NC", "NORTH CAROLINA", "US", 270, 289, 1},
    {"ND", "NORTH DAKOTA", "US", 580, 588, 1},
    {"OH", "OHIO", "US", 430, 459, 2},
    {"OK", "OKLAHOMA", "US", 730, 749, 1},
    {"OR", "OREGON", "US", 970, 979, 1},
    {"PA", "PENNSYLVANIA", "US", 150, 196, 2},
    {"RI", "RHODE ISLAND", "US", 28, 29, 1},
    {"SC", "SOUTH CAROLINA", "US", 290, 299, 1},
    {"SD", "SOUTH DAKOTA", "US", 570, 577, 1},
    {"TN", "TENNESSEE", "US", 370, 385, 1},
    {"TX", "TEXAS", "US", 750, 799, 2},
    {"UT", "UTAH", "US", 840, 847, 1},
    {"VT", "VERMONT", "US", 50, 59, 1},
    {"VA", "VIRGINIA", "US", 220, 246, 1},
    {"WA", "WASHINGTON", "US", 980, 994, 1},
    {"WV", "WEST VIRGINIA", "US", 247, 268, 1},
    {"WI", "WISCONSIN", "US", 530, 549, 5},
    {"WY", "WYOMING", "US", 820, 831, 1},
    {"AB", "ALBERTA", "CA", 0, 0, 0},
    {"BC", "BRITISH COLUMBIA", "CA", 0, 0, 0},
    {"MB", "MANITOBA", "CA", 0, 0, 0},
    {"ON", "ONTARIO", "CA", 0, 0, 0},
    {"QC", "QUEBEC", "CA", 0, 0, 0},
};
constexpr int kStateCount = static_cast<int>(std::size(kStates));
constexpr int kHomeState = 13;  // IL: the court's own state
// Stops the build when a row put in before Illinois has shifted the index.
static_assert(kStates[kHomeState].code[0] == 'I' && kStates[kHomeState].code[1] == 'L');

struct ServiceDef {
    int code;
    const char* wording;
};
// Attorney::service holds one of these codes, or 0 for none; buildAttorneys writes them as plain
// numbers, so a code changed here has to be changed there.
constexpr ServiceDef kServiceTypes[] = {
    {1, "E-MAIL"}, {2, "PAPER"}, {3, "E-FILING PORTAL"}, {4, "FAX"}};

struct CaseTypeDef {
    const char* code;  // two characters, blank-padded
    const char* description;
    int weight;  // per mille of its table's rows
};
// In key order, so the case masters are written in the order of their keys.
constexpr CaseTypeDef kCriminalTypes[] = {
    {"CC", "CRIMINAL CONTEMPT", 20},
    {"CF", "FELONY", 80},
    {"CL", "CRIMINAL LOCAL ORDINANCE", 15},
    {"CM", "MISDEMEANOR", 150},
    {"CV", "CONSERVATION VIOLATION", 20},
    {"DT", "DUI TRAFFIC", 70},
    {"JA", "JUVENILE ABUSE AND NEGLECT", 20},
    {"JD", "JUVENILE DELINQUENCY", 30},
    {"JV", "JUVENILE MISCELLANEOUS", 15},
    {"OV", "ORDINANCE VIOLATION", 80},
    {"T ", "PETTY TRAFFIC", 100},
    {"TR", "TRAFFIC", 400},
};
// The weights add up to 1000, as in the criminal list. CaseRow::type is a position in one of these
// two lists, and a new type has to go in at its place in key order, or the case masters would no
// longer be written in key order.
constexpr CaseTypeDef kCivilTypes[] = {
    {"AD", "ADOPTION", 30},
    {"CA", "ADMINISTRATIVE REVIEW", 20},
    {"CH", "CHANCERY", 100},
    {"DR", "DOMESTIC RELATIONS", 150},
    {"LA", "LAW", 100},
    {"LM", "LAW MAGISTRATE", 100},
    {"MR", "MISCELLANEOUS REMEDY", 80},
    {"OP", "ORDER OF PROTECTION", 70},
    {"PR", "PROBATE", 100},
    {"SC", "SMALL CLAIMS", 250},
};
// Kept out of both lists, so buildCases makes no case rows of this type; it belongs to the
// pay-down accounts and their deposits. writeReferenceTables adds it to the case types separately.
constexpr CaseTypeDef kBondType = {"NS", "PAY-DOWN BOND ACCOUNT", 0};
constexpr int kCriminalTypeCount = static_cast<int>(std::size(kCriminalTypes));
constexpr int kCivilTypeCount = static_cast<int>(std::size(kCivilTypes));

// Agencies in record-number order; record 7 is an empty row, not an agency.
constexpr const char* kAgencies[] = {"STATE POLICE",
                                     "COUNTY SHERIFF",
                                     "CITY POLICE",
                                     "UNIVERSITY POLICE",
                                     "CONSERVATION POLICE",
                                     "SECRETARY OF STATE POLICE",
                                     "",
                                     "VILLAGE POLICE",
                                     "TOWNSHIP POLICE",
                                     "PARK DISTRICT POLICE",
                                     "FOREST PRESERVE POLICE",
                                     "ANIMAL CONTROL"};

struct UserDef {
    const char* id;
    const char* name;
    const char* deleteRight;  // SECF04
    const char* hubRight;     // SECF50
};
// JUDGE1 has neither Y nor N but blanks for both rights, so readers of the table meet three
// values.
constexpr UserDef kUsers[] = {
    {"ADMIN", "SYSTEM ADMINISTRATOR", "Y", "Y"}, {"CLERK1", "ANDERSON, LISA", "Y", "Y"},
    {"CLERK2", "BECKER, JOHN", "N", "Y"},        {"CLERK3", "CHAVEZ, MARIA", "Y", "N"},
    {"VIEWER", "PUBLIC TERMINAL", "N", "N"},     {"JUDGE1", "DELANEY, ROBERT", "", ""},
};
// Who stamps changes: the clerks, a former clerk without a security row, and the import.
constexpr const char* kStampUsers[] = {"CLERK1", "CLERK1", "CLERK2", "CLERK3",
                                       "CLERK2", "ADMIN",  "JWARD",  "IMPORT"};
// CLERK1 and CLERK2 are listed twice and so stamp twice as often as each of the others.
// writeDefaults leaves out the last two entries by position, so JWARD and IMPORT have to stay at
// the end.
constexpr int kStampUserCount = static_cast<int>(std::size(kStampUsers));

constexpr const char* kFirstNames[] = {
    "JAMES",     "JOHN",      "ROBERT",    "MICHAEL",     "WILLIAM",    "DAVID",     "RICHARD",
    "JOSEPH",    "THOMAS",    "CHARLES",   "CHRISTOPHER", "DANIEL",     "MATTHEW",   "ANTHONY",
    "MARK",      "DONALD",    "STEVEN",    "PAUL",        "ANDREW",     "JOSHUA",    "KENNETH",
    "KEVIN",     "BRIAN",     "GEORGE",    "TIMOTHY",     "RONALD",     "EDWARD",    "JASON",
    "JEFFREY",   "RYAN",      "JACOB",     "GARY",        "NICHOLAS",   "ERIC",      "JONATHAN",
    "STEPHEN",   "LARRY",     "JUSTIN",    "SCOTT",       "BRANDON",    "BENJAMIN",  "SAMUEL",
    "GREGORY",   "FRANK",     "ALEXANDER", "RAYMOND",     "PATRICK",    "JACK",      "DENNIS",
    "JERRY",     "LUIS",      "CARLOS",    "JOSE",        "MIGUEL",     "WEI",       "RAJESH",
    "AHMED",     "OMAR",      "DMITRI",    "TOMASZ",      "MARY",       "PATRICIA",  "JENNIFER",
    "LINDA",     "ELIZABETH", "BARBARA",   "SUSAN",       "JESSICA",    "SARAH",     "KAREN",
    "LISA",      "NANCY",     "MARGARET",  "SANDRA",      "ASHLEY",     "KIMBERLY",  "EMILY",
    "DONNA",     "MICHELLE",  "CAROL",     "AMANDA",      "MELISSA",    "DEBORAH",   "STEPHANIE",
    "REBECCA",   "SHARON",    "LAURA",     "CYNTHIA",     "KATHLEEN",   "AMY",       "ANGELA",
    "ANNA",      "BRENDA",    "PAMELA",    "EMMA",        "NICOLE",     "HELEN",     "SAMANTHA",
    "KATHERINE", "CHRISTINE", "RACHEL",    "CAROLYN",     "JANET",      "CATHERINE", "MARIA",
    "HEATHER",   "DIANE",     "JULIE",     "VICTORIA",    "KELLY",      "LAUREN",    "JUDITH",
    "OLIVIA",    "MEGAN",     "ANDREA",    "HANNAH",      "JACQUELINE", "GRACE",     "DENISE",
    "NATALIE",   "SOPHIA",    "PRIYA",     "FATIMA",      "MEI",        "KATARZYNA", "ROSA"};

// Names such as O'BRIEN, DE LA CRUZ, GARCIA-LOPEZ and ST. JOHN bring apostrophes, spaces, hyphens
// and points into the name columns. The longest has 12 characters, which matters for the firm name
// limit in buildAttorneys.
constexpr const char* kLastNames[] = {
    "SMITH",        "JOHNSON",    "WILLIAMS",  "BROWN",       "JONES",        "GARCIA",
    "MILLER",       "DAVIS",      "RODRIGUEZ", "MARTINEZ",    "HERNANDEZ",    "LOPEZ",
    "GONZALEZ",     "WILSON",     "ANDERSON",  "THOMAS",      "TAYLOR",       "MOORE",
    "JACKSON",      "MARTIN",     "LEE",       "PEREZ",       "THOMPSON",     "WHITE",
    "HARRIS",       "SANCHEZ",    "CLARK",     "RAMIREZ",     "LEWIS",        "ROBINSON",
    "WALKER",       "YOUNG",      "ALLEN",     "KING",        "WRIGHT",       "SCOTT",
    "TORRES",       "NGUYEN",     "HILL",      "FLORES",      "GREEN",        "ADAMS",
    "NELSON",       "BAKER",      "HALL",      "RIVERA",      "CAMPBELL",     "MITCHELL",
    "CARTER",       "ROBERTS",    "GOMEZ",     "PHILLIPS",    "EVANS",        "TURNER",
    "DIAZ",         "PARKER",     "CRUZ",      "EDWARDS",     "COLLINS",      "REYES",
    "STEWART",      "MORRIS",     "MORALES",   "MURPHY",      "COOK",         "ROGERS",
    "GUTIERREZ",    "ORTIZ",      "MORGAN",    "COOPER",      "PETERSON",     "BAILEY",
    "REED",         "KELLY",      "HOWARD",    "RAMOS",       "KIM",          "COX",
    "WARD",         "RICHARDSON", "WATSON",    "BROOKS",      "CHAVEZ",       "WOOD",
    "JAMES",        "BENNETT",    "GRAY",      "MENDOZA",     "RUIZ",         "HUGHES",
    "PRICE",        "ALVAREZ",    "CASTILLO",  "SANDERS",     "PATEL",        "MYERS",
    "LONG",         "ROSS",       "FOSTER",    "JIMENEZ",     "POWELL",       "JENKINS",
    "PERRY",        "RUSSELL",    "SULLIVAN",  "BELL",        "COLEMAN",      "BUTLER",
    "HENDERSON",    "BARNES",     "FISHER",    "VASQUEZ",     "SIMMONS",      "ROMERO",
    "JORDAN",       "PATTERSON",  "HAMILTON",  "GRAHAM",      "REYNOLDS",     "GRIFFIN",
    "WALLACE",      "MORENO",     "WEST",      "COLE",        "HAYES",        "BRYANT",
    "HERRERA",      "GIBSON",     "ELLIS",     "TRAN",        "MEDINA",       "AGUILAR",
    "STEVENS",      "MURRAY",     "FORD",      "CASTRO",      "MARSHALL",     "OWENS",
    "HARRISON",     "FERNANDEZ",  "MCDONALD",  "WOODS",       "KENNEDY",      "WELLS",
    "VARGAS",       "HENRY",      "CHEN",      "FREEMAN",     "WEBB",         "TUCKER",
    "BURNS",        "CRAWFORD",   "OLSON",     "SIMPSON",     "PORTER",       "HUNTER",
    "GORDON",       "SILVA",      "SHAW",      "SNYDER",      "MASON",        "DIXON",
    "HOLMES",       "PALMER",     "WAGNER",    "BLACK",       "ROBERTSON",    "BOYD",
    "STONE",        "SALAZAR",    "FOX",       "WARREN",      "MILLS",        "MEYER",
    "RICE",         "SCHMIDT",    "GARZA",     "DANIELS",     "FERGUSON",     "NICHOLS",
    "WEAVER",       "RYAN",       "GARDNER",   "PAYNE",       "GRANT",        "DUNN",
    "SPENCER",      "HAWKINS",    "ARNOLD",    "PIERCE",      "HANSEN",       "PETERS",
    "HART",         "BRADLEY",    "KNIGHT",    "ELLIOTT",     "CUNNINGHAM",   "DUNCAN",
    "ARMSTRONG",    "HUDSON",     "CARROLL",   "RILEY",       "ANDREWS",      "HOFFMAN",
    "JOHNSTON",     "MATTHEWS",   "RICHARDS",  "CONTRERAS",   "WILLIS",       "CARPENTER",
    "LAWRENCE",     "SANDOVAL",   "O'BRIEN",   "O'CONNOR",    "O'NEILL",      "MCCARTHY",
    "MCLAUGHLIN",   "VAN DYKE",   "VAN HORN",  "DE LA CRUZ",  "DELEON",       "KOWALSKI",
    "NOWAK",        "WOJCIK",     "SCHNEIDER", "MUELLER",     "BECKER",       "SCHULTZ",
    "NIELSEN",      "LARSON",     "SWANSON",   "LINDQUIST",   "YAMAMOTO",     "TANAKA",
    "PAPADOPOULOS", "KOVACS",     "NOVAK",     "ROSSI",       "ROMANO",       "FITZPATRICK",
    "GALLAGHER",    "DOHERTY",    "KAVANAUGH", "SMITH-JONES", "GARCIA-LOPEZ", "ST. JOHN"};

// The order decides which towns a state gets first: writeZipCodes starts state s at entry s * 13
// of these 120 names, so Illinois (13) starts at 169 % 120 = 49, OAKLAND.
constexpr const char* kCityNames[] = {
    "SPRINGFIELD", "FRANKLIN",    "GREENVILLE", "CLINTON",      "MADISON",      "GEORGETOWN",
    "SALEM",       "FAIRVIEW",    "MARION",     "WASHINGTON",   "ARLINGTON",    "ASHLAND",
    "BRISTOL",     "BURLINGTON",  "CAMDEN",     "CARROLLTON",   "CENTERVILLE",  "CHESTER",
    "CLAYTON",     "COLUMBIA",    "DAYTON",     "DOVER",        "DUBLIN",       "EDGEWOOD",
    "FAIRFIELD",   "FLORENCE",    "GENEVA",     "GLENDALE",     "HAMILTON",     "HANOVER",
    "HARRISON",    "HUDSON",      "JACKSON",    "JAMESTOWN",    "KINGSTON",     "LAKEWOOD",
    "LANCASTER",   "LEBANON",     "LEXINGTON",  "LINCOLN",      "MANCHESTER",   "MAYWOOD",
    "MIDDLETOWN",  "MILFORD",     "MILTON",     "MONROE",       "MORGANTOWN",   "MOUNT VERNON",
    "NEWPORT",     "OAKLAND",     "OXFORD",     "PRINCETON",    "RICHMOND",     "RIVERSIDE",
    "ROCHESTER",   "SHELBYVILLE", "TROY",       "UNION",        "VIENNA",       "WARREN",
    "WAVERLY",     "WILMINGTON",  "WINCHESTER", "WOODSTOCK",    "BLOOMINGTON",  "NORMAL",
    "PEORIA",      "DECATUR",     "CHAMPAIGN",  "URBANA",       "DANVILLE",     "KANKAKEE",
    "OTTAWA",      "PONTIAC",     "ELMHURST",   "AURORA",       "JOLIET",       "ELGIN",
    "NAPERVILLE",  "ROCKFORD",    "QUINCY",     "GALESBURG",    "MACOMB",       "EFFINGHAM",
    "MATTOON",     "CHARLESTON",  "PARIS",      "CARBONDALE",   "MOLINE",       "DIXON",
    "STERLING",    "FREEPORT",    "BELVIDERE",  "STREATOR",     "MORRIS",       "EUREKA",
    "CANTON",      "PEKIN",       "HAVANA",     "TAYLORVILLE",  "LITCHFIELD",   "VANDALIA",
    "CENTRALIA",   "BELLEVILLE",  "ALTON",      "EDWARDSVILLE", "COLLINSVILLE", "GRANITE CITY",
    "DES PLAINES", "PALATINE",    "SCHAUMBURG", "WHEATON",      "ADDISON",      "BATAVIA",
    "ST. CHARLES", "DE KALB",     "LA SALLE",   "O'FALLON",     "CALDER",       "MOUNT CARMEL"};
constexpr int kCityNameCount = static_cast<int>(std::size(kCityNames));
// The blank at the end belongs to the prefix, as the one in front belongs to a suffix, because the
// parts are joined without a separator.
constexpr const char* kCityPrefixes[] = {"NORTH ", "SOUTH ", "EAST ", "WEST ",
                                         "NEW ",   "LAKE ",  "PORT ", "MOUNT "};
constexpr const char* kCitySuffixes[] = {" HEIGHTS", " CITY",     " PARK",   " JUNCTION",
                                         " SPRINGS", " FALLS",    " GROVE",  " CENTER",
                                         " HILLS",   " CROSSING", " VILLAGE"};

constexpr const char* kStreetNames[] = {
    "MAIN",     "OAK",       "ELM",        "MAPLE",    "WASHINGTON", "JEFFERSON",  "LINCOLN",
    "FRANKLIN", "MADISON",   "PARK",       "LAKE",     "HILL",       "CHURCH",     "MILL",
    "SPRING",   "RIVER",     "CENTER",     "HIGH",     "MARKET",     "WALNUT",     "CHESTNUT",
    "PINE",     "CEDAR",     "JACKSON",    "MONROE",   "ADAMS",      "STATE",      "COURT",
    "PROSPECT", "GROVE",     "UNIVERSITY", "COLLEGE",  "LOCUST",     "HICKORY",    "SYCAMORE",
    "WILLOW",   "LAFAYETTE", "GRAND",      "MICHIGAN", "WABASH",     "LA SALLE",   "O'HARE",
    "RANDOLPH", "DEARBORN",  "CLINTON",    "VINE",     "FIRST",      "SECOND",     "THIRD",
    "FOURTH",   "FIFTH",     "SIXTH",      "BROADWAY", "COMMERCE",   "INDUSTRIAL", "AIRPORT"};
// ST is listed three times and AVE twice, so they come up more often than the rest.
constexpr const char* kStreetSuffixes[] = {"ST", "ST", "ST", "AVE", "AVE", "RD",  "BLVD",
                                           "DR", "LN", "CT", "PL",  "WAY", "PKWY"};
constexpr const char* kDirections[] = {"N ", "S ", "E ", "W "};
constexpr const char* kMailDomains[] = {"gmail.com", "yahoo.com", "outlook.com",
                                        "aol.com",   "att.net",   "comcast.net"};
// None of these ends in 11, so the correction in phone() leaves them as they are.
constexpr int kHomeAreaCodes[] = {217, 309, 312, 331, 618, 630, 708, 773, 779, 815, 847, 872};

// ---------------------------------------------------------------------------------------------
// The court in memory

struct ZipRow {
    // The five-digit code as a number. Neighbouring rows may hold the same one, so it does not
    // identify a row.
    qint32 zip;
    QString city;
    // Position in kStates.
    int state;
};

struct Firm {
    QString name;
    QString domain;  // of its e-mail addresses
    // Nine digits as a number, 0 for none: prefix 06 and suffix 1234567 make 61234567.
    qint32 fein = 0;
    QString filingId;
    // Position in zips_, -1 when there are no zip codes.
    int zipRow = -1;
    QString street1;
    QString street2;
    qint64 phone = 0;
    qint64 fax = 0;
    // Filled at the end of buildAttorneys, after applyExamples has moved attorneys between firms.
    std::vector<int> members;  // attorneys whose address 1 is at the firm
};

struct Address {
    // The numbers of one attorney may have gaps: 1 and 3 are left when the second of three
    // addresses is erased.
    qint16 number = 1;
    QString firm;
    QString street1;
    QString street2;
    int zipRow = -1;
    // Five digits, or nine as zip+4, so the town is found through zipRow and not through this
    // number.
    qint32 zip = 0;
    qint64 phone = 0;
    qint64 fax = 0;
    qint64 cell = 0;
    QString email;
    qint32 fein = 0;
    QString filingId;
    // Set by buildAccounts; writeAttorneys fills the bond columns for such an address and leaves
    // them blank on the others.
    bool carriesBond = false;
    qint32 changed = 0;
    // Position in kStampUsers.
    int user = 0;
};

struct Attorney {
    qint32 regis = 0;
    QString name;
    QString oldName;  // an earlier spelling, left behind in a few case rows
    // Position in firms_, -1 for an attorney on their own.
    int firm = -1;
    bool prosecutor = false;
    bool defender = false;  // takes public defender appointments
    // A yyyyMMdd number, 0 for attorneys who take no public defender appointments.
    qint32 lastAppointed = 0;
    qint64 ssn = 0;
    QString active;
    qint16 service = 0;
    // Position in accounts_, -1 for none; an attorney holds at most one account.
    int account = -1;
    std::vector<Address> addresses;
};

struct Account {
    // Year and sequence, together with type NS and litigant P 1, are the key under which the
    // deposits are filed and to which the address rows point.
    qint16 year = 0;
    qint32 sequence = 0;
    std::vector<int> holders;  // attorneys; none for a closed account
    QString payor;
    // First the number drawn when the account is opened, later cut to what the receipt budget
    // grants.
    int deposits = 0;             // wanted
    bool latestRefunded = false;  // the latest deposit refunded, older ones still pending
};

struct CaseRow {
    // Each CaseRow is one litigant of a case. The rows of a case share year, type and sequence and
    // stand next to each other.
    qint32 sequence;
    qint32 attorney;    // index + 1, 0 = none
    qint32 prosecutor;  // index + 1, 0 = none
    qint32 changed;
    qint16 year;
    // Position in kCriminalTypes or kCivilTypes, depending on which vector holds the row.
    quint8 type;
    char litigantType;  // 'D' or 'P'
    quint8 litigant;
    quint8 user;
    bool staleName;
};

struct Appointment {
    bool criminal;
    // Position in criminal_ or civil_, as the flag says, so neither vector may be reordered once
    // buildAppointments has run.
    int row;
    int attorney;  // index, -1 = none
    qint32 date;
};

struct Payment {
    // buildPayments fills deposits by position in a braced list, so the fields up to `order` have
    // to keep this sequence. The number and receipt stay 0 until the sorts at its end.
    qint16 year;
    QString type;
    qint32 sequence;
    QString litigantType;
    qint16 litigant;
    QString transaction;
    qint32 date;
    qint32 refunded;
    // Whole cents, turned into dollars when the row is written.
    qint64 cents;
    QString payor;
    int user;
    int order;  // creation order, breaks ties
    qint32 number = 0;
    qint32 receipt = 0;
};

// The rows of one table on their way to the bulk inserter.
class Rows {
public:
    Rows(AdminSession& session, const QString& table, const QStringList& columns)
        : inserter_(session, table, columns) {}
    bool add(const QVariantList& row) { return inserter_.add(row); }
    bool finish() { return inserter_.finish(); }
    QString error() const { return inserter_.error(); }

private:
    BulkInserter inserter_;
};

// Positions in firms_, which hold because buildAttorneys adds the two county offices before any
// private firm.
constexpr int kStatesAttorney = 0;
constexpr int kPublicDefender = 1;
constexpr int kFirstPrivateFirm = 2;

// Keeps a reference to the session, which has to outlive it. The builders append to the vectors
// without clearing them, so an object is good for one run().
class Generator {
public:
    Generator(AdminSession& session, Dialect dialect, const DemoSizes& sizes,
              const DemoData::Progress& progress)
        : session_(session), dialect_(dialect), sizes_(sizes), progress_(progress) {}

    bool run(QString* error);

private:
    template <class Fill>
    bool write(const char* table, const QStringList& columns, Fill fill);
    void step(const QString& what) {
        if (progress_)
            progress_(what);
    }

    bool dropIndexes();
    bool createIndexes();
    bool writeReferenceTables();
    bool writeZipCodes();
    void buildAttorneys();
    void buildAccounts();
    void buildCases();
    void buildAppointments();
    void buildPayments();
    bool writeAttorneys();
    bool writeCases();
    bool writeAppointments();
    bool writePayments();
    bool writeDefaults();

    QString personName(Rng& rng, bool middle, QString* oldSpelling = nullptr) const;
    void stamp(Rng& rng, Address& ad) const;
    qint32 fein(Rng& rng) const;
    Address ownOffice(Rng& rng) const;
    void atFirm(Rng& rng, Address& ad, const Firm& f) const;
    Address otherAddress(Rng& rng, const Address& primary, bool branch) const;
    QString email(Rng& rng, const QString& name, const QString& domain) const;
    void applyExamples(Rng& rng);
    QString street(Rng& rng) const;
    qint64 phone(Rng& rng, int zipRow) const;
    int zipRowFor(Rng& rng, int homePercent) const;
    qint32 zipFor(Rng& rng, int zipRow) const;
    const QString& nameOf(qint32 attorneyPlusOne, bool stale = false) const;
    int pickDefender(Rng& rng) const;
    int pickPrivate(Rng& rng) const;

    AdminSession& session_;
    Dialect dialect_;
    DemoSizes sizes_;
    DemoData::Progress progress_;
    QString error_;

    std::vector<ZipRow> zips_;
    // The home state's rows form one unbroken stretch of zips_, because writeZipCodes goes state
    // by state; zipRowFor picks inside this stretch.
    int homeZipFirst_ = 0;
    int homeZipCount_ = 0;
    std::vector<Firm> firms_;
    std::vector<Attorney> attorneys_;
    // Positions in attorneys_, as in the two lists that follow. No attorney is in more than one of
    // the three.
    std::vector<int> prosecutors_;
    std::vector<int> defenders_;
    std::vector<int> privateBar_;  // neither prosecutors nor defenders, busiest first
    std::vector<Account> accounts_;
    std::vector<CaseRow> criminal_;
    std::vector<CaseRow> civil_;
    std::vector<Appointment> appointments_;
    std::vector<Payment> payments_;
    // Gives nameOf() something to return by reference when there is no attorney.
    QString empty_;
};

// Opens an inserter, lets `fill` add the rows and then finishes it. `fill` returns false as soon
// as a row is refused; finish() is then skipped and the inserter's message goes to error_, from
// where run() passes it on. Each list given to add() has to follow the order of `columns`.
template <class Fill>
bool Generator::write(const char* table, const QStringList& columns, Fill fill) {
    Rows rows(session_, QString::fromLatin1(table), columns);
    if (!fill(rows) || !rows.finish()) {
        error_ = rows.error();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reference tables

bool Generator::writeReferenceTables() {
    step(QStringLiteral("States"));
    if (!write("ARYSTA", {"STACOD", "STADSC", "STACTR"}, [](Rows& ins) {
            for (const StateDef& s : kStates)
                if (!ins.add({text(s.code), text(s.name), text(s.country)}))
                    return false;
            return true;
        }))
        return false;

    step(QStringLiteral("Electronic service types"));
    if (!write("ARYSVCTYP", {"SVCTYPCOD", "SVCTYPWRD"}, [](Rows& ins) {
            for (const ServiceDef& s : kServiceTypes)
                if (!ins.add({s.code, text(s.wording)}))
                    return false;
            return true;
        }))
        return false;

    step(QStringLiteral("Case types"));
    // The third column is Y for the criminal list and N for the civil one; the bond type counts as
    // civil here.
    if (!write("ARYTYP", {"TYPCTP", "TYPDSC", "TYPCRM"}, [](Rows& ins) {
            for (const CaseTypeDef& t : kCriminalTypes)
                if (!ins.add({text(t.code), text(t.description), QStringLiteral("Y")}))
                    return false;
            for (const CaseTypeDef& t : kCivilTypes)
                if (!ins.add({text(t.code), text(t.description), QStringLiteral("N")}))
                    return false;
            return ins.add(
                {text(kBondType.code), text(kBondType.description), QStringLiteral("N")});
        }))
        return false;

    // The engine numbers the agencies 1.. in the order written.
    step(QStringLiteral("Agencies"));
    // writeDefaults refers to agencies by these numbers, so the blank seventh row has to be
    // written too: without it VILLAGE POLICE would move from 8 to 7.
    if (!write("ARYAGN", {"AGNLIT"}, [](Rows& ins) {
            for (const char* a : kAgencies)
                if (!ins.add({text(a)}))
                    return false;
            return true;
        }))
        return false;

    step(QStringLiteral("Users"));
    return write("ARYSEC", {"SECUSR", "SECNAM", "SECF04", "SECF50"}, [](Rows& ins) {
        for (const UserDef& u : kUsers)
            if (!ins.add({text(u.id), text(u.name), text(u.deleteRight), text(u.hubRight)}))
                return false;
        return true;
    });
}

// Cities with one or more consecutive zip codes, most of them in the court's own state; now and
// then two neighbouring towns share one zip code.
bool Generator::writeZipCodes() {
    step(QStringLiteral("Zip codes"));
    // The constant gives this table a stream of its own; the other builders use 0x22 to 0x77. Two
    // equal constants would draw the same sequence twice.
    Rng rng(kSeed ^ 0x11);
    std::vector<int> weights;
    for (const StateDef& s : kStates)
        weights.push_back(s.weight);
    // A negative size counts as 0, which leaves zips_ empty; addresses then carry zip row -1 and a
    // blank town.
    const std::vector<qint64> quota = apportion(std::max(0, sizes_.zipCodes), weights);
    zips_.reserve(static_cast<size_t>(std::max(0, sizes_.zipCodes)));
    for (int s = 0; s < kStateCount; ++s) {
        const qint64 wanted = quota[static_cast<size_t>(s)];
        if (wanted == 0)
            continue;
        // Marks where the home rows begin. If the quota leaves Illinois without rows, this block
        // is not reached, both home members stay 0 and zipRowFor draws from the whole table.
        if (s == kHomeState)
            homeZipFirst_ = static_cast<int>(zips_.size());
        // Illinois has the prefixes 600 to 629 and so 30 * 100 = 3000 numbers; for 400 wanted rows
        // the gap is 3000 / 401 = 7. Jumps of 1 to 7 between towns spread them over the range. The
        // gap is at least 1, so below(gap) has a range even when more rows are wanted than there
        // are numbers.
        const int capacity = (kStates[s].zipHi - kStates[s].zipLo + 1) * 100;
        const int gap = std::max<qint64>(1, capacity / (wanted + 1));
        qint64 position = rng.below(gap);
        qint64 made = 0;
        for (int c = 0; made < wanted; ++c) {
            // Each round through the 120 names uses another pair of additions: round 0 has none,
            // round 1 puts NORTH in front, round 9 puts HEIGHTS behind, and round 10 uses both.
            const int variant = c / kCityNameCount;
            const int prefixes = static_cast<int>(std::size(kCityPrefixes)) + 1;
            const int suffixes = static_cast<int>(std::size(kCitySuffixes)) + 1;
            const int prefix = variant % prefixes;
            const int suffix = (variant / prefixes) % suffixes;
            QString city = text(kCityNames[(c + s * 13) % kCityNameCount]);
            if (prefix > 0)
                city.prepend(text(kCityPrefixes[prefix - 1]));
            if (suffix > 0)
                city.append(text(kCitySuffixes[suffix - 1]));
            // A name over 20 characters is skipped before any draw, so it uses up neither a row
            // nor a random number.
            if (city.size() > 20)
                continue;
            int count = 1;
            const int r = rng.below(100);
            // Of a hundred towns about 60 get one zip code, 20 get two, 12 get three and 8 get
            // four to eight.
            if (r >= 60)
                count = r < 80 ? 2 : r < 92 ? 3 : rng.between(4, 8);
            // `made` counts within the state, so the first town of a state cannot take over the
            // last zip code of the state before it.
            if (made > 0 && rng.perMille(25)) {
                // Shares the zip code of the town before it.
                zips_.push_back({zips_.back().zip, city, s});
                ++made;
                // The shared row counts as one of the town's own, so a town with a count of 1 gets
                // no code to itself.
                --count;
            }
            for (int k = 0; k < count && made < wanted; ++k, ++made) {
                // The first code jumps ahead by 1 to gap, the others follow directly, which keeps
                // a town's codes consecutive. The loop also checks `made`, because a town can
                // reach the state's quota halfway through.
                position += k == 0 ? 1 + rng.below(gap) : 1;
                // The remainder keeps the code inside the state's prefixes: position 3005 in
                // Illinois wraps round to 60005.
                const qint32 zip = kStates[s].zipLo * 100 + static_cast<int>(position % capacity);
                zips_.push_back({zip, city, s});
            }
        }
        if (s == kHomeState)
            homeZipCount_ = static_cast<int>(zips_.size()) - homeZipFirst_;
    }
    return write("ZIPDTA", {"ZIPKEY", "ZIPCTY", "ZIPSTA"}, [this](Rows& ins) {
        for (const ZipRow& z : zips_)
            if (!ins.add({z.zip, z.city, text(kStates[z.state].code)}))
                return false;
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Attorneys

QString Generator::personName(Rng& rng, bool middle, QString* oldSpelling) const {
    const QString last = text(rng.pick(kLastNames));
    const QString first = text(rng.pick(kFirstNames));
    QString base = last + QStringLiteral(", ") + first;
    // Drawn even when the name goes without it, since the other spelling then carries it: SMITH,
    // JOHN has the old spelling SMITH, JOHN B.
    const QString initial = QString(QChar(u'A' + rng.below(26)));
    const bool hasMiddle = middle && rng.percent(40);
    QString suffix;
    // The suffix is part of both spellings. With `middle` false neither percent() call is reached,
    // so such a name uses three draws and has no initial or suffix.
    if (middle && rng.percent(3))
        suffix = rng.percent(70) ? QStringLiteral(" JR") : QStringLiteral(" III");
    const QString withMiddle = base + QLatin1Char(' ') + initial + suffix;
    const QString without = base + suffix;
    if (oldSpelling)
        *oldSpelling = hasMiddle ? without : withMiddle;
    return hasMiddle ? withMiddle : without;
}

QString Generator::street(Rng& rng) const {
    QString s = QString::number(rng.between(1, 9999)) + QLatin1Char(' ');
    if (rng.percent(35))
        s += text(rng.pick(kDirections));
    s += text(rng.pick(kStreetNames));
    s += QLatin1Char(' ');
    s += text(rng.pick(kStreetSuffixes));
    return s;
}

qint64 Generator::phone(Rng& rng, int zipRow) const {
    // A zip row of -1 counts as outside the home state and gets an area code from 201 to 989.
    const bool home = zipRow >= 0 && zips_[static_cast<size_t>(zipRow)].state == kHomeState;
    int area = home ? rng.pick(kHomeAreaCodes) : rng.between(201, 989);
    // 311 becomes 312 and 911 becomes 912.
    if (area % 100 == 11)
        area += 1;  // N11 codes are not area codes
    const qint64 exchange = rng.between(200, 999);
    const qint64 line = rng.below(10000);
    return area * 10000000ll + exchange * 10000 + line;
}

int Generator::zipRowFor(Rng& rng, int homePercent) const {
    if (zips_.empty())
        return -1;
    // The share of home rows is higher than homePercent, because the remaining draws go to the
    // whole table, home rows included. Without zip codes the result is -1, which phone() and
    // zipFor() accept.
    if (homeZipCount_ > 0 && rng.percent(homePercent))
        return homeZipFirst_ + rng.below(homeZipCount_);
    return rng.below(static_cast<int>(zips_.size()));
}

qint32 Generator::zipFor(Rng& rng, int zipRow) const {
    if (zipRow < 0)
        return 0;
    const qint32 zip = zips_[static_cast<size_t>(zipRow)].zip;
    // 62701 with the draw 1234 becomes 627011234. Even 99999 gives at most 999999999, which fits
    // in 32 bits.
    if (rng.percent(30))
        return zip * 10000 + rng.below(10000);  // zip+4
    return zip;
}

void Generator::stamp(Rng& rng, Address& ad) const {
    const qint64 first = firstDayOf(2010);
    // Any day from 1 January 2010 to today; the + 1 takes in today itself.
    ad.changed = changeDate(first + rng.below(static_cast<int>(todayJd() - first + 1)));
    ad.user = rng.below(kStampUserCount);
}

qint32 Generator::fein(Rng& rng) const {
    // Now and then a prefix below 10, whose nine-digit form begins with 0.
    const int prefix = rng.percent(5) ? rng.between(1, 9) : rng.between(10, 99);
    const int suffix = rng.below(10000000);
    // The suffix stays below seven full digits, so it cannot run into the prefix: 6 and 1234567
    // give 61234567, and the largest value, 999999999, fits in a qint32.
    return prefix * 10000000 + suffix;
}

Address Generator::ownOffice(Rng& rng) const {
    Address ad;
    ad.street1 = street(rng);
    if (rng.percent(30)) {
        if (rng.percent(50))
            ad.street2 = QStringLiteral("SUITE ") + QString::number(rng.between(100, 999));
        else
            ad.street2 = QStringLiteral("PO BOX ") + QString::number(rng.between(1, 9999));
    }
    // The town comes before the numbers, because phone() looks at the state of this row to choose
    // the area code.
    ad.zipRow = zipRowFor(rng, 80);
    ad.zip = zipFor(rng, ad.zipRow);
    ad.phone = rng.percent(95) ? phone(rng, ad.zipRow) : 0;
    ad.fax = rng.percent(40) ? phone(rng, ad.zipRow) : 0;
    if (rng.percent(20))
        ad.fein = fein(rng);
    stamp(rng, ad);
    return ad;
}

// Fills in the firm's part of an address and leaves the number, cell phone, e-mail, bond flag and
// change stamp to the caller.
void Generator::atFirm(Rng& rng, Address& ad, const Firm& f) const {
    ad.firm = f.name;
    ad.street1 = f.street1;
    ad.street2 = f.street2;
    ad.zipRow = f.zipRow;
    ad.zip = zipFor(rng, f.zipRow);
    // Half of the members share the firm's number, the rest get a line of their own in its
    // exchange: 2175550123 / 10000 * 10000 is 2175550000, and 4567 more gives 2175554567.
    ad.phone = rng.percent(50) ? f.phone : f.phone / 10000 * 10000 + rng.below(10000);
    ad.fax = rng.percent(60) ? f.fax : 0;
    ad.fein = f.fein;
    ad.filingId = f.filingId;
}

// A further address: a branch office of the firm, or an office or home of the attorney's own.
Address Generator::otherAddress(Rng& rng, const Address& primary, bool branch) const {
    // The address is returned with number 1 still in it; the callers set the real number
    // afterwards.
    Address ad;
    // The tax number and filing ID go along with the firm's name. An address that is not a branch
    // has all three blank, even when the attorney works at a firm.
    if (branch) {
        ad.firm = primary.firm;
        ad.fein = primary.fein;
        ad.filingId = primary.filingId;
    }
    ad.street1 = street(rng);
    if (rng.percent(25))
        ad.street2 = QStringLiteral("SUITE ") + QString::number(rng.between(100, 999));
    ad.zipRow = zipRowFor(rng, 70);
    ad.zip = zipFor(rng, ad.zipRow);
    ad.phone = rng.percent(85) ? phone(rng, ad.zipRow) : 0;
    // The cell phone and, in seven cases out of ten, the e-mail belong to the person and are
    // carried over from address 1.
    ad.cell = primary.cell;
    ad.email = rng.percent(70) ? primary.email : QString();
    stamp(rng, ad);
    return ad;
}

QString Generator::email(Rng& rng, const QString& name, const QString& domain) const {
    // The last name is the part before the comma and the first name the first word after it, so
    // initials and suffixes stay out: DUNCAN, MARCUS J gives mduncan or marcus.duncan.
    const QString last = mailPart(name.section(QLatin1Char(','), 0, 0));
    const QString first =
        mailPart(name.section(QLatin1Char(','), 1).trimmed().section(QLatin1Char(' '), 0, 0));
    QString local = rng.percent(60) ? first.left(1) + last : first + QLatin1Char('.') + last;
    if (rng.percent(15))
        local += QString::number(rng.between(1, 99));
    return local + QLatin1Char('@') + domain;
}

void Generator::buildAttorneys() {
    Rng rng(kSeed ^ 0x22);
    const int n = std::max(0, sizes_.attorneys);
    attorneys_.resize(static_cast<size_t>(n));

    // Registration numbers, unique and increasing: 1001..1010 for the examples, then a few old
    // low numbers, the bulk of seven-digit numbers, a tail of long ones, and the largest
    // possible number last.
    {
        // With fewer than ten attorneys the examples end early; `rest` is then 0 and the bands
        // below hand out nothing.
        const int fixed = std::min(n, 10);
        for (int i = 0; i < fixed; ++i)
            attorneys_[static_cast<size_t>(i)].regis = 1001 + i;
        const int rest = n - fixed;
        struct Band {
            qint64 lo, hi;
        };
        const Band bands[] = {{1011, 999999}, {1000000, 9999999}, {10000000, 999999998}};
        // Holds one attorney back from the bands for the closing number. A registry of 1011 leaves
        // 1001 after the examples, of which 1000 go to the bands as 50, 900 and 50.
        const int top = rest > 0 ? 1 : 0;
        const std::vector<qint64> counts = apportion(rest - top, {5, 90, 5});
        qint64 previous = 1010;
        size_t i = static_cast<size_t>(fixed);
        for (size_t b = 0; b < std::size(bands); ++b) {
            const qint64 m = std::max<qint64>(1, counts[b]);
            // Cuts the band into equal slots, one for each attorney, and a random place is taken
            // in each: 50 numbers in the first band have slots of 998989 / 50 = 19979. m is at
            // least 1, so an empty band does not divide by zero.
            const qint64 width = std::max<qint64>(1, (bands[b].hi - bands[b].lo + 1) / m);
            for (qint64 j = 0; j < counts[b]; ++j, ++i) {
                // The cap keeps the slot width within the int that below() takes.
                const qint64 offset = rng.below(static_cast<int>(std::min<qint64>(width, 1 << 30)));
                // Starting no lower than previous + 1 makes the numbers strictly increasing, so no
                // two attorneys share one.
                const qint64 value = std::max(bands[b].lo + j * width + offset, previous + 1);
                attorneys_[i].regis = static_cast<qint32>(value);
                previous = value;
            }
        }
        if (top)
            attorneys_[static_cast<size_t>(n - 1)].regis =
                static_cast<qint32>(std::max<qint64>(999999999, previous + 1));
    }

    // Firms: the state's attorney, the public defender, then the private firms.
    const int courthouse = homeZipCount_ > 0 ? homeZipFirst_ : (zips_.empty() ? -1 : 0);
    // Both county offices sit at the courthouse and share its mail domain. The order of the two
    // calls fixes their positions 0 and 1 in firms_, on which kStatesAttorney and kPublicDefender
    // depend.
    auto office = [&](const char* name, const char* street1) {
        Firm f;
        f.name = text(name);
        f.domain = QStringLiteral("caldercounty.gov");
        f.fein = 376000000 + rng.below(999999);
        f.zipRow = courthouse;
        f.street1 = text(street1);
        f.phone = phone(rng, courthouse);
        f.fax = f.phone + 1;
        firms_.push_back(f);
    };
    office("CALDER COUNTY STATE'S ATTORNEY", "200 W COURT ST");
    office("CALDER COUNTY PUBLIC DEFENDER", "210 W COURT ST");
    // Sixty percent of the attorneys at four to a firm: 1000 attorneys give 150 firms. There is at
    // least one, so applyExamples can read firms_[kFirstPrivateFirm] without a test.
    const int privateFirms = std::max(1, n * 6 / 10 / 4);
    for (int f = 0; f < privateFirms; ++f) {
        Firm firm;
        // All four names are drawn before the form of the name is chosen, so each form uses the
        // same number of draws.
        const QString l1 = text(rng.pick(kLastNames));
        QString l2 = text(rng.pick(kLastNames));
        // A repeated name is replaced by one computed from the firm's position and not by drawing
        // again, which leaves the stream where it was.
        if (l2 == l1)
            l2 = text(kLastNames[(static_cast<size_t>(f) * 7 + 3) % std::size(kLastNames)]);
        const QString l3 = text(rng.pick(kLastNames));
        const QString first = text(rng.pick(kFirstNames));
        const QString amp = QStringLiteral(" & ");
        switch (rng.below(9)) {
            case 0:
                firm.name = l1 + amp + l2;
                break;
            case 1:
                firm.name = l1 + QStringLiteral(", ") + l2 + amp + l3;
                break;
            case 2:
                firm.name = l1 + QStringLiteral(" LAW OFFICE");
                break;
            case 3:
                firm.name = QStringLiteral("LAW OFFICES OF ") + first + u' ' + l1;
                break;
            case 4:
                firm.name = l1 + amp + l2 + QStringLiteral(", P.C.");
                break;
            case 5:
                firm.name = l1 + u' ' + l2 + QStringLiteral(" LLP");
                break;
            case 6:
                firm.name = l1 + QStringLiteral(" LEGAL GROUP");
                break;
            case 7:
                firm.name = l1 + QStringLiteral(" & ASSOCIATES");
                break;
            default:
                firm.name = l1 + u' ' + l2 + amp + l3 + QStringLiteral(", LTD.");
                break;
        }
        // The short form fits whatever the name: 12 characters for the longest surname and 11 for
        // the addition make 23.
        if (firm.name.size() > 35)
            firm.name = l1 + QStringLiteral(" LAW OFFICE");
        // Drawn into variables, because C++ leaves open in which order the operands of + are
        // evaluated; two draws inside the expression below could differ between compilers.
        const bool both = rng.percent(50);
        const bool lawCom = rng.percent(50);
        firm.domain = mailPart(l1) + (both ? mailPart(l2) : QString()) +
                      (lawCom ? QStringLiteral("law.com") : QStringLiteral(".com"));
        if (rng.percent(80))
            firm.fein = fein(rng);
        // The editor allows a group ID only beside a firm tax number with both of its parts.
        const bool files = rng.percent(40);
        // A tax number of 60000000 would have the prefix 6 but no suffix, and 0 has neither, so
        // both go without an ID. The firm's position in the number keeps the IDs distinct.
        if (files && firm.fein / 10000000 > 0 && firm.fein % 10000000 > 0)
            firm.filingId = QStringLiteral("EF") + QString::number(100000 + f);
        firm.zipRow = zipRowFor(rng, 75);
        firm.street1 = street(rng);
        if (rng.percent(70)) {
            // Floor 12 and room 5 give SUITE 1205. Room numbers below 20 leave the floor digits
            // untouched.
            const int floor = rng.between(1, 24);
            const int room = rng.below(20);
            firm.street2 = QStringLiteral("SUITE ") + QString::number(floor * 100 + room);
        }
        firm.phone = phone(rng, firm.zipRow);
        if (rng.percent(70))
            firm.fax = firm.phone + rng.between(1, 9);
        firms_.push_back(firm);
    }

    // Prosecutors: 1009 and about thirty more spread over the registry.
    const int pool = n >= 4 ? std::min(30, n / 4) : (n > 0 ? 1 : 0);
    // Position 8 is attorney 1009; a registry of fewer than nine uses its last attorney instead.
    if (n > 0)
        prosecutors_.push_back(std::min(8, n - 1));
    if (n > 10 && pool > 1) {
        // Spaces the others evenly from position 10 on, which leaves the other examples alone:
        // 1000 attorneys give a pool of 30, a stride of 990 / 29 = 34 and the positions 27, 61, 95
        // and so on. In a small registry the pool is a quarter of the attorneys.
        const int stride = std::max(1, (n - 10) / (pool - 1));
        for (int i = 10 + stride / 2; i < n && static_cast<int>(prosecutors_.size()) < pool;
             i += stride)
            prosecutors_.push_back(i);
    }
    for (int p : prosecutors_)
        attorneys_[static_cast<size_t>(p)].prosecutor = true;

    for (Attorney& a : attorneys_) {
        a.name = personName(rng, true, &a.oldName);
        if (a.prosecutor) {
            a.firm = kStatesAttorney;
        } else {
            // A defender who does not land in the public defender's office may still work at a
            // private firm or alone, so the flag and the firm have to be read separately.
            a.defender = rng.perMille(150);
            if (a.defender && rng.percent(35))
                a.firm = kPublicDefender;
            else if (rng.percent(60))
                a.firm = kFirstPrivateFirm + rng.skewed(privateFirms);
        }
        const int act = rng.below(100);
        a.active = act < 92 ? QStringLiteral("Y") : act < 97 ? QStringLiteral("N") : QString();
        if (a.firm < 0 && rng.percent(25)) {
            // Area 9xx with group 00 is never issued.
            const qint64 area = 900 + rng.below(100);
            // A serial below 10000 leaves the two group digits at 00: area 912 and serial 123 give
            // 912000123.
            const qint64 serial = rng.between(1, 9999);
            a.ssn = area * 1000000 + serial;
        }
        // Decided ahead of the service type, so that e-mail service (1) goes to attorneys who have
        // an e-mail address; those without get paper (2) or nothing.
        const bool hasEmail = rng.percent(80);
        const int r = rng.below(100);
        if (!hasEmail)
            a.service = r < 60 ? 2 : 0;
        else
            a.service = r < 60 ? 1 : r < 75 ? 3 : r < 80 ? 4 : 0;

        // Address 1 is completed before any other is made, because otherAddress copies the cell
        // phone, the e-mail and, for a branch, the firm from it.
        Address primary;
        if (a.firm >= 0) {
            atFirm(rng, primary, firms_[static_cast<size_t>(a.firm)]);
            // Needed here because atFirm leaves the stamp out, whereas ownOffice sets its own.
            stamp(rng, primary);
        } else {
            primary = ownOffice(rng);
        }
        primary.cell = rng.percent(55) ? phone(rng, primary.zipRow) : 0;
        if (hasEmail)
            primary.email = email(rng, a.name,
                                  a.firm >= 0 ? firms_[static_cast<size_t>(a.firm)].domain
                                              : text(rng.pick(kMailDomains)));
        a.addresses.push_back(primary);
        const int count = [&] {
            const int c = rng.below(100);
            return c < 70 ? 1 : c < 90 ? 2 : 3;
        }();
        for (int k = 1; k < count; ++k) {
            const bool branch = a.firm >= 0 && rng.percent(40);
            a.addresses.push_back(otherAddress(rng, primary, branch));
            a.addresses.back().number = static_cast<qint16>(k + 1);
        }
        // Some attorneys lost their second address.
        if (count == 3 && rng.percent(15))
            a.addresses.erase(a.addresses.begin() + 1);
    }

    // Has to come before the loop below: it changes firms and defender flags, from which the
    // member lists and the two pools are read.
    applyExamples(rng);

    for (int i = 0; i < n; ++i) {
        Attorney& a = attorneys_[static_cast<size_t>(i)];
        if (a.firm >= 0)
            firms_[static_cast<size_t>(a.firm)].members.push_back(i);
        // The defender flag is tested first, so a defender at a private firm goes to defenders_
        // and not to privateBar_.
        if (a.defender)
            defenders_.push_back(i);
        else if (!a.prosecutor)
            privateBar_.push_back(i);
        // A first date from 1 January 2018 to 20 March 2026; buildAppointments raises it when a
        // later appointment is on file.
        if (a.defender)
            a.lastAppointed = eventDate(dayInOrAfter(rng, 2018, 3000));
    }
    // Busiest first, in a shuffled order, so the busy ones are not all old registrations.
    auto shuffle = [&](std::vector<int>& v) {
        // Goes down from the end and swaps each place with one at or before it. std::shuffle
        // leaves its use of the generator to the library, so its order could differ from one
        // machine to another.
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<size_t>(rng.below(static_cast<int>(i)))]);
    };
    shuffle(privateBar_);
    shuffle(defenders_);
}

// The attorneys 1001..1010, which the documentation names as examples.
void Generator::applyExamples(Rng& rng) {
    const int n = static_cast<int>(attorneys_.size());
    struct Example {
        const char* name;
        const char* oldName;
    };
    const Example names[] = {{"ABERNATHY, MARGARET L", "ABERNATHY, MARGARET"},
                             {"BALDWIN, THOMAS R", "BALDWIN, THOMAS"},
                             {"CASTILLO, ELENA", "CASTILLO, ELENA M"},
                             {"DUNCAN, MARCUS J", "DUNCAN, MARCUS"},
                             {"EVERETT, HAROLD", "EVERETT, HAROLD W"},
                             {"FITZGERALD, NORA", "FITZGERALD, NORA A"},
                             {"O'BRIEN, KATHLEEN M", "O'BRIEN, KATHLEEN"},
                             {"GRAYSON, PAUL", "GRAYSON, PAUL D"},
                             {"HOLLOWAY, DIANE K", "HOLLOWAY, DIANE"},
                             {"IVERSON, ERIC", "IVERSON, ERIC T"}};
    for (int i = 0; i < std::min(n, 10); ++i) {
        Attorney& a = attorneys_[static_cast<size_t>(i)];
        a.name = text(names[i].name);
        a.oldName = text(names[i].oldName);
        // The addresses were made from the generated name and are made again from the new one; the
        // domain after the @ is kept.
        for (Address& ad : a.addresses)
            if (!ad.email.isEmpty())
                ad.email = email(rng, a.name, ad.email.section(QLatin1Char('@'), 1));
    }
    // Prosecutor 1009 stays as generated.
    auto at = [&](int i) -> Attorney* {
        // Besides 1009 this catches small registries: with fewer than nine attorneys the last
        // example is the prosecutor and is left with its generated details.
        if (i >= n || attorneys_[static_cast<size_t>(i)].prosecutor)
            return nullptr;
        return &attorneys_[static_cast<size_t>(i)];
    };
    // Keeps address 1 and gives the attorney exactly the address numbers asked for.
    auto numbers = [&](Attorney* a, std::initializer_list<qint16> wanted) {
        // A copy, because clear() destroys the original. The further addresses take the cell phone
        // and e-mail from it, so a caller has to change address 1 before calling this.
        const Address primary = a->addresses.front();
        a->addresses.clear();
        for (qint16 number : wanted) {
            if (number == 1)
                a->addresses.push_back(primary);
            else
                a->addresses.push_back(otherAddress(rng, primary, false));
            a->addresses.back().number = number;
        }
    };
    // 1001 and 1002: partners in one firm, sharing a pay-down account; 1001 has three
    // addresses, 1002 one.
    for (int i : {0, 1}) {
        Attorney* a = at(i);
        if (!a)
            continue;
        const Firm& f = firms_[kFirstPrivateFirm];
        a->firm = kFirstPrivateFirm;
        // With the flag off both attorneys join the private bar. buildAccounts opens their shared
        // account when it finds both in this firm.
        a->defender = false;
        a->active = QStringLiteral("Y");
        a->ssn = 0;
        a->service = 1;
        Address& p = a->addresses.front();
        atFirm(rng, p, f);
        p.email = email(rng, a->name, f.domain);
        numbers(a,
                i == 0 ? std::initializer_list<qint16>{1, 2, 3} : std::initializer_list<qint16>{1});
    }
    // 1003: addresses 1 and 3, address 2 deleted.
    if (Attorney* a = at(2))
        numbers(a, {1, 3});
    // 1004: a public defender.
    if (Attorney* a = at(3)) {
        a->defender = true;
        a->active = QStringLiteral("Y");
    }
    // 1005: no longer practicing; 1006: imported without an active flag.
    if (Attorney* a = at(4))
        a->active = QStringLiteral("N");
    if (Attorney* a = at(5))
        a->active = QString();
    // 1007: a solo practice whose FEIN begins with 0 (06-1234567).
    if (Attorney* a = at(6)) {
        // The firm name stands on the address alone. With firm at -1 the attorney joins no member
        // list, and buildAccounts treats the practice as that of an attorney on their own.
        a->firm = -1;
        a->defender = false;
        Address& p = a->addresses.front();
        p.firm = QStringLiteral("O'BRIEN & ASSOCIATES");
        p.fein = 61234567;
        p.filingId.clear();
        numbers(a, {1});
    }
    // 1008: no e-mail, no phone, no service type.
    if (Attorney* a = at(7)) {
        a->service = 0;
        for (Address& ad : a->addresses) {
            ad.email.clear();
            ad.phone = ad.fax = ad.cell = 0;
        }
    }
    // 1010: one plain address.
    if (Attorney* a = at(9)) {
        a->active = QStringLiteral("Y");
        numbers(a, {1});
    }
}

// Pay-down accounts: about one firm in ten keeps one for one to three of its attorneys, a few
// attorneys on their own keep one, and some closed accounts (all deposits refunded) belong to
// nobody any more.
void Generator::buildAccounts() {
    Rng rng(kSeed ^ 0x33);
    const int n = static_cast<int>(attorneys_.size());
    // Adds an account and points its holders at it. An empty holder list means a closed account,
    // which wants 1 to 3 deposits instead of 1 to 6.
    auto open = [&](std::vector<int> holders, const QString& payor) {
        Account acc;
        acc.year = static_cast<qint16>(rng.between(2013, today().year()));
        acc.holders = std::move(holders);
        acc.payor = payor;
        acc.deposits = acc.holders.empty() ? rng.between(1, 3) : rng.between(1, 6);
        // Takes at least two deposits, since an older one has to be there to stay pending.
        acc.latestRefunded = !acc.holders.empty() && acc.deposits >= 2 && rng.perMille(60);
        // Read before push_back, so it is the position the account is about to get.
        const int index = static_cast<int>(accounts_.size());
        for (int h : acc.holders)
            attorneys_[static_cast<size_t>(h)].account = index;
        accounts_.push_back(acc);
    };
    auto closedOne = [&] {
        // Called after each account opened in the two loops below, and in a fifth of the calls
        // adds a closed one in the name of a private firm or a person.
        if (rng.perMille(200))
            open({}, rng.percent(50) && firms_.size() > kFirstPrivateFirm
                         ? firms_[static_cast<size_t>(kFirstPrivateFirm +
                                                      rng.below(static_cast<int>(firms_.size()) -
                                                                kFirstPrivateFirm))]
                               .name
                         : personName(rng, false));
    };
    // open() sets `account` at once, so an attorney served by an earlier step is passed over later
    // and ends up with one account at most.
    auto eligible = [&](int i) {
        const Attorney& a = attorneys_[static_cast<size_t>(i)];
        return !a.prosecutor && a.account < 0;
    };
    // Opened before all others, so it is first in line when the receipts are granted. The firm
    // test fails when applyExamples had to skip one of the two in a very small registry.
    if (n >= 2 && eligible(0) && eligible(1) && attorneys_[0].firm == kFirstPrivateFirm &&
        attorneys_[1].firm == kFirstPrivateFirm)
        open({0, 1}, firms_[kFirstPrivateFirm].name);
    for (size_t f = kFirstPrivateFirm; f < firms_.size(); ++f) {
        std::vector<int> candidates;
        for (int m : firms_[f].members)
            if (eligible(m))
                candidates.push_back(m);
        if (candidates.empty() || !rng.perMille(100))
            continue;
        int k = 1;
        if (candidates.size() >= 2) {
            const int r = rng.below(100);
            // Forty percent have one holder, 35 percent two and the rest three, or two where there
            // are just two candidates.
            k = r < 40 ? 1 : (r < 75 || candidates.size() == 2) ? 2 : 3;
        }
        // Takes k neighbours from a random start and wraps round at the end: of four candidates,
        // start 3 and k = 2 give positions 3 and 0. k does not exceed the number of candidates, so
        // nobody is taken twice.
        const int start = rng.below(static_cast<int>(candidates.size()));
        std::vector<int> holders;
        for (int j = 0; j < k; ++j)
            holders.push_back(
                candidates[static_cast<size_t>((start + j) % static_cast<int>(candidates.size()))]);
        std::sort(holders.begin(), holders.end());
        open(holders, firms_[f].name);
        closedOne();
    }
    for (int i = 0; i < n; ++i) {
        const Attorney& a = attorneys_[static_cast<size_t>(i)];
        if (a.firm < 0 && eligible(i) && rng.perMille(15)) {
            open({i}, a.name);
            closedOne();
        }
    }

    // Receipt budget: every held account gets a pending deposit first, as far as the payments
    // asked for reach; the deposits take at most half of them beyond that.
    const qint64 budget = std::max(0, sizes_.payments);
    qint64 held = 0;
    for (const Account& acc : accounts_)
        held += acc.holders.empty() ? 0 : 1;
    // With 1000 payments and 40 held accounts the deposits may take 500; with 60 payments they
    // take 40, one each; with 30 payments they take all 30 and ten accounts go without.
    const qint64 cap = budget >= held ? std::max(held, budget / 2) : budget;
    std::vector<int> granted(accounts_.size(), 0);
    qint64 total = 0;
    // First pass: one deposit for each held account, in the order of opening, until the cap is
    // reached.
    for (size_t i = 0; i < accounts_.size() && total < cap; ++i)
        if (!accounts_[i].holders.empty()) {
            granted[i] = 1;
            ++total;
        }
    // Second pass: fills up each account to the number it wants, closed ones included. Early
    // accounts are served in full before later ones get more than their first.
    for (size_t i = 0; i < accounts_.size() && total < cap; ++i) {
        const qint64 more = std::min<qint64>(accounts_[i].deposits - granted[i], cap - total);
        granted[i] += static_cast<int>(more);
        total += more;
    }
    for (size_t i = 0; i < accounts_.size(); ++i) {
        Account& acc = accounts_[i];
        acc.deposits = granted[i];
        // With a single deposit left there is no older one to stay pending, and the account would
        // have nothing but a refund.
        if (acc.deposits < 2)
            acc.latestRefunded = false;
        if (acc.deposits == 0) {
            // An account without a deposit has no payment behind it, so its holders are released
            // here, before the flags on their addresses are set below.
            for (int h : acc.holders)
                attorneys_[static_cast<size_t>(h)].account = -1;
            acc.holders.clear();
        }
    }
    // Account numbers: per year in the order the accounts were opened, now and then a number
    // voided at the counter.
    std::vector<size_t> order(accounts_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions and not accounts_ itself, because Attorney::account points into that vector.
    // A stable sort keeps the accounts of one year in the order in which they were opened.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return accounts_[a].year < accounts_[b].year; });
    qint16 year = 0;
    qint32 sequence = 0;
    for (size_t i : order) {
        if (accounts_[i].year != year) {
            year = accounts_[i].year;
            sequence = 0;
        }
        // Moves on by 1, and in one case out of ten by 1 to 3. The numbers start again with each
        // year.
        sequence += 1 + (rng.perMille(100) ? rng.below(3) : 0);
        accounts_[i].sequence = sequence;
    }
    // The account sits on address 1, for some holders also on address 2.
    for (Attorney& a : attorneys_) {
        if (a.account < 0)
            continue;
        a.addresses.front().carriesBond = true;
        if (a.addresses.size() > 1 && rng.percent(30))
            a.addresses[1].carriesBond = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Cases

int Generator::pickDefender(Rng& rng) const {
    // Without defenders the private bar steps in. pickPrivate does not call back here, so the two
    // cannot go round in circles.
    if (defenders_.empty())
        return pickPrivate(rng);
    return defenders_[static_cast<size_t>(rng.skewed(static_cast<int>(defenders_.size())))];
}

int Generator::pickPrivate(Rng& rng) const {
    // Falls back to the defenders, then to any attorney, prosecutors included, and to -1 in an
    // empty registry; the callers record -1 as no attorney.
    if (privateBar_.empty()) {
        if (defenders_.empty())
            return attorneys_.empty() ? -1 : rng.below(static_cast<int>(attorneys_.size()));
        return defenders_[static_cast<size_t>(rng.below(static_cast<int>(defenders_.size())))];
    }
    // skewed() favours the front of the list, which is how the shuffled order turns into busy and
    // quiet attorneys.
    return privateBar_[static_cast<size_t>(rng.skewed(static_cast<int>(privateBar_.size())))];
}

void Generator::buildCases() {
    Rng rng(kSeed ^ 0x44);
    const qint64 rows = std::max(0, sizes_.caseRows);
    const qint64 criminalRows = rows * 60 / 100;
    const int firstYear = 2015;
    const int lastYear = today().year();
    std::vector<int> yearWeights;
    // The weight grows by 2 a year from 90. The running year is scaled by the part that has
    // passed: 112 * 90 / 365 = 27 for 2026, against 110 for 2025.
    for (int y = firstYear; y <= lastYear; ++y)
        yearWeights.push_back(y == lastYear ? (90 + 2 * (y - firstYear)) * today().dayOfYear() / 365
                                            : 90 + 2 * (y - firstYear));
    const int prosecutorCount = static_cast<int>(prosecutors_.size());

    auto fill = [&](bool criminal, qint64 total, std::vector<CaseRow>& out) {
        const int typeCount = criminal ? kCriminalTypeCount : kCivilTypeCount;
        const CaseTypeDef* types = criminal ? kCriminalTypes : kCivilTypes;
        std::vector<int> cellWeights;
        // One weight for each pair of year and type, with the years outermost: traffic in 2015 has
        // 90 * 400 = 36000. Walking the cells in this order brings the rows out in key order.
        for (int w : yearWeights)
            for (int t = 0; t < typeCount; ++t)
                cellWeights.push_back(w * types[t].weight);
        const std::vector<qint64> quota = apportion(total, cellWeights);
        out.reserve(static_cast<size_t>(total));
        for (size_t cell = 0; cell < quota.size(); ++cell) {
            // With 12 criminal types, cell 14 is the year 2016 (14 / 12 = 1) and type 2, CL.
            const qint16 year = static_cast<qint16>(firstYear + static_cast<int>(cell) / typeCount);
            const quint8 type = static_cast<quint8>(static_cast<int>(cell) % typeCount);
            const char c0 = types[type].code[0];
            const bool juvenile = criminal && c0 == 'J';
            // Counts rows and not cases. A case with more litigants than rows left is cut short,
            // so the total asked for is met exactly.
            qint64 left = quota[cell];
            // Case numbers start again in each year and type.
            qint32 sequence = 0;
            while (left > 0) {
                sequence += rng.perMille(20) ? 2 : 1;  // a number voided now and then
                int defendants = 1;
                int plaintiffs = 0;
                const int r = rng.below(100);
                if (criminal) {
                    // Of a hundred criminal cases about 92 have one defendant, 6 have two and 2
                    // have three; they have no plaintiff rows.
                    defendants = r < 92 ? 1 : r < 98 ? 2 : 3;
                } else {
                    const QLatin1String code(types[type].code);
                    if (code == QLatin1String("PR") || code == QLatin1String("AD")) {
                        // Probate and adoption cases have plaintiffs and no defendants, three in
                        // ten of them with two plaintiffs.
                        defendants = 0;
                        plaintiffs = r < 70 ? 1 : 2;
                    } else {
                        plaintiffs = r < 95 ? 1 : 2;
                        defendants = r < 85 ? 1 : r < 96 ? 2 : 3;
                    }
                }
                // Drawn once for the case, so all its litigants name the same prosecutor. It is 0
                // on civil cases and on about one criminal case in twenty.
                const int prosecutor =
                    criminal && prosecutorCount > 0 && !rng.percent(5)
                        ? prosecutors_[static_cast<size_t>(rng.skewed(prosecutorCount))] + 1
                        : 0;
                const qint64 filed = dayInOrAfter(rng, year, 364);
                auto add = [&](char litigantType, int litigant) {
                    // Starts out zeroed, so a litigant who gets no attorney below keeps 0, the
                    // mark for none.
                    CaseRow row{};
                    row.sequence = sequence;
                    row.year = year;
                    row.type = type;
                    row.litigantType = litigantType;
                    row.litigant = static_cast<quint8>(litigant);
                    row.prosecutor = prosecutor;
                    if (!attorneys_.empty() && !rng.percent(10)) {
                        // Juvenile cases go to the defenders 70 percent of the time and other
                        // criminal cases 45 percent; civil cases ask for the private bar.
                        const bool defender =
                            criminal && (juvenile ? rng.percent(70) : rng.percent(45));
                        const int a = defender ? pickDefender(rng) : pickPrivate(rng);
                        row.attorney = a + 1;
                        row.staleName = a >= 0 && rng.perMille(5);
                    }
                    // The litigants share the filing day, but each row has its own change day, 0
                    // to 399 days later.
                    row.changed = changeDate(std::min(todayJd(), filed + rng.below(400)));
                    row.user = static_cast<quint8>(rng.below(kStampUserCount));
                    out.push_back(row);
                    --left;
                };
                // Defendants come before plaintiffs because D sorts before P in the key. Both
                // loops watch `left`, which add() counts down.
                for (int d = 1; d <= defendants && left > 0; ++d)
                    add('D', d);
                for (int p = 1; p <= plaintiffs && left > 0; ++p)
                    add('P', p);
            }
        }
    };
    fill(true, criminalRows, criminal_);
    fill(false, rows - criminalRows, civil_);
}

// Appointments, mostly on criminal cases: the attorney of record, or a public defender.
void Generator::buildAppointments() {
    Rng rng(kSeed ^ 0x55);
    const int wanted = std::max(0, sizes_.appointments);
    appointments_.reserve(static_cast<size_t>(wanted));
    // Without cases there is nothing to appoint to, and the position drawn below would point into
    // an empty vector.
    if (criminal_.empty() && civil_.empty())
        return;
    for (int i = 0; i < wanted; ++i) {
        Appointment ap{};
        // When one side has no rows the other is forced, so the vector chosen here has at least
        // one.
        ap.criminal = civil_.empty() || (!criminal_.empty() && rng.percent(85));
        const std::vector<CaseRow>& rows = ap.criminal ? criminal_ : civil_;
        ap.row = rng.below(static_cast<int>(rows.size()));
        const CaseRow& c = rows[static_cast<size_t>(ap.row)];
        if (c.attorney > 0 && rng.percent(60))
            ap.attorney = c.attorney - 1;
        else
            ap.attorney = pickDefender(rng);
        ap.date = eventDate(dayInOrAfter(rng, c.year, 500));
        appointments_.push_back(ap);
    }
    // Criminal cases first and then by row, which follows the key order of the case masters. A
    // case can be drawn more than once; the stable sort then keeps its appointments in the order
    // drawn.
    std::stable_sort(appointments_.begin(), appointments_.end(),
                     [](const Appointment& a, const Appointment& b) {
                         if (a.criminal != b.criminal)
                             return a.criminal;
                         return a.row < b.row;
                     });
    // A public defender's last appointment date is the latest appointment on file.
    for (const Appointment& ap : appointments_) {
        if (ap.attorney < 0)
            continue;
        Attorney& a = attorneys_[static_cast<size_t>(ap.attorney)];
        // The numbers are yyyyMMdd, so the larger one is the later day. An attorney of record who
        // is not a defender keeps 0.
        if (a.defender && ap.date > a.lastAppointed)
            a.lastAppointed = ap.date;
    }
}

void Generator::buildPayments() {
    Rng rng(kSeed ^ 0x66);
    const QString bondType = text(kBondType.code);
    const QString plaintiff = QStringLiteral("P ");
    const QString defendant = QStringLiteral("D ");
    const QString deposit = QStringLiteral("B");
    int order = 0;
    // The result is in cents. Four bond deposits in five are one of the round sums, with 250 and
    // 500 listed twice; the rest lie between 50.00 and 3000.99.
    auto amount = [&](bool bond) -> qint64 {
        if (bond) {
            static constexpr int kRound[] = {100, 250, 250, 500, 500, 750, 1000, 1500, 2000, 2500};
            if (rng.percent(80))
                return rng.pick(kRound) * 100ll;
            const qint64 dollars = rng.between(50, 3000);
            return dollars * 100 + rng.below(100);
        }
        const qint64 dollars = rng.between(25, 2500);
        return dollars * 100 + (rng.percent(50) ? 0 : rng.below(100));
    };
    // Deposits of the pay-down accounts.
    for (const Account& acc : accounts_) {
        // The days are settled first and do not go backwards, so the last one belongs to the
        // latest deposit. Close to today several may fall on the same day, and the creation order
        // then decides.
        std::vector<qint64> days;
        qint64 day = dayInOrAfter(rng, acc.year, 364);
        for (int k = 0; k < acc.deposits; ++k) {
            days.push_back(day);
            day = std::min(todayJd(), day + rng.between(30, 400));
        }
        for (int k = 0; k < acc.deposits; ++k) {
            const bool latest = k == acc.deposits - 1;
            bool refunded;
            // A closed account has all its deposits refunded. A held one keeps at least one
            // pending: the older ones when the latest is refunded, and otherwise the latest, with
            // about 15 percent of the older ones refunded.
            if (acc.holders.empty())
                refunded = true;
            else if (acc.latestRefunded)
                refunded = latest;
            else
                refunded = !latest && rng.percent(15);
            const qint64 d = days[static_cast<size_t>(k)];
            const qint32 refundDate =
                refunded ? eventDate(std::min(todayJd(), d + rng.between(10, 200))) : 0;
            // The parts of a braced list are evaluated from left to right, so the amount is drawn
            // before the user on every compiler. The key is the account's year and number with
            // type NS and litigant P 1.
            payments_.push_back({acc.year, bondType, acc.sequence, plaintiff, 1, deposit,
                                 eventDate(d), refundDate, amount(true), acc.payor,
                                 rng.below(kStampUserCount), order++});
        }
    }
    // Fines, costs and fees on ordinary cases.
    const qint64 rest =
        std::max<qint64>(0, sizes_.payments - static_cast<qint64>(payments_.size()));
    // Repeated entries set the odds: two in five each for F and C, one in five for R. On the civil
    // side C takes half and F and J a quarter each.
    static const QString criminalCodes[] = {QStringLiteral("F"), QStringLiteral("F"),
                                            QStringLiteral("C"), QStringLiteral("C"),
                                            QStringLiteral("R")};
    static const QString civilCodes[] = {QStringLiteral("C"), QStringLiteral("C"),
                                         QStringLiteral("F"), QStringLiteral("J")};
    for (qint64 i = 0; i < rest; ++i) {
        // When both vectors are empty this is true and `rows` is the empty criminal_, which the
        // next test catches.
        const bool criminal = civil_.empty() || (!criminal_.empty() && rng.percent(70));
        const std::vector<CaseRow>& rows = criminal ? criminal_ : civil_;
        Payment p{};
        if (rows.empty()) {
            // No case masters at all: receipts of cases transferred to another court.
            p.year = static_cast<qint16>(today().year() - 1);
            // The last civil type, SC, in the year 2025. Each payment gets a case number of its
            // own, as there is no case row to take a key from.
            p.type = text(kCivilTypes[kCivilTypeCount - 1].code);
            p.sequence = static_cast<qint32>(i + 1);
            p.litigantType = plaintiff;
            p.litigant = 1;
            p.transaction = civilCodes[0];
            p.date = eventDate(dayInOrAfter(rng, p.year, 364));
        } else {
            const CaseRow& c = rows[static_cast<size_t>(rng.below(static_cast<int>(rows.size())))];
            p.year = c.year;
            p.type = text(criminal ? kCriminalTypes[c.type].code : kCivilTypes[c.type].code);
            p.sequence = c.sequence;
            p.litigantType = c.litigantType == 'P' ? plaintiff : defendant;
            p.litigant = c.litigant;
            p.transaction = criminal ? rng.pick(criminalCodes) : rng.pick(civilCodes);
            p.date = eventDate(dayInOrAfter(rng, c.year, 900));
            // About one payment in seven on a case with an attorney is made by that side, in the
            // firm's name where there is a firm.
            if (c.attorney > 0 && rng.percent(15)) {
                const Attorney& a = attorneys_[static_cast<size_t>(c.attorney - 1)];
                p.payor = a.firm >= 0 ? firms_[static_cast<size_t>(a.firm)].name : a.name;
            }
        }
        if (p.payor.isEmpty())
            p.payor = personName(rng, false);
        p.cents = amount(false);
        if (rng.percent(1)) {
            // Takes 20250704 apart into 2025, 7 and 4, because days cannot be added to the packed
            // number.
            const QDate paid(p.date / 10000, p.date / 100 % 100, p.date % 100);
            p.refunded = eventDate(std::min(todayJd(), paid.toJulianDay() + rng.between(5, 90)));
        }
        p.user = rng.below(kStampUserCount);
        p.order = order++;
        payments_.push_back(p);
    }
    // Receipt numbers follow the days, payment numbers the days within each case key.
    std::sort(payments_.begin(), payments_.end(), [](const Payment& a, const Payment& b) {
        // `order` is different for each payment, so no two compare equal and std::sort has just
        // one possible outcome.
        return std::tie(a.date, a.order) < std::tie(b.date, b.order);
    });
    qint32 receipt = 300000;
    for (Payment& p : payments_) {
        // The first receipt is normally 300001; about three in a thousand draws leave a number
        // out.
        receipt += rng.perMille(3) ? 2 : 1;
        p.receipt = receipt;
    }
    std::sort(payments_.begin(), payments_.end(), [](const Payment& a, const Payment& b) {
        // Brings the payments of one litigant together, by day within the group. The receipt
        // numbers were given before this sort and stay with their payments.
        return std::tie(a.year, a.type, a.sequence, a.litigantType, a.litigant, a.date, a.order) <
               std::tie(b.year, b.type, b.sequence, b.litigantType, b.litigant, b.date, b.order);
    });
    for (size_t i = 0; i < payments_.size(); ++i) {
        Payment& p = payments_[i];
        const bool sameKey =
            i > 0 &&
            std::tie(p.year, p.type, p.sequence, p.litigantType, p.litigant) ==
                std::tie(payments_[i - 1].year, payments_[i - 1].type, payments_[i - 1].sequence,
                         payments_[i - 1].litigantType, payments_[i - 1].litigant);
        // Three payments of one litigant get 1, 2 and 3, and the next litigant starts at 1 again.
        // This works because the sort has put equal keys side by side.
        p.number = sameKey ? payments_[i - 1].number + 1 : 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

const QString& Generator::nameOf(qint32 attorneyPlusOne, bool stale) const {
    // Takes a position plus one, as CaseRow stores it. The returned reference stays good while
    // rows are written, because attorneys_ is not resized after buildAttorneys.
    if (attorneyPlusOne <= 0)
        return empty_;
    const Attorney& a = attorneys_[static_cast<size_t>(attorneyPlusOne - 1)];
    return stale ? a.oldName : a.name;
}

bool Generator::writeAttorneys() {
    step(QStringLiteral("Attorneys"));
    const QStringList columns = {
        "LAWRGS",    "LAWNUM",    "LAWNAM",    "LAWFRM", "LAWST1", "LAWST2",    "LAWCTY",
        "LAWSTA",    "LAWZIP",    "LAWPHN",    "LAWFAX", "LAWCEL", "LAWEML",    "LAWADT",
        "LAWFEN",    "LAWSSN",    "LAWFID",    "LAWACT", "LAWSRV", "LAWBNDYER", "LAWBNDTYP",
        "LAWBNDSEQ", "LAWBNDLTP", "LAWBNDLIT", "LAWUDT", "LAWUSR"};
    const QString bondType = text(kBondType.code);
    const QString bondLitigant = QStringLiteral("P");
    // Converted once before the loop; copies of a QString share their data, so the rows do not
    // each build the same short text again.
    QString stateCodes[kStateCount];
    for (int s = 0; s < kStateCount; ++s)
        stateCodes[s] = text(kStates[s].code);
    QString users[kStampUserCount];
    for (int u = 0; u < kStampUserCount; ++u)
        users[u] = text(kStampUsers[u]);
    return write("LAWADR", columns, [&](Rows& ins) {
        for (const Attorney& a : attorneys_) {
            const Account* acc =
                a.account >= 0 ? &accounts_[static_cast<size_t>(a.account)] : nullptr;
            for (const Address& ad : a.addresses) {
                const ZipRow* z = ad.zipRow >= 0 ? &zips_[static_cast<size_t>(ad.zipRow)] : nullptr;
                // acc is null for an attorney without an account, so the bond columns may read it
                // just where this is true.
                const bool bond = acc && ad.carriesBond;
                // The values stand in the order of `columns`. The attorney's own fields are
                // repeated on each address row, except the last appointment, which address 1 alone
                // carries.
                if (!ins.add({a.regis,
                              static_cast<int>(ad.number),
                              a.name,
                              ad.firm,
                              ad.street1,
                              ad.street2,
                              z ? z->city : empty_,
                              z ? stateCodes[z->state] : empty_,
                              ad.zip,
                              ad.phone,
                              ad.fax,
                              ad.cell,
                              ad.email,
                              ad.number == 1 ? a.lastAppointed : 0,
                              ad.fein,
                              a.ssn,
                              ad.filingId,
                              a.active,
                              static_cast<int>(a.service),
                              bond ? static_cast<int>(acc->year) : 0,
                              bond ? bondType : empty_,
                              bond ? acc->sequence : 0,
                              bond ? bondLitigant : empty_,
                              bond ? 1 : 0,
                              ad.changed,
                              users[ad.user]}))
                    return false;
            }
        }
        return true;
    });
}

bool Generator::writeCases() {
    QString users[kStampUserCount];
    for (int u = 0; u < kStampUserCount; ++u)
        users[u] = text(kStampUsers[u]);
    // Indexed by a comparison: false picks D and true picks P, each padded to two characters.
    const QString litigantTypes[2] = {QStringLiteral("D "), QStringLiteral("P ")};

    step(QStringLiteral("Criminal cases"));
    QString criminalCodes[kCriminalTypeCount];
    for (int t = 0; t < kCriminalTypeCount; ++t)
        criminalCodes[t] = text(kCriminalTypes[t].code);
    if (!write("MASCRM",
               {"MASYER", "MASTYP", "MASSEQ", "MASLTP", "MASLIT", "MASATR", "MASATY", "MASSAR",
                "MASSA", "MASUSR", "MASUDT"},
               [&](Rows& ins) {
                   for (const CaseRow& c : criminal_) {
                       // Registration 0 and an empty name stand for no attorney. A row with a
                       // stale name has the attorney's current number beside the old spelling.
                       if (!ins.add({static_cast<int>(c.year), criminalCodes[c.type], c.sequence,
                                     litigantTypes[c.litigantType == 'P'],
                                     static_cast<int>(c.litigant),
                                     c.attorney > 0
                                         ? attorneys_[static_cast<size_t>(c.attorney - 1)].regis
                                         : 0,
                                     nameOf(c.attorney, c.staleName),
                                     c.prosecutor > 0
                                         ? attorneys_[static_cast<size_t>(c.prosecutor - 1)].regis
                                         : 0,
                                     nameOf(c.prosecutor), users[c.user], c.changed}))
                           return false;
                   }
                   return true;
               }))
        return false;

    step(QStringLiteral("Civil cases"));
    QString civilCodes[kCivilTypeCount];
    for (int t = 0; t < kCivilTypeCount; ++t)
        civilCodes[t] = text(kCivilTypes[t].code);
    // The same layout as the criminal master, less the two prosecutor columns.
    return write(
        "MASCIV",
        {"MASYER", "MASTYP", "MASSEQ", "MASLTP", "MASLIT", "MASATR", "MASATY", "MASUSR", "MASUDT"},
        [&](Rows& ins) {
            for (const CaseRow& c : civil_) {
                if (!ins.add(
                        {static_cast<int>(c.year), civilCodes[c.type], c.sequence,
                         litigantTypes[c.litigantType == 'P'], static_cast<int>(c.litigant),
                         c.attorney > 0 ? attorneys_[static_cast<size_t>(c.attorney - 1)].regis : 0,
                         nameOf(c.attorney, c.staleName), users[c.user], c.changed}))
                    return false;
            }
            return true;
        });
}

bool Generator::writeAppointments() {
    step(QStringLiteral("Appointments"));
    QString criminalCodes[kCriminalTypeCount];
    for (int t = 0; t < kCriminalTypeCount; ++t)
        criminalCodes[t] = text(kCriminalTypes[t].code);
    QString civilCodes[kCivilTypeCount];
    for (int t = 0; t < kCivilTypeCount; ++t)
        civilCodes[t] = text(kCivilTypes[t].code);
    const QString litigantTypes[2] = {QStringLiteral("D "), QStringLiteral("P ")};
    return write(
        "ATYDTA", {"ATYYER", "ATYTYP", "ATYSEQ", "ATYLTP", "ATYLIT", "ATYRGS", "ATYADT"},
        [&](Rows& ins) {
            for (const Appointment& ap : appointments_) {
                // The flag selects the vector here and the list of type codes below. The two have
                // to agree, because c.type is a position in its own side's list.
                const CaseRow& c = (ap.criminal ? criminal_ : civil_)[static_cast<size_t>(ap.row)];
                if (!ins.add(
                        {static_cast<int>(c.year),
                         ap.criminal ? criminalCodes[c.type] : civilCodes[c.type], c.sequence,
                         litigantTypes[c.litigantType == 'P'], static_cast<int>(c.litigant),
                         ap.attorney >= 0 ? attorneys_[static_cast<size_t>(ap.attorney)].regis : 0,
                         ap.date}))
                    return false;
            }
            return true;
        });
}

bool Generator::writePayments() {
    step(QStringLiteral("Payments"));
    QString users[kStampUserCount];
    for (int u = 0; u < kStampUserCount; ++u)
        users[u] = text(kStampUsers[u]);
    return write("PAYMNT",
                 {"PAYYER", "PAYTYP", "PAYSEQ", "PAYLTP", "PAYLIT", "PAYTRN", "PAYNUM", "PAYPDT",
                  "PAYRNO", "PAYTOT", "PAYNAM", "PAYRDT", "PAYUSR"},
                 [&](Rows& ins) {
                     for (const Payment& p : payments_) {
                         // Payment amounts leave the whole cents here: 12345 is written as 123.45.
                         if (!ins.add({static_cast<int>(p.year), p.type, p.sequence, p.litigantType,
                                       static_cast<int>(p.litigant), p.transaction, p.number,
                                       p.date, p.receipt, static_cast<double>(p.cents) / 100.0,
                                       p.payor, p.refunded, users[p.user]}))
                             return false;
                     }
                     return true;
                 });
}

// Default prosecutors: one for all agencies on the criminal case types the editor shows (none
// yet for "CL"), and for traffic and ordinance violations also per agency. One default still
// names a prosecutor who has since left the registry.
bool Generator::writeDefaults() {
    step(QStringLiteral("Default prosecutors"));
    Rng rng(kSeed ^ 0x77);
    struct Row {
        const char* type;
        int agency;
    };
    // Agency 0 stands for all agencies. The other numbers are those the agency table gets from its
    // write order: 1 is STATE POLICE, 3 CITY POLICE and 8 VILLAGE POLICE.
    const Row rows[] = {{"CC", 0}, {"CF", 0}, {"CM", 0}, {"CV", 0}, {"DT", 0}, {"OV", 0}, {"OV", 3},
                        {"OV", 8}, {"TR", 0}, {"TR", 1}, {"TR", 2}, {"TR", 3}, {"TR", 6}};
    // Lies below 1001, the lowest number buildAttorneys hands out, so it cannot belong to a
    // generated attorney.
    constexpr qint32 kRetired = 999;  // no longer in LAWADR
    QString users[kStampUserCount];
    for (int u = 0; u < kStampUserCount; ++u)
        users[u] = text(kStampUsers[u]);
    return write(
        "DFTATYDTA", {"DFTATYTYP", "DFTATYAGN", "DFTATYRGS", "DFTATYNUM", "DFTATYUDT", "DFTATYUSR"},
        [&](Rows& ins) {
            for (const Row& r : rows) {
                const bool retired = qstrcmp(r.type, "CV") == 0;
                // In a registry without prosecutors just the CV row is written, since it takes
                // nobody from the list.
                if (!retired && prosecutors_.empty())
                    continue;
                const qint32 regis =
                    retired ? kRetired
                            : attorneys_[static_cast<size_t>(prosecutors_[static_cast<size_t>(
                                             rng.below(static_cast<int>(prosecutors_.size())))])]
                                  .regis;
                // Between 1 January 2019 and 5 November 2025, so the limit to today does not come
                // into play.
                const qint32 changed = changeDate(dayInOrAfter(rng, 2019, 2500));
                // Leaves out the last two stamp users, JWARD and IMPORT.
                if (!ins.add({text(r.type), r.agency, regis, 1, changed,
                              users[rng.below(kStampUserCount - 2)]}))
                    return false;
            }
            return true;
        });
}

// The secondary indexes are dropped for the load and built again from the schema's own
// statements once the rows are in: one sort per index instead of a scattered insert per row.
// Both happen inside the transaction, so a failed run leaves the indexes as they were.
bool Generator::dropIndexes() {
    for (const TableDef& t : Schema::tables()) {
        for (const IndexDef& i : t.indexes) {
            // IF EXISTS lets the load go on where an index is absent. The first failure stops the
            // loop, with its message in error_.
            if (!session_.exec(
                    QStringLiteral("DROP INDEX IF EXISTS LEXLIB.%1").arg(QLatin1String(i.name)), {},
                    nullptr, &error_))
                return false;
        }
    }
    return true;
}

bool Generator::createIndexes() {
    step(QStringLiteral("Indexes"));
    for (const QString& statement : Schema::createStatements(dialect_)) {
        // Picks the index statements by how they begin and passes over the rest. An index whose
        // statement begins differently would be dropped before the load and not built again.
        if (!statement.startsWith(QLatin1String("CREATE INDEX")) &&
            !statement.startsWith(QLatin1String("CREATE UNIQUE INDEX")))
            continue;
        if (!session_.exec(statement, {}, nullptr, &error_))
            return false;
    }
    return true;
}

bool Generator::run(QString* error) {
    if (!session_.begin(error))
        return false;
    // Gathers the steps in one lambda, so a failure in any of them ends in the single rollback
    // below.
    const bool ok = [&] {
        // The zip codes are built and written this early because the attorneys' addresses pick
        // their towns from zips_.
        if (!dropIndexes() || !writeReferenceTables() || !writeZipCodes())
            return false;
        step(QStringLiteral("Building the registry and the cases"));
        // The order is fixed: accounts need the firms' member lists, cases the pools of attorneys,
        // appointments the cases, and payments both cases and accounts. Accounts and appointments
        // still change attorneys, by bond flags and last appointment dates, so the attorney table
        // is written after the builders are done.
        buildAttorneys();
        buildAccounts();
        buildCases();
        buildAppointments();
        buildPayments();
        return writeAttorneys() && writeCases() && writeAppointments() && writePayments() &&
               writeDefaults() && createIndexes();
    }();
    // The step that failed has left its message in error_. `error` is written without a test and
    // so must not be null, which generate() sees to.
    if (!ok) {
        *error = error_;
        session_.rollback();
        return false;
    }
    step(QStringLiteral("Committing"));
    if (!session_.commit(error))
        return false;
    return true;
}

}  // namespace

// Widens the page cache on SQLite, runs the generator and puts the cache back, whether or not the
// run succeeded. The result is that of the run, with the reason for a failure in `error`; a null
// `error` is allowed, as the message then goes to a local string.
bool DemoData::generate(AdminSession& session, Dialect dialect, const DemoSizes& sizes,
                        QString* error, const Progress& progress) {
    // The rows are the same on every engine. On SQLite the page cache is widened while the
    // transaction runs: with the default cache the scattered inserts into the name and
    // registration indexes spill pages to the journal again and again.
    qint64 cacheSize = 0;
    if (dialect == Dialect::Sqlite) {
        QList<QVariantList> rows;
        // The size stays 0 when it cannot be read, and 0 means below that nothing is put back.
        if (session.exec(QStringLiteral("PRAGMA cache_size"), {}, &rows) && !rows.isEmpty())
            cacheSize = rows.first().value(0).toLongLong();
        // SQLite takes a negative size as KiB and a positive one as pages, so the minus sign
        // matters: -524288 stands for 512 MiB. The old value is put back later with the sign it
        // was read with.
        session.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kGenerationCacheKiB));
    }
    QString ignored;
    Generator generator(session, dialect, sizes, progress);
    const bool ok = generator.run(error ? error : &ignored);
    if (dialect == Dialect::Sqlite && cacheSize != 0) {
        session.exec(QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize));
    }
    return ok;
}

}  // namespace zanto
