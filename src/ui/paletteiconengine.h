#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

// One of our SVG drawings whose ink follows the palette: the drawing's ink
// colour is swapped for the palette's text colour when it is painted, so a
// dark outline does not vanish on a dark window. Its other colours stay.
class PaletteIconEngine : public QIconEngine
{
public:
    // The colour the drawings are inked in.
    static constexpr const char *kInk = "#34495e";

    explicit PaletteIconEngine(const QString &resource);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override { return m_drawing.isEmpty(); }

private:
    QByteArray m_drawing;
};
