/*
 * Makes the placeholder as a sunken frame filled with the base colour.
 */
#include "ui/placeholderpane.h"

#include <QFrame>

namespace {
class Pane : public QFrame
{
public:
    Pane(QWidget *parent, const QSize &hint)
        : QFrame(parent)
        , m_hint(hint)
    {
        setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
    }
    // Returns the hint given at construction, which layouts treat only as a preference.
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};
} // namespace

QWidget *placeholderPane(QWidget *parent, const QSize &sizeHint)
{
    return new Pane(parent, sizeHint);
}
