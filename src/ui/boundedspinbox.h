#pragma once

#include <QSpinBox>

#include <optional>

// A spin box that takes any whole number typed into it and, when editing
// ends, brings one outside its range to the nearest bound. A plain QSpinBox
// refuses the keystroke that would pass its maximum, so "150" typed into a
// box that ends at 100 silently becomes "15".
class BoundedSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    // The number the text holds without prefix, suffix and group
    // separators; nullopt when it holds none.
    std::optional<qlonglong> typedNumber(const QString &input) const;
};
