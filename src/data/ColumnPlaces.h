#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

namespace zanto {

// The places of a result's columns by name, in any case: the name as the engine gives it, then
// in upper case; of two columns with one name the first wins. A name asked for before as the
// same text (a QStringLiteral at the caller, a name kept by it) is found again without hashing
// it: the text is held, so that its characters cannot change while it is remembered.
class ColumnPlaces {
public:
    // The columns of the statement's rows; the places are made again only when names is not the
    // list they were made from.
    void follow(const QStringList& names);
    // -1 when no column has the name.
    int placeOf(const QString& name) {
        const size_t first = slotOf(name);
        for (size_t probe = 0; probe < kProbes; ++probe) {
            const Remembered& slot = remembered_[(first + probe) % kRemembered];
            if (slot.name.constData() == name.constData() && slot.name.size() == name.size())
                return slot.place;
        }
        return remember(name, first);
    }

private:
    static size_t slotOf(const QString& name) {
        const auto address = reinterpret_cast<quintptr>(name.constData());
        return static_cast<size_t>((address * 0x9E3779B97F4A7C15ULL) >> kSlotShift);
    }
    int remember(const QString& name, size_t first);
    int lookUp(const QString& name) const;

    struct Remembered {
        QString name;
        int place = -1;
    };
    // Room for every column of the widest statement several times over, so that the names a
    // caller asks for rarely crowd one another out: a name is looked for in the few slots from
    // the one its address points to, and a full run of slots gives up one of them in turn.
    static constexpr size_t kSlotShift = 57;
    static constexpr size_t kRemembered = size_t(1) << (64 - kSlotShift);
    static constexpr size_t kProbes = 8;

    bool made_ = false;
    QStringList names_;
    QHash<QString, int> byName_;
    std::array<Remembered, kRemembered> remembered_;
    // The slot a full run of probes gives up next, in turn.
    size_t evictNext_ = 0;
};

}  // namespace zanto
