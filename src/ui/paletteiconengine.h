#pragma once

#include <QByteArray>
#include <QHash>
#include <QIconEngine>
#include <QPixmap>

// One of our SVG drawings whose ink and paper follow the palette: the
// drawing's ink colour is swapped for the palette's text colour and its paper
// colours for the palette's base when it is painted, so a dark outline does
// not vanish on a dark window, nor a light one on light paper. Its other
// colours stay.
class PaletteIconEngine : public QIconEngine
{
public:
    // The colour the drawings are inked in.
    static constexpr const char *kInk = "#34495e";
    // The light fills the drawings are drawn on.
    static constexpr const char *kPapers[] = {"#e8eef5", "#fdf6e3"};

    explicit PaletteIconEngine(const QString &resource);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override { return m_drawing.isEmpty(); }

private:
    QByteArray m_drawing;
};
