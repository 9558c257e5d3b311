/*
 * Adds the column and grid settings to those LookupControl can set by name. A name is tried here
 * first and then handed to the base class, whose answer tells the caller whether it was known.
 */
#include "ComboBox.h"

#include "core/lookup/LookupSettings.h"

namespace zanto {

ComboBox::ComboBox(QWidget* parent) : LookupControl(parent) {}

bool ComboBox::setSetting(const QString& name, const QVariant& value) {
    // Names match in any case: DataField and datafield are the same setting.
    const QString key = name.toLower();
    if (key == QLatin1String("datafield"))
        setDataField(value.toInt());
    else if (key == QLatin1String("datafieldtodisplay"))
        setDataFieldToDisplay(value.toInt());
    else if (key == QLatin1String("hiddenitems"))
        setHiddenItems(value.toString());
    else if (key == QLatin1String("widthitems"))
        setWidthItems(value.toString());
    else if (key == QLatin1String("alignmentitems"))
        setAlignmentItems(value.toString());
    else if (key == QLatin1String("allowaddrecord"))
        setAllowAddRecord(value.typeId() == QMetaType::QString
                              ? LookupSettings::boolean(value.toString())
                              : value.toBool());
    else
        return LookupControl::setSetting(name, value);
    return true;
}

}  // namespace zanto
