/*
 * validate widens QSpinBox's answer so that out-of-range numbers are kept, and fixup then clamps
 * them. Both read the number through typedNumber, which first strips the prefix, the suffix and
 * the group separators.
 */
#include "ui/boundedspinbox.h"

#include <algorithm>

std::optional<qlonglong> BoundedSpinBox::typedNumber(const QString &input) const
{
    QStringView text(input);
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text = text.sliced(prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    QString digits = text.trimmed().toString();
    // With a locale that groups by commas, "1,500" becomes 1500 before it is parsed.
    digits.remove(locale().groupSeparator());
    bool ok = false;
    const qlonglong number = locale().toLongLong(digits, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QValidator::State BoundedSpinBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // Out of range, but a number: kept while typing, brought to a bound by
    // fixup when editing ends.
    return typedNumber(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void BoundedSpinBox::fixup(QString &input) const
{
    QSpinBox::fixup(input);
    const std::optional<qlonglong> number = typedNumber(input);
    if (!number)
        return;
    // Example with a range of 0 to 100: 150 becomes 100 and the text is rewritten with the prefix
    // and suffix. A number already in range keeps the text fixup gave it.
    const qlonglong bounded = std::clamp<qlonglong>(*number, minimum(), maximum());
    if (bounded != *number)
        input = prefix() + textFromValue(int(bounded)) + suffix();
}
